/*
 * Tests the evaluator that turns a page formula over document counts into a number, along with
 * formula validation, name translation and page-formula installation. TBoundEvaluator binds each
 * variable by address to a TCounts field. SetExpression parses the text into a postfix token list,
 * and Evaluate reads the bound doubles at every call. Errors surface two ways: through HasError
 * after a parse or after evaluating an unbound name, and as EExpressionError thrown by Evaluate.
 * The translation tests install a small QTranslator so that FormulaToLocal and FormulaToInternal
 * map names between English and Spanish.
 */
#include "statistics/ExpressionEvaluator.h"
#include "TestUtils.h"
#include "statistics/PageFormula.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every field starts at zero, so a case that sets only Lines leaves the others at zero. A formula
// dividing by an unset field therefore meets a zero divisor.
struct TCounts {
    double Words = 0, Lines = 0, Paragraphs = 0, Characters = 0, NonSpaces = 0;
};

// An evaluator bound the way the main window binds its own.
struct TBoundEvaluator {
    TBoundEvaluator() {
        Evaluator.AddVariable("words", &Counts.Words);
        Evaluator.AddVariable("lines", &Counts.Lines);
        Evaluator.AddVariable("paragraphs", &Counts.Paragraphs);
        Evaluator.AddVariable("characters", &Counts.Characters);
        // A second name bound to the same field. Both spellings read Characters, which makes six
        // names over five fields, the count checked in ReadsTheVariablesAtEvaluationTime.
        Evaluator.AddVariable("character", &Counts.Characters);
        Evaluator.AddVariable("nonspaces", &Counts.NonSpaces);
    }
    TCounts Counts;
    // The evaluator keeps the addresses taken in the constructor. A copy of this struct would
    // still read the original's Counts, so each test builds its own instance in place.
    TExpressionEvaluator Evaluator;
};

// A catalogue for the interface language, installed the way the program
// installs its own (the message context plays no part).
class TSpanishNames : public QTranslator {
public:
    // Context and disambiguation are ignored. A source not in the table gets an empty QString from
    // QHash::value, so "character" has no Spanish form and stays as typed.
    QString translate(const char*, const char* source, const char*, int) const override {
        static const QHash<QString, QString> names = {
            {"words", "palabras"},        {"pages", u"páginas"_qs},
            {"lines", u"líneas"_qs},      {"paragraphs", u"párrafos"_qs},
            {"characters", "caracteres"}, {"nonspaces", "noespacios"},
        };
        return names.value(QString::fromLatin1(source));
    }
    bool isEmpty() const override { return false; }
};

class TInstalledTranslator {
public:
    explicit TInstalledTranslator(QTranslator& t) : FTranslator(t) {
        QCoreApplication::installTranslator(&t);
    }
    // Removing the translator on destruction keeps the catalogue from reaching later tests. The
    // QTranslator must be declared before this object so that it outlives it.
    ~TInstalledTranslator() { QCoreApplication::removeTranslator(&FTranslator); }

private:
    QTranslator& FTranslator;
};

} // namespace

// The cases cover several rules: `/`, `*` and `%` share a precedence and group left to right ("2 *
// words % 7" is 10 % 7 = 3), names ignore case, tabs count as spaces, and an unmatched parenthesis
// is tolerated. "words 2" with no operator yields 2.
TEST(ExpressionEvaluator, EvaluatesTheExamples) {
    const struct {
        QString formula;
        TCounts counts;
        double expected;
    } cases[] = {
        {"lines / 24", {.Lines = 48}, 2},
        {"lines / 24", {.Lines = 50}, 50.0 / 24},
        {"LINES/24", {.Lines = 50}, 50.0 / 24},
        {"lines/24", {.Lines = 50}, 50.0 / 24},
        {"\tlines\t/\t24\t", {.Lines = 50}, 50.0 / 24},
        {"1 + (2) * 3", {}, 7},
        {"(words + lines) / 250", {.Words = 400, .Lines = 100}, 2},
        {"words + lines / 250", {.Words = 400, .Lines = 100}, 400.4},
        {"10 - 3 - 2", {}, 5},
        {"100 / 10 / 5", {}, 2},
        {"( lines / 24", {.Lines = 48}, 2},
        {"lines / 24 )", {.Lines = 48}, 2},
        {"words 2", {.Words = 1000}, 2},
        {"characters / 1800", {.Characters = 3600}, 2},
        {"character / 1800", {.Characters = 3600}, 2},
        {"Nonspaces / 100 + Paragraphs", {.Paragraphs = 3, .NonSpaces = 250}, 5.5},
        {"words % 7", {.Words = 23}, 2},
        {"2 * words % 7", {.Words = 5}, 3},
    };
    for (const auto& c : cases) {
        // A fresh evaluator for each case, because HasError and the parsed text would otherwise
        // carry over. A repeated text is not parsed again.
        TBoundEvaluator b;
        // Copies the case's values into the bound struct without moving it, so the addresses held
        // by the evaluator stay valid.
        b.Counts = c.counts;
        b.Evaluator.SetExpression(c.formula);
        // Stops at the first parse failure, so Evaluate never runs on a formula that failed to
        // parse.
        ASSERT_FALSE(b.Evaluator.HasError()) << c.formula.toStdString();
        EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), c.expected) << c.formula.toStdString();
        // Checked again because evaluation can also raise the flag, for example when it reads an
        // unbound name.
        EXPECT_FALSE(b.Evaluator.HasError()) << c.formula.toStdString();
    }
}

