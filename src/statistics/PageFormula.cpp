/*
 * Installs a page formula in the evaluator, putting DefaultPageFormula in its place when
 * IsValidFormula rejects it. The evaluator changes only under StatisticsLock. After a rejection,
 * InstallStoredPageFormula also overwrites the caller's stored string with the default.
 */
#include "statistics/PageFormula.h"

#include "statistics/ExpressionEvaluator.h"
#include "statistics/Statistics.h"

TPageFormulaChoice SetPageFormula(TExpressionEvaluator& evaluator, const QString& formula) {
    TPageFormulaChoice choice;
    choice.Rejected = !IsValidFormula(formula);
    choice.Formula = choice.Rejected ? DefaultPageFormula : formula;
    std::lock_guard lock(StatisticsLock());
    evaluator.SetExpression(choice.Formula);
    return choice;
}

TPageFormulaChoice InstallStoredPageFormula(TExpressionEvaluator& evaluator,
                                            QString& storedFormula) {
    TPageFormulaChoice choice = SetPageFormula(evaluator, storedFormula);
    if (choice.Rejected)
        storedFormula = DefaultPageFormula;
    return choice;
}
