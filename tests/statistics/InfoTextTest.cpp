/*
 * Checks how the status line text is built. FormatNumber rounds numbers and groups them with the
 * format's thousands separator. UnitCount and UnitWord map a count unit to a figure and a word,
 * and PartialCountText and UnitCountText join the two. InfoStatisticsText puts the enabled items,
 * the target percentage and the partial counts into one line, separated by four spaces. Each line
 * test starts from Quiet settings and switches on only what it checks, and the last test installs
 * an in-memory translator to show which parts of the line are translated.
 */
#include "statistics/InfoText.h"
#include "TestUtils.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Default format settings; the expectations built on them group thousands with a comma.
TFormatSettings English() {
    return TFormatSettings{};
}

TFormatSettings WithSeparator(QChar separator) {
    TFormatSettings f;
    f.ThousandSeparator = separator;
    return f;
}

// Builds statistics with only the counts a test needs; Pages is a double so that fractional page
// counts can be tested.
TTextStatistics Counts(int words, double pages, int lines = 0, int paragraphs = 0,
                       int characters = 0, int nonSpaces = 0) {
    TTextStatistics s;
    s.Words = words;
    s.Pages = pages;
    s.Lines = lines;
    s.Paragraphs = paragraphs;
    s.Characters = characters;
    s.NonSpaces = nonSpaces;
    return s;
}

// Settings with every item off, no target and no partial counts.
TSettings Quiet() {
    // Only the five item flags are cleared; the target and base counts keep their TSettings
    // defaults, which produce no text, as the "nothing on" case shows.
    TSettings s;
    s.WordsInfo = s.PagesInfo = s.LinesInfo = s.ParagraphsInfo = s.CharactersInfo = false;
    return s;
}

// Inputs that are not finite, used by the number, page and line tests.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TEST(InfoTextNumber, FormatsWholeNumbersWithThousandsSeparator) {
    struct Case {
        double value;
        QChar separator;
        const char* expected;
    };
    // Values are rounded half away from zero before grouping, so 999.5 becomes 1000 and then gains
    // a separator, and -0.4 becomes 0 with no sign. Values past 64-bit range, such as 1e20, are
    // still written in full digits. A null QChar separator turns grouping off.
    const Case cases[] = {
        {0, u',', "0"},
        {7, u',', "7"},
        {999, u',', "999"},
        {1000, u',', "1,000"},
        {1234, u',', "1,234"},
        {123456, u',', "123,456"},
        {1234567, u',', "1,234,567"},
        {-1234, u',', "-1,234"},
        {-999, u',', "-999"},
        {-1000, u',', "-1,000"},
        // rounded to the nearest, halves away from zero
        {2.5, u',', "3"},
        {3.5, u',', "4"},
        {-2.5, u',', "-3"},
        {2.49, u',', "2"},
        {999.5, u',', "1,000"},
        {0.4, u',', "0"},
        {-0.4, u',', "0"}, // no "-0"
        {-0.5, u',', "-1"},
        // beyond 32 and 64 bits: written in full
        {4294967296.0 * 3, u',', "12,884,901,888"},
        {1e20, u',', "100,000,000,000,000,000,000"},
        // other separators, and none at all
        {1234567, u'.', "1.234.567"},
        {1234567, QChar(0x00A0), "1\u00A0234\u00A0567"},
        {1234567, QChar(), "1234567"},
        {-1234567.6, QChar(), "-1234568"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, WithSeparator(c.separator)), QString::fromUtf8(c.expected))
            << c.value;
}

TEST(InfoTextNumber, ValuesThatAreNotNumbersShowAWord) {
    // Values that are not finite skip rounding and grouping and print as upper-case words.
    EXPECT_EQ(FormatNumber(NaN, English()), "NAN");
    EXPECT_EQ(FormatNumber(Inf, English()), "INF");
    EXPECT_EQ(FormatNumber(-Inf, English()), "-INF");
}

TEST(InfoTextUnits, EachUnitReadsItsCountAndWord) {
    // The 2.08 pages read as 3 because page counts are rounded up.
    const TTextStatistics s = Counts(11, 2.08, 33, 22, 55, 44);
    struct Case {
        int unit;
        double count;
        const char* word;
    };
    // Unit values above or below the enumeration fall back to words, both for the count and for
    // the word.
    const Case cases[] = {
        {cuWords, 11, "words"},
        {cuPages, 3, "pages"},
        {cuParagraphs, 22, "paragraphs"},
        {cuLines, 33, "lines"},
        {cuCharacters, 55, "characters"},
        {cuNonSpaces, 44, "non spaces"},
        {6, 11, "words"}, // outside the enumeration: words
        {-1, 11, "words"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitCount(s, c.unit), c.count) << c.unit;
        EXPECT_EQ(UnitWord(c.unit), c.word) << c.unit;
    }
}

