/*
 * Checks the text scan ScanText against ReferenceCount, a plain index-by-index restatement of the
 * same counting rules. It runs them on fixed examples, on note lines and on random texts. It then
 * checks that counting and publishing fill the shared statistics record, with pages taken from the
 * current page formula. The publication tests install their evaluator through a fixture and remove
 * it after each test.
 */
#include "CountsPrinter.h"
#include "TestUtils.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"
#include "statistics/Statistics.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>

namespace {

// True for UTF-16 low surrogates, the second unit of a surrogate pair; a lone one is treated the
// same way.
bool IsLow(QChar c) {
    return c.unicode() >= 0xDC00 && c.unicode() <= 0xDFFF;
}

// The counting rules written out plainly, index by index, to check the fast
// scan against.
TTextCounts ReferenceCount(const QString& t) {
    const int n = int(t.size());
    int lowSurrogates = 0;
    for (QChar c : t)
        lowSurrogates += IsLow(c);
    // Characters and NonSpaces start at every unit except low surrogates. The loop then takes each
    // visited line break off both, and each blank off NonSpaces, so units it never visits, such as
    // notes, stay counted.
    TTextCounts r;
    r.Characters = r.NonSpaces = n - lowSurrogates; // a surrogate pair is one character
    int lineLength = 0;
    bool inWord = false, inParagraph = false;
    // The line feed ending the note line that starts at from; n when it runs
    // to the end; -1 when the line is not a note line.
    auto noteEnd = [&](int from) {
        int j = from;
        while (j < n && (t[j] == u' ' || t[j] == u'\t'))
            ++j;
        // A note line is optional spaces or tabs followed by two full stops; a single full stop,
        // or full stops later in the line, do not make one.
        if (!(j + 1 < n && t[j] == u'.' && t[j + 1] == u'.'))
            return -1;
        // The note's own carriage return is passed over here, so the main loop never visits it.
        while (j < n && t[j] != u'\n')
            ++j;
        return j;
    };
    int i = 0;
    // Marks that the line after the line feed at i was already checked by the loop below, so the
    // main loop does not check it a second time.
    bool lookedPast = false;
    // Notes on the first lines move i to the line feed ending each one in turn. A note running to
    // the end leaves nothing to visit: "..note words" keeps all 12 characters and has no words.
    for (int e = noteEnd(0); e >= 0; e = noteEnd(i + 1)) {
        if (e >= n)
            goto end;
        i = e;
        lookedPast = true;
    }
    while (i < n) {
        // A note starts only after a line feed, never after a lone carriage return. The line feed
        // before it is skipped along with the note and stays in the character counts, while the
        // line feed ending the note is visited.
        if (t[i] == u'\n' && !lookedPast) {
            for (int e = noteEnd(i + 1); e >= 0; e = noteEnd(i + 1)) {
                if (e >= n)
                    goto end;
                i = e;
            }
        }
        lookedPast = false;
        const QChar c = t[i++];
        // Low surrogates were already left out of the characters; they neither lengthen the line
        // nor split a word.
        if (IsLow(c))
            continue;
        const bool lineBreak = c == u'\r' || c == u'\n';
        const bool blank = c == u' ' || c == u'\t';
        // An em dash ends a word as a blank does, but it stays a non-space and adds to the line's
        // length.
        const bool separator = lineBreak || blank || c == QChar(0x2014);
        if (lineBreak) {
            // An empty line adds no line, so the LF of a CR LF pair adds nothing after the CR has
            // counted it.
            if (lineLength > 0)
                ++r.Lines;
            lineLength = 0;
            --r.Characters;
            --r.NonSpaces;
        } else {
            // A line is counted each time it reaches 61 characters, and the length starts over. So
            // 61 x's give 1 line, 62 give 2, 122 give 2 and 123 give 3, with the remainder counted
            // at the end.
            if (++lineLength > 60) {
                ++r.Lines;
                lineLength = 0;
            }
            if (blank)
                --r.NonSpaces;
        }
        if (separator && inWord) {
            ++r.Words;
            inWord = false;
        } else if (!separator) {
            inWord = true;
        }
        // Blanks keep a paragraph open, so a line of spaces is a paragraph and a line, though not
        // a word.
        if (lineBreak && inParagraph) {
            ++r.Paragraphs;
            inParagraph = false;
        } else if (!lineBreak) {
            inParagraph = true;
        }
    }
// The last open word, paragraph and partial line are counted here, also when a note ran to the end
// of the text.
end:
    r.Words += inWord;
    r.Paragraphs += inParagraph;
    r.Lines += lineLength > 0;
    return r;
}

// Takes the counts in the order words, paragraphs, lines, characters, non-spaces.
TTextCounts Counts(qint64 words, qint64 paragraphs, qint64 lines, qint64 characters,
                   qint64 nonSpaces) {
    return {words, paragraphs, lines, characters, nonSpaces};
}

} // namespace

