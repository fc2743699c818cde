# Sources of src/statistics.
target_sources(dral_core PRIVATE
    statistics/ExpressionEvaluator.cpp
    statistics/PageFormula.cpp
    statistics/ParagraphCounter.cpp
    statistics/Statistics.cpp
    statistics/InfoText.cpp
)
target_sources(dral_core PRIVATE statistics/Alarm.cpp)
target_sources(dral_ui PRIVATE statistics/FormCount.cpp statistics/FormAlarm.cpp)
target_sources(dral_ui PRIVATE statistics/PanelStats.cpp statistics/FormStatistics.cpp)
target_sources(dral_core PRIVATE statistics/StatisticsThread.cpp)
target_sources(dral_ui PRIVATE statistics/DocumentCounts.cpp)
