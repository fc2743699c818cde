/*
 * Tests the paragraph search: FindInParagraph, FindAllInParagraph and MatchesAt for plain text,
 * and TSearchPattern, which runs plain or regular-expression searches and builds replacement text.
 * Options and Expression build the TSearchOptions each case needs. From is an index into the
 * paragraph, and a search upward takes only matches that end at or before it. TTextMatch is a
 * start and a length, and a default one means nothing found.
 */
#include "aids/TextSearch.h"

#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace {

// Leaves RegularExpression at its default; the plain rows below show that this is a literal
// search.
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
    // The ruler beneath gives each index: cat at 4, Cat at 17, scattered at 21 with cat inside it
    // at 22, cats at 31.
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
    // The pair takes indexes 0 and 1, so the first "ab" at 2 follows a letter and is no whole
    // word; the one at 5 is.
    EXPECT_EQ(FindInParagraph(paragraph, u"ab", Options(true, false, true), 0), 5);
}

TEST(FindAllInParagraph, GivesMatchesThatDoNotOverlap) {
    // Matches do not overlap: after "aa" at 0 the next try is at 2, not 1.
    EXPECT_EQ(FindAllInParagraph(u"aaaa a", u"aa", Options(true), 0), (QList<qsizetype>{0, 2}));
    // Whole word rules out the a's of "aaaa", leaving the one at 5.
    EXPECT_EQ(FindAllInParagraph(u"aaaa a", u"a", Options(false, false, true), 0),
              (QList<qsizetype>{5}));
    // Match case skips X at 2, and the x at 0 lies before From.
    EXPECT_EQ(FindAllInParagraph(u"x X x", u"x", Options(true, true), 1), (QList<qsizetype>{4}));
}

TEST(MatchesAt, ChecksTheTextAtOneIndex) {
    EXPECT_TRUE(MatchesAt(u"a Cat b", u"cat", Options(true), 2));
    EXPECT_FALSE(MatchesAt(u"a Cat b", u"cat", Options(true, true), 2));
    EXPECT_FALSE(MatchesAt(u"a Cats", u"cat", Options(true, false, true), 2));
    // At 3 the text reads "at", so nothing matches there; an empty search text matches nowhere.
    EXPECT_FALSE(MatchesAt(u"a Cat", u"cat", Options(true), 3));
    EXPECT_FALSE(MatchesAt(u"a Cat", u"", Options(true), 0));
}

// Lets gtest print a TTextMatch when an expectation fails.
static void PrintTo(const TTextMatch& m, std::ostream* os) {
    *os << "{" << m.Start << ", " << m.Length << "}";
}

namespace {

// The same options with RegularExpression on, searching down by default.
TSearchOptions Expression(bool down = true, bool matchCase = false, bool wholeWord = false) {
    TSearchOptions o = Options(down, matchCase, wholeWord);
    o.RegularExpression = true;
    return o;
}

} // namespace

