/*
 * Parses a page-count formula once into a postfix token list, using two precedence tables and an
 * operator stack, and evaluates that list on a stack of doubles read through the addresses
 * AddVariable binds. SetExpression comes first; Evaluate may then run any number of times against
 * the bound doubles' current values. The free functions swap English count names for their
 * translations and back, and IsValidFormula parses and evaluates a formula with every count set to
 * 1.
 */
#include "statistics/ExpressionEvaluator.h"

#include "base/FileUtils.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// Precedences taken from a token read from the formula, and from a token on
// top of the operator stack, indexed by TExpressionTokenKind.
constexpr int InputPrecedence[] = {0, 100, 200, 300, 300, 300, 50};
// A token read is pushed only when its input precedence is above the top's stack precedence. An
// open parenthesis enters at 300 but rests at 50, so what follows stacks on it; a close one enters
// at 50 and pops down to it. etStart rests at 0, below every input precedence, so it is never
// popped and Peek always finds it.
constexpr int StackPrecedence[] = {0, 100, 200, 300, 300, 50, 300};

// The six names that are translated, in the order the translations are applied.
constexpr const char* NameContext = "ExpressionEvaluator";
const char* const FormulaNames[] = {
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "words"),
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "pages"),
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "lines"),
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "paragraphs"),
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "characters"),
    QT_TRANSLATE_NOOP("ExpressionEvaluator", "nonspaces"),
};

QString Translated(const char* name) {
    return QCoreApplication::translate(NameContext, name);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsUpperLetter(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// Reads the token at the front of text into token and gives its length, or 0
// when the front character is not part of the language.
qsizetype ReadToken(QStringView text, TExpressionToken& token) {
    const QChar c = text.front();
    token = TExpressionToken();
    switch (c.unicode()) {
    case u'+':
    case u'-':
        token.Kind = etAdditive;
        token.Operator = char(c.unicode());
        return 1;
    case u'*':
    case u'/':
    case u'%':
        token.Kind = etMultiplicative;
        token.Operator = char(c.unicode());
        return 1;
    case u'(':
        token.Kind = etOpen;
        return 1;
    case u')':
        token.Kind = etClose;
        return 1;
    }
    qsizetype n = 0;
    if (IsDigit(c)) {
        while (n < text.size() && IsDigit(text[n]))
            ++n;
        // A digit run too long for a double fails either ok or isfinite, and the length 0 makes
        // Parse mark the formula invalid.
        bool ok = false;
        token.Kind = etNumber;
        token.Value = text.first(n).toDouble(&ok);
        return ok && std::isfinite(token.Value) ? n : 0;
    }
    if (IsUpperLetter(c)) {
        while (n < text.size() && IsUpperLetter(text[n]))
            ++n;
        token.Kind = etVariable;
        token.Name = text.first(n).toString();
        return n;
    }
    return 0;
}

// Replaces every occurrence of from by to, ignoring case.
void ReplaceAll(QString& text, const QString& from, const QString& to) {
    // QString::replace with an empty pattern inserts the replacement at every position, so an
    // empty translation is skipped.
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseInsensitive);
}

} // namespace

TExpressionToken TExpressionTokenStack::Pop() {
    if (FItems.empty())
        throw EExpressionError(QStringLiteral("TExpressionTokenStack: Empty token stack!"));
    TExpressionToken top = std::move(FItems.back());
    FItems.pop_back();
    return top;
}

const TExpressionToken& TExpressionTokenStack::Peek() const {
    if (FItems.empty())
        throw EExpressionError(QStringLiteral("TExpressionTokenStack: Empty token stack!"));
    return FItems.back();
}

double TDoubleStack::Pop() {
    // An operator lacking an operand gets here: "5 +" yields postfix 5 +, and the second Pop
    // throws. So does evaluating an empty postfix list.
    if (FItems.empty())
        throw EExpressionError(QStringLiteral("TDoubleStack: Empty token stack!"));
    const double top = FItems.back();
    FItems.pop_back();
    return top;
}

TExpressionEvaluator::TExpressionEvaluator(QObject* owner) : QObject(owner) {}

void TExpressionEvaluator::SetExpression(const QString& text) {
    // An equal text keeps the postfix list, and HasError stays as the last parse and any
    // evaluations since left it.
    if (text == FExpression)
        return;
    FExpression = text;
    Parse();
}

void TExpressionEvaluator::AddVariable(const QString& name, double* address) {
    for (auto& binding : FVariables) {
        if (binding.first.compare(name, Qt::CaseInsensitive) == 0) {
            binding.second.Address = address;
            return;
        }
    }
    FVariables.append({name, TExpressionVariable{address}});
}