TEST(CountText, CountsTheExamples) {
    const QString x61(61, u'x'), x62(62, u'x'), x122(122, u'x'), x123(123, u'x');
    const struct {
        const char* what;
        QString text;
        TTextCounts expected;
    } cases[] = {
        {"empty", "", Counts(0, 0, 0, 0, 0)},
        {"one, two, empty line, three", "One two\r\n\r\nthree", Counts(3, 2, 2, 12, 11)},
        {"61 characters", x61, Counts(1, 1, 1, 61, 61)},
        {"62 characters", x62, Counts(1, 1, 2, 62, 62)},
        {"122 characters", x122, Counts(1, 1, 2, 122, 122)},
        {"123 characters", x123, Counts(1, 1, 3, 123, 123)},
        {"em dash separates", u"before\u2014after"_qs, Counts(2, 1, 1, 12, 12)},
        {"hyphen does not", "well-known", Counts(1, 1, 1, 10, 10)},
        {"lone comma is a word", "a , b", Counts(3, 1, 1, 5, 3)},
        {"blank line is a paragraph and a line", "a\r\n   \r\nb", Counts(2, 3, 3, 5, 2)},
        {"empty line is neither", "a\r\n\r\nb", Counts(2, 2, 2, 2, 2)},
        {"note between lines", "abc\r\n..note\r\nxyz", Counts(2, 2, 2, 14, 14)},
        {"non-spaces", "a b\r\nc", Counts(3, 2, 2, 4, 3)},
        {"LF and CR alone break lines too", "a\nb\rc", Counts(3, 3, 3, 3, 3)},
        {"CR LF ends one line", "abc\r\n", Counts(1, 1, 1, 3, 3)},
        {"surrogate pair is one character", u"a \U0001F600b"_qs, Counts(2, 1, 1, 4, 3)},
    };
    // Each case checks both ScanText and the reference, so the reference is shown right too. "One
    // two\r\n\r\nthree" has 16 units; taking off 4 breaks leaves 12 characters, and taking off the
    // space leaves 11 non-spaces.
    for (const auto& c : cases) {
        EXPECT_EQ(ScanText(c.text), c.expected) << c.what;
        EXPECT_EQ(ReferenceCount(c.text), c.expected) << c.what << " (reference)";
    }
}

TEST(CountText, SkipsNoteLinesWhereverTheyStand) {
    const struct {
        const char* what;
        QString text;
        TTextCounts expected;
    } cases[] = {
        // The line feed before a note and the note with its carriage return stay in
        // the character counts; the line feed after it is visited.
        {"indented with spaces", "abc\r\n   ..note\r\nxyz", Counts(2, 2, 2, 17, 17)},
        {"indented with a tab", "abc\r\n\t..note\r\nxyz", Counts(2, 2, 2, 15, 15)},
        {"two in a row", "abc\r\n..one\r\n..two\r\nxyz", Counts(2, 2, 2, 20, 20)},
        {"first line", "..note\r\nabc", Counts(1, 1, 1, 10, 10)},
        {"last line, no break after it", "abc\r\n..note", Counts(1, 1, 1, 10, 10)},
        {"only a note, its blank included", "..note words", Counts(0, 0, 0, 12, 12)},
        {"one full stop is no note", "abc\r\n.x y\r\nz", Counts(4, 3, 3, 8, 7)},
        {"full stops later in the line", "abc\r\nx ..y\r\nz", Counts(4, 3, 3, 9, 8)},
        {"open word runs on over a note", "abc\n..note\ndef", Counts(2, 2, 2, 13, 13)},
    };
    // "abc\r\n   ..note\r\nxyz" has 19 units; only the first CR and the LF after the note are
    // visited and taken off, leaving 17.
    for (const auto& c : cases) {
        EXPECT_EQ(ScanText(c.text), c.expected) << c.what;
        EXPECT_EQ(ReferenceCount(c.text), c.expected) << c.what << " (reference)";
    }
}

TEST(CountText, AgreesWithThePlainRulesOnRandomTexts) {
    // Few symbols, so that notes, blank lines, long lines and every kind of
    // break meet often, and long runs without breaks, which are scanned in
    // blocks.
    const QString symbols[] = {"a",
                               "b",
                               " ",
                               "\t",
                               "\r",
                               "\n",
                               "\r\n",
                               ".",
                               "..",
                               "  ..",
                               u"\u2014"_qs,
                               "\x01",
                               u"\U0001F600"_qs,
                               QString(QChar(0xDC00)),
                               QString(40, u'w'),
                               QString(17, u' '),
                               u"ab cd\tef\u2014gh ij kl mn op "_qs};
    // A fixed seed gives the same 20000 texts of 0 to 39 parts on every run, so a failure can be
    // repeated; ASSERT stops at the first mismatch and prints that text.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int parts = int(random.bounded(40));
        for (int i = 0; i < parts; ++i)
            text += symbols[random.bounded(int(std::size(symbols)))];
        ASSERT_EQ(ScanText(text), ReferenceCount(text)) << text.toStdString();
    }
}