TEST(TSearchPattern, RegularExpressionsInOneParagraph) {
    struct TCase {
        const char* Name;
        QString Paragraph;
        QString Pattern;
        TSearchOptions Options;
        qsizetype From;
        bool SkipEmpty;
        TTextMatch Expected;
    };
    // SkipEmpty passes over an empty match at From but still takes a real one there. With whole
    // word, "cats?" on "cats_ cat" finds nothing at 0, since both cats and cat there are followed
    // by a word character, so the match is the cat at 6; ^ and $ refer to the paragraph's own
    // ends.
    const QString p = QStringLiteral("The cat sat; the Cat scattered cats.");
    //                                 0123456789012345678901234567890123456
    const std::vector<TCase> cases = {
        {"groups and classes", p, "(c|s)at", Expression(), 0, false, {4, 3}},
        {"down from `from`", p, "[cs]at", Expression(), 5, false, {8, 3}},
        {"case ignored unless asked", p, "Cat", Expression(), 5, false, {17, 3}},
        {"match case", p, "Cat", Expression(true, true), 0, false, {17, 3}},
        {"whole word keeps its meaning",
         p,
         "cats?",
         Expression(true, false, true),
         18,
         false,
         {31, 4}},
        {"whole word: the longer match is tried",
         "cats_ cat",
         "cats?",
         Expression(true, false, true),
         0,
         false,
         {6, 3}},
        {"^ is the paragraph's start only", p, "^the", Expression(), 1, false, {}},
        {"^ at the start", p, "^the", Expression(), 0, false, {0, 3}},
        {"$ is the paragraph's end", p, "\\w+\\.$", Expression(), 0, false, {31, 5}},
        {"lookbehind sees the text before `from`",
         p,
         "(?<=the )\\w+",
         Expression(true, true),
         10,
         false,
         {17, 3}},
        {"\\w knows accented letters",
         QStringLiteral("caf\u00e9 au lait"),
         "\\w+",
         Expression(),
         0,
         false,
         {0, 4}},
        {"up: the last match ending at `from`", p, "[cs]at", Expression(false), 20, false, {17, 3}},
        {"up: a match ending past `from` is not taken",
         p,
         "[cs]at",
         Expression(false),
         19,
         false,
         {8, 3}},
        {"up from the end", p, "\\w+", Expression(false), 1000, false, {31, 4}},
        {"an empty match is found", "ab", "x*", Expression(), 1, false, {1, 0}},
        {"an empty match at `from` is passed over", "ab", "x*", Expression(), 1, true, {2, 0}},
        {"a real match at `from` is still taken", "abc", "b*", Expression(), 1, true, {1, 1}},
        {"nothing past the end", "ab", "x*", Expression(), 2, true, {}},
        {"up: an empty match at `from` is passed over",
         "ab",
         "x*",
         Expression(false),
         1,
         true,
         {0, 0}},
        {"an empty paragraph matches ^$", "", "^$", Expression(), 0, false, {0, 0}},
        {"plain text as before", p, "cat", Options(true), 5, false, {17, 3}},
        {"plain text takes no pattern", p, "c.t", Options(true), 0, false, {}},
    };
    for (const TCase& c : cases) {
        const TSearchPattern pattern(c.Pattern, c.Options);
        // Every row must build a valid pattern before its search counts.
        ASSERT_TRUE(pattern.IsValid()) << c.Name;
        EXPECT_EQ(pattern.Find(c.Paragraph, c.From, c.SkipEmpty), c.Expected) << c.Name;
    }
}

TEST(TSearchPattern, AnInvalidExpressionSaysWhyAndFindsNothing) {
    const TSearchPattern broken(QStringLiteral("the (cat"), Expression());
    EXPECT_FALSE(broken.IsValid());
    // The message begins with a fixed prefix and ends with the position the expression engine
    // reports.
    EXPECT_TRUE(broken.ErrorText().startsWith("Invalid regular expression: "))
        << broken.ErrorText().toStdString();
    EXPECT_TRUE(broken.ErrorText().endsWith("(at character 9)"))
        << broken.ErrorText().toStdString();
    // A broken pattern answers every search with nothing: a default match, an empty list, false.
    EXPECT_EQ(broken.Find(u"the (cat", 0), TTextMatch{});
    EXPECT_TRUE(broken.FindAll(u"the (cat", 0).isEmpty());
    EXPECT_FALSE(broken.MatchesAt(u"the (cat", 0, 8));
    // Still broken with whole words, where it is wrapped.
    EXPECT_FALSE(TSearchPattern("a[b", Expression(true, false, true)).IsValid());
    // The same text is fine as a plain search, and a valid one names nothing.
    EXPECT_TRUE(TSearchPattern("the (cat", Options(true)).IsValid());
    EXPECT_TRUE(TSearchPattern("the (cat", Options(true)).ErrorText().isEmpty());
    EXPECT_TRUE(TSearchPattern("(cat)", Expression()).ErrorText().isEmpty());
    // An empty text is nothing to search for, and no error either.
    EXPECT_FALSE(TSearchPattern("", Expression()).IsValid());
    EXPECT_TRUE(TSearchPattern("", Expression()).ErrorText().isEmpty());
    // A \Q left open does not spoil the whole-word form.
    const TSearchPattern quoted(QStringLiteral("\\Qa.b"), Expression(true, false, true));
    ASSERT_TRUE(quoted.IsValid()) << quoted.ErrorText().toStdString();
    // \Q still quotes inside the whole-word form, so "a.b" matches only itself: "axb" at 0 is
    // passed over and the match is at 4.
    EXPECT_EQ(quoted.Find(u"axb a.b", 0), (TTextMatch{4, 3}));
}