TEST(ExpressionEvaluator, ReadsTheVariablesAtEvaluationTime) {
    TBoundEvaluator b;
    b.Evaluator.SetExpression("words / 250");
    b.Counts.Words = 500;
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 2);
    b.Counts.Words = 1000;
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 4);
    double other = 3;
    // AddVariable matches the existing name regardless of case and replaces its pointer, so the
    // count stays at six and "words" now reads 3. The next line gives 3 / 250 = 0.012.
    b.Evaluator.AddVariable("WORDS", &other); // replaces, whatever the case
    EXPECT_EQ(b.Evaluator.Variables().size(), 6);
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 3.0 / 250);
}

// The rejected cases show the rules: only integer literals, a single formula, no leading minus,
// only bound names, and no newline even though a tab is accepted. A 400-digit literal and
// "lines_2" are also rejected.
TEST(ExpressionEvaluator, ValidatesFormulas) {
    const struct {
        QString formula;
        bool valid;
    } cases[] = {
        {"lines / 24", true},
        {"LINES/24", true},
        {"words / 250", true},
        {"characters / 1800", true},
        {"character / 1800", true},
        {"( lines / 24", true},
        {"lines / 24 )", true},
        {"words 2", true},
        {"words % 2", true},
        {"lines / 24.5", false},
        {"lines / 24, words / 250", false},
        {"-5", false},
        {"pages / 2", false},
        {"", false},
        {"   ", false},
        {"words / (lines - 1)", false},
        {"words % (lines - 1)", false},
        {"words /", false},
        {"sentences / 10", false},
        {"lines_2", false},
        {"lines / 24\n", false},
        {u"líneas / 24"_qs, false}, // only the ASCII letters make names
        {QString(400, u'9') + " * words", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFormula(c.formula), c.valid) << c.formula.toStdString();
}

TEST(ExpressionEvaluator, ReportsErrorsOfParsingAndEvaluation) {
    TBoundEvaluator b;
    b.Evaluator.SetExpression("lines / 24.5");
    EXPECT_TRUE(b.Evaluator.HasError());

    // Names are only resolved at evaluation time, so an unbound name still parses cleanly.
    b.Evaluator.SetExpression("pages / 2");
    EXPECT_FALSE(b.Evaluator.HasError());
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 0.5); // an unbound name reads 1
    EXPECT_TRUE(b.Evaluator.HasError());
    EXPECT_EQ(b.Evaluator.FindVariable("pages"), nullptr);
    // FindVariable ignores case, and it returns the very address bound in the constructor.
    EXPECT_EQ(b.Evaluator.FindVariable("Lines"), &b.Counts.Lines);

    const struct {
        QString formula;
        QString message;
    } failures[] = {
        {"-5", "TDoubleStack: Empty token stack!"},
        {"", "TDoubleStack: Empty token stack!"},
        {"words / lines", "Division by zero."},
        {"words % lines", "Division by zero."},
    };
    // The counts were never set, so lines is 0 and both "words / lines" and "words % lines" meet a
    // zero divisor. "-5" has no left operand, so evaluation finds its value stack empty.
    for (const auto& f : failures) {
        b.Evaluator.SetExpression(f.formula);
        try {
            b.Evaluator.Evaluate();
            ADD_FAILURE() << f.formula.toStdString() << " evaluated";
        } catch (const EExpressionError& e) {
            EXPECT_EQ(e.Message(), f.message) << f.formula.toStdString();
        }
    }

    // The token stack has its own empty-stack error, and its message names its class.
    TExpressionTokenStack tokens;
    try {
        tokens.Peek();
        ADD_FAILURE() << "peek on an empty stack";
    } catch (const EExpressionError& e) {
        EXPECT_EQ(e.Message(), "TExpressionTokenStack: Empty token stack!");
    }
    EXPECT_THROW(tokens.Pop(), EExpressionError);
}

TEST(ExpressionEvaluator, ParsesTheSameTextOnlyOnce) {
    TBoundEvaluator b;
    // An evaluation of an unbound name sets HasError; only a new parse clears it.
    b.Evaluator.SetExpression("pages / 2");
    b.Evaluator.Evaluate();
    ASSERT_TRUE(b.Evaluator.HasError());
    // The same text is not parsed again, so the error raised by the earlier evaluation remains.
    b.Evaluator.SetExpression("pages / 2");
    EXPECT_TRUE(b.Evaluator.HasError());
    b.Evaluator.SetExpression("pages / 3");
    EXPECT_FALSE(b.Evaluator.HasError());
    EXPECT_EQ(b.Evaluator.Expression(), "pages / 3");
}