// Control characters such as \x01 and \x1f are removed with the white space at both ends, while
// inner blanks and leading full stops stay.
TEST(CountText, TrimsControlCharactersAndWhiteSpaceAtBothEnds) {
    EXPECT_EQ(TrimForCount(u"\r\n \t\x01 a b \x1f\r\n"), u"a b");
    EXPECT_EQ(TrimForCount(u" \r\n "), u"");
    EXPECT_EQ(TrimForCount(u"..x"), u"..x");
}

class StatisticsPublication : public ::testing::Test {
protected:
    // Binds the formula's count variables to this evaluator and installs it as the one that
    // computes pages.
    void SetUp() override {
        BindFormulaVariables(Evaluator);
        SetPageEvaluator(&Evaluator);
    }
    // Removes the evaluator again, because the fixture's evaluator is destroyed along with the
    // test.
    void TearDown() override { SetPageEvaluator(nullptr); }
    TExpressionEvaluator Evaluator;
};

TEST_F(StatisticsPublication, PublishesCountsAndPages) {
    ASSERT_FALSE(SetPageFormula(Evaluator, "lines / 24").Rejected);
    QString text;
    for (int i = 0; i < 50; ++i)
        text += "line\r\n";
    // The trim removes the final CR LF, leaving 50 lines of 4 characters: 200 characters, 50
    // words, and pages of 50 / 24.
    CountText(TrimForCount(text));
    const TTextStatistics s = CurrentStatistics();
    EXPECT_EQ(s.Words, 50);
    EXPECT_EQ(s.Lines, 50);
    EXPECT_EQ(s.Paragraphs, 50);
    EXPECT_EQ(s.Characters, 200);
    EXPECT_EQ(s.NonSpaces, 200);
    EXPECT_DOUBLE_EQ(s.Pages, 50.0 / 24);

    ASSERT_FALSE(SetPageFormula(Evaluator, "(words + nonspaces) / 10").Rejected);
    // PublishCounts computes pages with the formula set at that moment: (7 + 13) / 10 = 2.
    PublishCounts({7, 1, 1, 20, 13});
    EXPECT_DOUBLE_EQ(CurrentStatistics().Pages, 2.0);
}

TEST_F(StatisticsPublication, FormulaFailingForTheseCountsGivesZeroPages) {
    // Valid (at all counts 1), but divides by zero for an empty text.
    ASSERT_FALSE(SetPageFormula(Evaluator, "words / lines").Rejected);
    CountText(u"one two");
    EXPECT_DOUBLE_EQ(CurrentStatistics().Pages, 2.0);
    // An empty text has 0 lines, so words / lines fails, and the whole record, pages included,
    // equals a default one.
    CountText(u"");
    const TTextStatistics s = CurrentStatistics();
    EXPECT_EQ(s, TTextStatistics());
    // The failure does not persist: 3 words over 1 line give 3 pages.
    CountText(u"a b c");
    EXPECT_DOUBLE_EQ(CurrentStatistics().Pages, 3.0);
}

TEST_F(StatisticsPublication, ReadersNeverSeeAHalfWrittenRecord) {
    ASSERT_FALSE(SetPageFormula(Evaluator, "words").Rejected);
    const QString a = QString("word ").repeated(2000).trimmed();
    const QString b = QString("x\r\n").repeated(700).trimmed();
    CountText(a);
    const TTextStatistics sa = CurrentStatistics();
    CountText(b);
    const TTextStatistics sb = CurrentStatistics();
    // The two records must differ, or a mixed record could not be told apart from either of them.
    ASSERT_NE(sa, sb);
    std::atomic<bool> stop{false};
    // This thread publishes a's counts without pause while the main thread publishes b's and
    // reads; every read must be entirely one record or the other.
    std::thread counter([&] {
        while (!stop)
            CountText(a);
    });
    for (int i = 0; i < 3000; ++i) {
        CountText(b);
        const TTextStatistics s = CurrentStatistics();
        ASSERT_TRUE(s == sa || s == sb) << "words " << s.Words << " lines " << s.Lines;
    }
    // The thread captures a and stop by reference, so it is joined before they go out of scope.
    stop = true;
    counter.join();
}