TEST(TSearchPattern, FindAllEndsEvenOnEmptyMatches) {
    using L = QList<TTextMatch>;
    // After each empty match the search moves one character on, so the list ends with the empty
    // match at the paragraph's end, index 2.
    EXPECT_EQ(TSearchPattern("x*", Expression()).FindAll(u"ab", 0), (L{{0, 0}, {1, 0}, {2, 0}}));
    // After a real match an empty one may follow at its end, as in Perl.
    EXPECT_EQ(TSearchPattern("a*", Expression()).FindAll(u"aab", 0), (L{{0, 2}, {2, 0}, {3, 0}}));
    // From 4 the list starts at "two"; "one" lies before From.
    EXPECT_EQ(TSearchPattern("\\w+", Expression()).FindAll(u"one two three", 4),
              (L{{4, 3}, {8, 5}}));
    // Up: the matches that end at or before `from`, in order.
    EXPECT_EQ(TSearchPattern("\\w+", Expression(false)).FindAll(u"one two three", 8),
              (L{{0, 3}, {4, 3}}));
    // ^ matches only at index 0, which lies before From.
    EXPECT_EQ(TSearchPattern("^", Expression()).FindAll(u"abc", 1), L{});
    // Plain text keeps its walk: up from the end of "aaa" finds the last "aa".
    EXPECT_EQ(TSearchPattern("aa", Options(false)).FindAll(u"aaa", 3), (L{{1, 2}}));
}

TEST(TSearchPattern, MatchesAtIsExactlyOneMatch) {
    const TSearchPattern pattern(QStringLiteral("c\\w+"), Expression());
    // MatchesAt(text, start, length) needs a match starting at start with exactly that length:
    // "cat" at 2 has length 3, and at 1 the pattern cannot start.
    EXPECT_TRUE(pattern.MatchesAt(u"a cat b", 2, 3));
    EXPECT_FALSE(pattern.MatchesAt(u"a cat b", 2, 2)); // the match is longer
    EXPECT_FALSE(pattern.MatchesAt(u"a cat b", 1, 4));
    EXPECT_FALSE(TSearchPattern("x*", Expression()).MatchesAt(u"ab", 1, 0)); // empty: never
    // Plain text ignores case here, so "Cat" at 2 matches "cat" with length 3.
    EXPECT_TRUE(TSearchPattern("cat", Options(true)).MatchesAt(u"a Cat", 2, 3));
    EXPECT_FALSE(TSearchPattern("cat", Options(true)).MatchesAt(u"a Cat", 2, 2));
}

TEST(TSearchPattern, ReplacementExpandsGroupReferences) {
    struct TCase {
        const char* Name;
        QString Replace;
        QString Expected;
    };
    // "(\w+) (\w+)" on "alpha beta" gives \1 = alpha, \2 = beta.
    const std::vector<TCase> cases = {
        {"groups swapped", "\\2 \\1", "beta alpha"},
        {"$0 and \\0 are the whole match", "[$0|\\0]", "[alpha beta|alpha beta]"},
        {"$1 is a group too", "$2-$1", "beta-alpha"},
        {"one digit only", "\\12", "alpha2"},
        {"a group that does not exist is empty", "<\\7>", "<>"},
        {"\\\\ is one backslash, \\$ a dollar sign", "\\\\1 \\$1", "\\1 $1"},
        {"other escapes stay as written", "a\\tb $x \\", "a\\tb $x \\"},
        {"text without references", "plain", "plain"},
    };
    const TSearchPattern pattern(QStringLiteral("(\\w+) (\\w+)"), Expression());
    const QString paragraph = QStringLiteral("so alpha beta");
    const TTextMatch match = pattern.Find(paragraph, 3);
    // The search from 3 must start at "alpha"; the whole match "alpha beta" is ten characters.
    ASSERT_EQ(match, (TTextMatch{3, 10}));
    for (const TCase& c : cases)
        EXPECT_EQ(pattern.Replacement(paragraph, match, c.Replace), c.Expected) << c.Name;
    // A group that took no part is empty.
    const TSearchPattern optional(QStringLiteral("a(x)?b"), Expression());
    // Group 1 took no part in matching "ab", so [\1] becomes [].
    EXPECT_EQ(optional.Replacement(u"ab", {0, 2}, "[\\1]"), "[]");
    // A plain search takes the replace text as it stands.
    EXPECT_EQ(TSearchPattern("alpha", Options(true)).Replacement(paragraph, {3, 5}, "\\1$0"),
              "\\1$0");
}