// Names come out in upper case, as stored in the tokens. The unclosed "(" is appended after the
// operators.
TEST(ExpressionEvaluator, BuildsPostfixOrder) {
    // Operands, operators, and the parenthesis left unclosed (passed over).
    const struct {
        QString formula;
        QString postfix;
    } cases[] = {
        {"1 + (2) * 3", "1 2 3 * +"},
        {"10 - 3 - 2", "10 3 - 2 -"},
        {"(words + lines) / 250", "WORDS LINES + 250 /"},
        {"( lines / 24", "LINES 24 / ("},
        {"words 2", "WORDS 2"},
    };
    for (const auto& c : cases) {
        TExpressionEvaluator e;
        e.SetExpression(c.formula);
        QStringList parts;
        for (int i = 0; i < e.Postfix().Count(); ++i) {
            const TExpressionToken& t = e.Postfix().At(i);
            switch (t.Kind) {
            case etNumber:
                parts << QString::number(t.Value);
                break;
            case etVariable:
                parts << t.Name;
                break;
            case etOpen:
                parts << "(";
                break;
            case etClose:
                parts << ")";
                break;
            default:
                // Operator tokens carry their symbol as a character code in Operator.
                parts << QString(QChar(t.Operator));
            }
        }
        EXPECT_EQ(parts.join(' '), c.postfix) << c.formula.toStdString();
    }
}

TEST(ExpressionEvaluator, TranslatesNamesBothWays) {
    // Without a catalogue the names stand as they are.
    EXPECT_EQ(FormulaToLocal("lines / 24"), "lines / 24");
    EXPECT_EQ(FormulaToInternal("lines / 24"), "lines / 24");

    TSpanishNames spanish;
    TInstalledTranslator installed(spanish);
    EXPECT_EQ(FormulaToLocal("lines / 24"), u"líneas / 24"_qs);
    EXPECT_EQ(FormulaToLocal("(Words + LINES) / 250"), u"(palabras + líneas) / 250"_qs);
    EXPECT_EQ(FormulaToLocal("nonspaces / 1500"), u"noespacios / 1500"_qs);
    // "character" is missing from the catalogue, so it stays as typed.
    EXPECT_EQ(FormulaToLocal("character / 1800"), u"character / 1800"_qs);
    EXPECT_EQ(FormulaToLocal(DefaultPageFormula), u"líneas / 24"_qs);

    EXPECT_EQ(FormulaToInternal(u"líneas / 24"_qs), "lines / 24");
    // Matching back to the internal names ignores both case and accents: "LÍNEAS", "lineas" and
    // "Parrafos" are all accepted.
    EXPECT_EQ(FormulaToInternal(u"LÍNEAS / 24"_qs), "lines / 24");
    EXPECT_EQ(FormulaToInternal("lineas / 24"), "lines / 24"); // typed without accents
    EXPECT_EQ(FormulaToInternal(u"(palabras + Parrafos) / 250"_qs), "(words + paragraphs) / 250");

    EXPECT_TRUE(IsValidFormula(u"líneas / 24"_qs));
    EXPECT_TRUE(IsValidFormula("caracteres / 1800"));
    EXPECT_TRUE(IsValidFormula("lines / 24"));
    EXPECT_FALSE(IsValidFormula(u"páginas / 2"_qs));
    // The decimal comma is rejected just as the decimal point is.
    EXPECT_FALSE(IsValidFormula(u"líneas / 24,5"_qs));
}

TEST(PageFormula, InstallsValidFormulasAndTheDefaultInPlaceOfInvalidOnes) {
    TBoundEvaluator b;
    b.Counts.Words = 500;
    b.Counts.Lines = 48;

    TPageFormulaChoice choice = SetPageFormula(b.Evaluator, "words / 250");
    EXPECT_EQ(choice.Formula, "words / 250");
    EXPECT_FALSE(choice.Rejected);
    EXPECT_EQ(b.Evaluator.Expression(), "words / 250");
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 2);

    // The formula is rejected, so the default is installed instead. With 48 lines that gives 48 /
    // 24 = 2.
    choice = SetPageFormula(b.Evaluator, "words / (lines - 1)");
    EXPECT_EQ(choice.Formula, "lines / 24");
    EXPECT_TRUE(choice.Rejected);
    EXPECT_EQ(b.Evaluator.Expression(), "lines / 24");
    EXPECT_DOUBLE_EQ(b.Evaluator.Evaluate(), 2);

    // At start-up a rejected stored formula is replaced by the default.
    QString stored = "pages * 2";
    // InstallStoredPageFormula writes the default back into the caller's string when the stored
    // formula is rejected.
    choice = InstallStoredPageFormula(b.Evaluator, stored);
    EXPECT_TRUE(choice.Rejected);
    EXPECT_EQ(stored, "lines / 24");
    stored = "words / 250";
    choice = InstallStoredPageFormula(b.Evaluator, stored);
    EXPECT_FALSE(choice.Rejected);
    EXPECT_EQ(stored, "words / 250");
    EXPECT_EQ(b.Evaluator.Expression(), "words / 250");
}
