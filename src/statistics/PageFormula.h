#pragma once

// Installing the page formula in the evaluator whose value becomes Pages.

#include <QString>

class TExpressionEvaluator;

// The formula used when the stored one is not valid.
inline const QString DefaultPageFormula = QStringLiteral("lines / 24");

// What SetPageFormula installed: the formula in use (English names) and
// whether the formula it was given was rejected for the default.
struct TPageFormulaChoice {
    QString Formula;
    bool Rejected = false;
};

// Installs formula (English names) in evaluator when it is valid, otherwise
// the default; under StatisticsLock, so that a count never evaluates a
// half-parsed formula. The main window keeps the result as PageFormula and
// FormulaRejected.
TPageFormulaChoice SetPageFormula(TExpressionEvaluator& evaluator, const QString& formula);

// The start-up rule: installs the stored formula; when it is rejected the
// stored formula becomes the default, and the caller writes the settings at
// once (the result's Rejected tells it to).
TPageFormulaChoice InstallStoredPageFormula(TExpressionEvaluator& evaluator,
                                            QString& storedFormula);
