# Sources of src/statistics.
target_sources(dral_statistics PRIVATE
    statistics/ExpressionEvaluator.cpp
    statistics/PageFormula.cpp
    statistics/ParagraphCounter.cpp
    statistics/Statistics.cpp
    statistics/InfoText.cpp
    statistics/Alarm.cpp
    statistics/FormCount.cpp
    statistics/FormAlarm.cpp
    statistics/PanelStats.cpp
    statistics/FormStatistics.cpp
    statistics/StatisticsThread.cpp
    statistics/DocumentCounts.cpp
    statistics/HistoryFigures.cpp
    statistics/HistoryChart.cpp
    statistics/HistoryStore.cpp
    statistics/WritingHistory.cpp
)