TEST(InfoTextUnits, PagesAreRoundedUp) {
    // Rounding up: 2.08 becomes 3, an exact 2 stays 2, and -1.5 becomes -1. The result stays a
    // double, so 5e9 + 0.1 becomes 5e9 + 1 without overflow, and NaN and infinity pass through
    // unchanged.
    EXPECT_EQ(UnitCount(Counts(0, 2.0), cuPages), 2);
    EXPECT_EQ(UnitCount(Counts(0, 2.08), cuPages), 3);
    EXPECT_EQ(UnitCount(Counts(0, 0), cuPages), 0);
    EXPECT_EQ(UnitCount(Counts(0, -1.5), cuPages), -1);
    EXPECT_EQ(UnitCount(Counts(0, 5e9 + 0.1), cuPages), 5e9 + 1); // beyond 32 bits, kept
    EXPECT_TRUE(std::isnan(UnitCount(Counts(0, NaN), cuPages)));
    EXPECT_EQ(UnitCount(Counts(0, Inf), cuPages), Inf);
}

TEST(InfoTextPartial, CountSinceTheBaseInTheUnit) {
    const TTextStatistics s = Counts(1620, 2.08, 0, 0, 0, 0);
    // A partial count is the current count minus the base, in the same unit: 1620 - 1208 = 412.
    EXPECT_EQ(PartialCountText("Chapter 3", 1208, cuWords, s, English()), "Chapter 3: 412 words");
    // base above the count
    EXPECT_EQ(PartialCountText("Today", 2620, cuWords, s, English()), "Today: -1,000 words");
    // pages rounded up before the subtraction: 3 - 1
    EXPECT_EQ(PartialCountText("P", 1, cuPages, s, English()), "P: 2 pages");
    // the name is text, even when it looks like a placeholder
    EXPECT_EQ(PartialCountText("%2 and %3", 1600, cuWords, s, English()), "%2 and %3: 20 words");
}

