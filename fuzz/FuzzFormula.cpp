// The page formula: any text parses and evaluates without a crash; an
// evaluation either gives a finite number or throws the evaluator's error.
#include "FuzzSupport.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static double words = 1234, lines = 56, paragraphs = 7, characters = 8901, nonspaces = 7000;
    static TExpressionEvaluator evaluator;
    static const bool bound = [] {
        evaluator.AddVariable(QStringLiteral("words"), &words);
        evaluator.AddVariable(QStringLiteral("lines"), &lines);
        evaluator.AddVariable(QStringLiteral("paragraphs"), &paragraphs);
        evaluator.AddVariable(QStringLiteral("characters"), &characters);
        evaluator.AddVariable(QStringLiteral("nonspaces"), &nonspaces);
        return true;
    }();
    (void)bound;

    const QString text = QString::fromUtf8(Bytes(data, size));
    evaluator.SetExpression(text);
    try {
        const double value = evaluator.Evaluate();
        FUZZ_CHECK(std::isfinite(value));
    } catch (const EExpressionError&) {
    }
    IsValidFormula(text);
    FormulaToInternal(FormulaToLocal(text));
    return 0;
}
