#pragma once

// The page-count formula: a small arithmetic language over named counts
// ("lines / 24", "(words + lines) / 250"), parsed once into postfix order and
// evaluated after every count against variables bound to doubles that live
// elsewhere.
//
// Language: non-negative integer literals (digits only), names of ASCII
// letters (any case), + - * / and % (remainder, of the rank of * and /), and
// parentheses. Tabs and spaces separate tokens; any other character makes the
// formula invalid.

#include "base/Errors.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <vector>

// Failures of the evaluator: an empty stack (a formula lacking an operand), a
// division by zero or a result too large to hold.
class EExpressionError : public EDralError {
public:
    using EDralError::EDralError;
};

// The token kinds; the values index the precedence tables.
enum TExpressionTokenKind {
    etStart,          // bottom marker of the operator stack
    etAdditive,       // + -
    etMultiplicative, // * / %
    etVariable,
    etNumber,
    etOpen,
    etClose,
};

struct TExpressionToken {
    QString Name;      // etVariable: the name, upper case
    double Value = 0;  // etNumber
    char Operator = 0; // etAdditive, etMultiplicative
    TExpressionTokenKind Kind = etStart;
};

// The operator stack while parsing, and the postfix list afterwards.
class TExpressionTokenStack {
public:
    TExpressionTokenStack() { FItems.reserve(100); }
    void Push(const TExpressionToken& token) { FItems.push_back(token); }
    // Both throw EExpressionError "TExpressionTokenStack: Empty token stack!".
    TExpressionToken Pop();
    const TExpressionToken& Peek() const;
    bool IsEmpty() const { return FItems.empty(); }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    // The token at index, counted from the bottom.
    const TExpressionToken& At(int index) const { return FItems.at(size_t(index)); }

private:
    std::vector<TExpressionToken> FItems;
};

class TDoubleStack {
public:
    TDoubleStack() { FItems.reserve(100); }
    void Push(double value) { FItems.push_back(value); }
    // Throws EExpressionError "TDoubleStack: Empty token stack!".
    double Pop();
    bool IsEmpty() const { return FItems.empty(); }

private:
    std::vector<double> FItems;
};

// A binding: the address of a double owned elsewhere, read at evaluation time.
struct TExpressionVariable {
    double* Address = nullptr;
};

class TExpressionEvaluator : public QObject {
    Q_OBJECT

public:
    explicit TExpressionEvaluator(QObject* owner = nullptr);

    // Stores text and parses it, unless it equals the formula already set.
    void SetExpression(const QString& text);
    const QString& Expression() const { return FExpression; }

    // Binds name (any letter case) to a double; replaces a binding of the same name.
    void AddVariable(const QString& name, double* address);
    // The bound address, or nullptr (which also sets HasError).
    double* FindVariable(const QString& name);

    // The formula's value with the variables' current values. Throws
    // EExpressionError when an operand is missing, on a division (or
    // remainder) by zero and when a result is not a finite number.
    double Evaluate();

    // Set by parsing (a character the language does not know, or a number too
    // large to hold) and by evaluating an unbound name; cleared by each parse.
    bool HasError() const { return FHasError; }
    const TExpressionTokenStack& Postfix() const { return FPostfix; }
    const QList<QPair<QString, TExpressionVariable>>& Variables() const { return FVariables; }

private:
    void Parse();

    QString FExpression;
    bool FHasError = false;
    QList<QPair<QString, TExpressionVariable>> FVariables;
    TExpressionTokenStack FPostfix;
};

// The formula with its English names ("words", "pages", "lines",
// "paragraphs", "characters", "nonspaces") replaced by their translations in
// the interface language, ignoring letter case, also inside longer words.
QString FormulaToLocal(const QString& formula);
// The reverse: translations, and translations typed without accents, become
// the English names.
QString FormulaToInternal(const QString& text);
// Whether text (in interface-language names) is a formula that parses and
// evaluates with every count at 1. Never throws.
bool IsValidFormula(const QString& text);