TEST(InfoTextPartial, ACountOfOneTakesTheSingular) {
    const TTextStatistics s = Counts(1620, 2.08, 7, 9, 100, 80);
    const struct {
        int Base;
        int Unit;
        const char* Text;
    } cases[] = {
        {1619, cuWords, "C: 1 word"},         {1621, cuWords, "C: -1 word"},
        {1620, cuWords, "C: 0 words"},        {2, cuPages, "C: 1 page"},
        {8, cuParagraphs, "C: 1 paragraph"},  {6, cuLines, "C: 1 line"},
        {99, cuCharacters, "C: 1 character"}, {79, cuNonSpaces, "C: 1 non space"},
        {77, cuNonSpaces, "C: 3 non spaces"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartialCountText("C", c.Base, c.Unit, s, English()), c.Text);
    // The target's count too; a count that is no number takes the plural.
    TSettings settings = Quiet();
    // A target of 1 page against 2.08 unrounded pages gives 208%, and the target count of 1 takes
    // the singular "page".
    settings.TargetCount = 1;
    settings.TargetCountUnits = cuPages;
    EXPECT_TRUE(InfoStatisticsText(s, settings).endsWith("Done: 208% of 1 page"))
        << InfoStatisticsText(s, settings).toStdString();
    // NaN is not 1, so the word stays plural.
    EXPECT_EQ(UnitCountText(cuPages, NaN, English()), "NAN pages");
}

// One line case: a title for failure messages, the statistics, a lambda that switches settings on
// over Quiet, and the expected line.
struct LineCase {
    const char* title;
    TTextStatistics counts;
    std::function<void(TSettings&)> set;
    const char* expected;
};

TEST(InfoTextLine, ComposesItemsTargetAndPartialCounts) {
    // Characters shows the non-space count before the full count (5,000 / 6,012); 3.1 pages round
    // up to 4.
    const TTextStatistics example = Counts(1234, 3.1, 98, 40, 6012, 5000);
    // Items appear in the order words, pages, lines, paragraphs, characters, then the target, then
    // partial counts 1 to 4, with four spaces before every item but the first. When no item is on,
    // the target or partial text keeps its leading four spaces. The percentage uses the unrounded
    // count: 2.5 of 10 pages is 25%, and 2 of 3 words is 67% after rounding. A negative target is
    // dropped. A base of 0 hides its partial count, and an unnamed one reads "Partial n".
    const LineCase cases[] = {
        {"default items", example,
         [](TSettings& s) { s.WordsInfo = s.PagesInfo = s.CharactersInfo = true; },
         "Words: 1,234    Pages: 4    Characters: 5,000 / 6,012"},
        {"every item, in order", example,
         [](TSettings& s) {
             s.WordsInfo = s.PagesInfo = s.LinesInfo = s.ParagraphsInfo = s.CharactersInfo = true;
         },
         "Words: 1,234    Pages: 4    Lines: 98    Paragraphs: 40    Characters: 5,000 / 6,012"},
        {"one item", example, [](TSettings& s) { s.LinesInfo = true; }, "Lines: 98"},
        {"nothing on", example, [](TSettings&) {}, ""},
        {"only a target keeps its leading separator", Counts(250, 0),
         [](TSettings& s) { s.TargetCount = 1000; }, "    Done: 25% of 1,000 words"},
        {"target in pages reads the pages unrounded", Counts(0, 2.5),
         [](TSettings& s) {
             s.PagesInfo = true;
             s.TargetCount = 10;
             s.TargetCountUnits = cuPages;
         },
         "Pages: 3    Done: 25% of 10 pages"},
        {"percentage rounded", Counts(2, 0), [](TSettings& s) { s.TargetCount = 3; },
         "    Done: 67% of 3 words"},
        {"past the target", Counts(0, 0, 0, 0, 25000, 0),
         [](TSettings& s) {
             s.TargetCount = 10000;
             s.TargetCountUnits = cuCharacters;
         },
         "    Done: 250% of 10,000 characters"},
        {"negative target is no target", example,
         [](TSettings& s) {
             s.WordsInfo = true;
             s.TargetCount = -5;
         },
         "Words: 1,234"},
        {"partial counts, default names, base 0 off", Counts(1620, 2.08),
         [](TSettings& s) {
             s.WordsInfo = true;
             // Bases of 1500, 0 and 2000 words and 1 page: 1620 - 1500 = 120, slot 2 hidden, 1620
             // - 2000 = -380, and 3 pages - 1 = 2.
             s.BaseCount = {1500, 0, 2000, 1};
             s.BaseCountUnits = {cuWords, cuWords, cuWords, cuPages};
         },
         "Words: 1,620    Partial 1: 120 words    Partial 3: -380 words    Partial 4: 2 pages"},
        {"partial count 2 unnamed, others named", Counts(1620, 0),
         [](TSettings& s) {
             // Slot 1 is named Day, but its base of 0 hides it; slot 4 is named Chapter 3 and
             // reads 1620 - 20 = 1,600.
             s.BaseCount = {0, 1600, 0, 20};
             s.BaseCountName = {"Day", "", "", "Chapter 3"};
         },
         "    Partial 2: 20 words    Chapter 3: 1,600 words"},
        {"target before partial counts", Counts(500, 0),
         [](TSettings& s) {
             s.WordsInfo = true;
             s.TargetCount = 2000;
             s.BaseCount = {400, 0, 0, 0};
         },
         "Words: 500    Done: 25% of 2,000 words    Partial 1: 100 words"},
        {"page count beyond 32 bits", Counts(0, 5e9 + 0.5),
         [](TSettings& s) { s.PagesInfo = true; }, "Pages: 5,000,000,001"},
        {"page count that is not a number", Counts(0, NaN),
         [](TSettings& s) {
             s.PagesInfo = true;
             s.TargetCount = 10;
             s.TargetCountUnits = cuPages;
         },
         "Pages: NAN    Done: NAN% of 10 pages"},
    };
    for (const LineCase& c : cases) {
        TSettings settings = Quiet();
        c.set(settings);
        EXPECT_EQ(InfoStatisticsText(c.counts, settings), QString::fromUtf8(c.expected)) << c.title;
    }
}

TEST(InfoTextLine, FollowsTheNumberFormat) {
    TSettings settings = Quiet();
    settings.CharactersInfo = true;
    // The characters item uses the separator from the settings' own format, not the comma default.
    settings.FormatSettings.ThousandSeparator = u'.';
    EXPECT_EQ(InfoStatisticsText(Counts(0, 0, 0, 0, 1234567, 999999), settings),
              "Characters: 999.999 / 1.234.567");
}

// A catalogue in memory: the texts of the line in a made-up language.
class TTestTranslator : public QTranslator {
public:
    QHash<QString, QString> Texts;
    // Answers only from the map; a source text with no entry gets an empty string back.
    QString translate(const char*, const char* sourceText, const char*, int) const override {
        return Texts.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

TEST(InfoTextLine, EveryTextIsTranslatedSeparatorsAreNot) {
    TTestTranslator translator;
    translator.Texts = {
        {"Words: %1", "Wörter: %1"},
        {"Characters: %1 / %2",
         " Zeichen %2 (%1) "}, // blanks in a translation are trimmed at the ends
        {"Done: %1% of %2", "%1% von %2 erledigt"},
        {"%1: %2", "%1 – %2"},
        {"Partial", "Teil"},
        {"%1 word", "%1 Wörter"},
        {"%1 page", "%1 Seiten"},
        {"words", "Wörter"},
    };
    // Installed only around building the line and removed before any assertion, so a failing
    // expectation cannot leave the catalogue installed for later tests.
    QCoreApplication::installTranslator(&translator);
    TSettings settings = Quiet();
    settings.WordsInfo = settings.CharactersInfo = true;
    settings.TargetCount = 4;
    settings.TargetCountUnits = cuPages;
    settings.BaseCount = {0, 10, 0, 0};
    // A target of 4 pages against 1 page gives 25%; partial count 2 is 1000 - 10 = 990 words.
    const QString line = InfoStatisticsText(Counts(1000, 1, 0, 0, 6000, 5000), settings);
    QCoreApplication::removeTranslator(&translator);
    // Numbers keep the comma from the format settings; only the words and patterns change.
    EXPECT_EQ(line, QString::fromUtf8("Wörter: 1,000     Zeichen 6,000 (5,000)    25% von 4 Seiten "
                                      "erledigt    Teil 2 – 990 Wörter"));
    // Back to the designed texts once the catalogue is gone.
    EXPECT_EQ(UnitWord(cuWords), "words");
}

} // namespace
