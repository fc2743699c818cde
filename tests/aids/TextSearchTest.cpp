#include "aids/TextSearch.h"

#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace {

TSearchOptions Options(bool down, bool matchCase = false, bool wholeWord = false) {
    TSearchOptions o;
    o.Down = down;
    o.MatchCase = matchCase;
    o.WholeWord = wholeWord;
    return o;
}

} // namespace

TEST(FindInParagraph, FollowsDirectionCaseAndWholeWord) {
    struct TCase {
        const char* Name;
        QString Paragraph;
        QString Text;
        TSearchOptions Options;
        qsizetype From;
        qsizetype Expected;
    };
    const QString p = QStringLiteral("The cat sat; the Cat scattered cats.");
    //                                 0123456789012345678901234567890123456
    const std::vector<TCase> cases = {
        {"down from the start", p, "cat", Options(true), 0, 4},
        {"down starts at `from`", p, "cat", Options(true), 4, 4},
        {"down past the first", p, "cat", Options(true), 5, 17},
        {"down, match case", p, "Cat", Options(true, true), 0, 17},
        {"down, whole word skips scattered and cats", p, "cat", Options(true, false, true), 18, -1},
        {"down, no whole word finds inside words", p, "cat", Options(true), 18, 22},
        {"up: the last match ending at `from`", p, "cat", Options(false), 20, 17},
        {"up: a match ending past `from` is not taken", p, "cat", Options(false), 19, 4},
        {"up from the start", p, "the", Options(false), 0, -1},
        {"up, whole word", p, "cat", Options(false, false, true), 36, 17},
        {"up, match case", p, "the", Options(false, true), 36, 13},
        {"up from past the end", p, "cats", Options(false), 1000, 31},
        {"down from past the end", p, "cat", Options(true), 1000, -1},
        {"empty text is never found", p, "", Options(true), 0, -1},
        {"text longer than the paragraph", "ab", "abc", Options(false), 2, -1},
        {"whole word: digits and underscore are word characters", "a1 x_a a", "a",
         Options(true, false, true), 0, 7},
        {"whole word at both ends of the paragraph", "word", "word", Options(true, false, true), 0,
         0},
        {"case-insensitive beyond ASCII", QStringLiteral("\u00c9t\u00e9"),
         QStringLiteral("\u00e9T\u00c9"), Options(true), 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindInParagraph(c.Paragraph, c.Text, c.Options, c.From), c.Expected) << c.Name;
}

TEST(FindInParagraph, WholeWordSeesLettersOutsideTheBasicPlane) {
    // U+1D400 (a mathematical letter) is a surrogate pair: still a letter.
    const QString paragraph = QString::fromUcs4(U"\U0001D400ab ab");
    EXPECT_EQ(FindInParagraph(paragraph, u"ab", Options(true, false, true), 0), 5);
}

TEST(FindAllInParagraph, GivesMatchesThatDoNotOverlap) {
    EXPECT_EQ(FindAllInParagraph(u"aaaa a", u"aa", Options(true), 0), (QList<qsizetype>{0, 2}));
    EXPECT_EQ(FindAllInParagraph(u"aaaa a", u"a", Options(false, false, true), 0),
              (QList<qsizetype>{5}));
    EXPECT_EQ(FindAllInParagraph(u"x X x", u"x", Options(true, true), 1), (QList<qsizetype>{4}));
}

TEST(MatchesAt, ChecksTheTextAtOneIndex) {
    EXPECT_TRUE(MatchesAt(u"a Cat b", u"cat", Options(true), 2));
    EXPECT_FALSE(MatchesAt(u"a Cat b", u"cat", Options(true, true), 2));
    EXPECT_FALSE(MatchesAt(u"a Cats", u"cat", Options(true, false, true), 2));
    EXPECT_FALSE(MatchesAt(u"a Cat", u"cat", Options(true), 3));
    EXPECT_FALSE(MatchesAt(u"a Cat", u"", Options(true), 0));
}
