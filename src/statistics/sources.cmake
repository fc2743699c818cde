# Sources of src/statistics.
target_sources(dral_core PRIVATE
    statistics/ExpressionEvaluator.cpp
    statistics/PageFormula.cpp
    statistics/ParagraphCounter.cpp
    statistics/Statistics.cpp
)