double* TExpressionEvaluator::FindVariable(const QString& name) {
    for (const auto& binding : FVariables) {
        if (binding.first.compare(name, Qt::CaseInsensitive) == 0)
            return binding.second.Address;
    }
    // An unbound name does not throw: Evaluate goes on with 1.0 and reports it only through
    // HasError.
    FHasError = true;
    return nullptr;
}

void TExpressionEvaluator::Parse() {
    FPostfix.Clear();
    FHasError = false;
    TExpressionTokenStack operators;
    operators.Push(TExpressionToken());

    // Only the ASCII letters change case, so that other letters stay unknown.
    QString text = FExpression;
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }

    QStringView rest(text);
    while (true) {
        while (!rest.isEmpty() && IsBlank(rest.front()))
            rest = rest.sliced(1);
        if (rest.isEmpty())
            break;
        TExpressionToken token;
        const qsizetype length = ReadToken(rest, token);
        if (length == 0) {
            FHasError = true;
            return;
        }
        rest = rest.sliced(length);

        // For 2 + 3 * 4: + sends 2 to the output, * stacks on + (200 > 100), and the end flushes
        // 4, * and +, giving 2 3 4 * +.
        const int input = InputPrecedence[token.Kind];
        const bool isParenthesis = token.Kind == etOpen || token.Kind == etClose;
        if (StackPrecedence[operators.Peek().Kind] < input) {
            operators.Push(token);
            continue;
        }
        // An operator pops every stacked token of equal or higher rank, so - and / group from the
        // left: 8 - 3 - 1 yields 8 3 - 1 -. A close parenthesis pops down to its open one and
        // drops both.
        while (input <= StackPrecedence[operators.Peek().Kind]) {
            TExpressionToken top = operators.Pop();
            if (top.Kind == etOpen)
                break;
            if (top.Kind != etClose)
                FPostfix.Push(top);
        }
        if (!isParenthesis)
            operators.Push(token);
    }
    while (operators.Peek().Kind != etStart)
        FPostfix.Push(operators.Pop());
}

double TExpressionEvaluator::Evaluate() {
    TDoubleStack values;
    double result = 0;
    for (int i = 0; i < FPostfix.Count(); ++i) {
        const TExpressionToken& token = FPostfix.At(i);
        switch (token.Kind) {
        case etAdditive:
        case etMultiplicative: {
            // The right operand is on top: 8 3 - gives 8 - 3 = 5.
            const double right = values.Pop();
            const double left = values.Pop();
            switch (token.Operator) {
            case '+':
                result = left + right;
                break;
            case '-':
                result = left - right;
                break;
            case '*':
                result = left * right;
                break;
            default: // '/' and '%'
                // % also rejects a zero divisor; it uses fmod, so 7 % 3 is 1 and 7.5 % 2 is 1.5.
                if (right == 0)
                    throw EExpressionError(QStringLiteral("Division by zero."));
                result = token.Operator == '/' ? left / right : std::fmod(left, right);
            }
            if (!std::isfinite(result))
                throw EExpressionError(QStringLiteral("The result is too large."));
            values.Push(result);
            break;
        }
        case etVariable: {
            const double* address = FindVariable(token.Name);
            values.Push(address ? *address : 1.0);
            break;
        }
        case etNumber:
            values.Push(token.Value);
            break;
        default:
            break;
        }
    }
    return values.Pop();
}

QString FormulaToLocal(const QString& formula) {
    QString text = formula;
    // Applied in FormulaNames order, each to the text the previous replacement left, and inside
    // longer words too.
    for (const char* name : FormulaNames)
        ReplaceAll(text, QString::fromLatin1(name), Translated(name));
    return text;
}

QString FormulaToInternal(const QString& text) {
    QString formula = text;
    for (const char* name : FormulaNames)
        ReplaceAll(formula, Translated(name), QString::fromLatin1(name));
    for (const char* name : FormulaNames)
        ReplaceAll(formula, FoldAccents(Translated(name)), QString::fromLatin1(name));
    return formula;
}

bool IsValidFormula(const QString& text) {
    TExpressionEvaluator trial;
    trial.SetExpression(FormulaToInternal(text));
    if (trial.HasError())
        return false;
    double one = 1.0;
    // "pages" is not bound here, so a formula naming it sets HasError during Evaluate and is
    // rejected below.
    for (const char* name :
         {"words", "lines", "paragraphs", "characters", "character", "nonspaces"})
        trial.AddVariable(QString::fromLatin1(name), &one);
    // With every count at 1, "words / (lines - 1)" divides by zero and is rejected here, as is a
    // formula of only blanks, whose postfix list is empty.
    try {
        trial.Evaluate();
    } catch (const EExpressionError&) {
        return false;
    }
    return !trial.HasError();
}
