/*
 * Tests TSettings against the configuration file dral.ini in a temporary program folder. Load
 * reads every section, fills in defaults for missing or malformed values and writes the file back,
 * while Save writes the current model. The fixture points the config store at the folder before
 * each test and releases it after. Most tests write the file's bytes, load, check the fields, then
 * check the bytes written back, covering both the reading rules and the rewritten layout. That
 * layout uses CRLF line ends and a blank line after each section, keeps unknown keys and sections,
 * and puts the program's own sections last.
 */
#include "settings/Settings.h"
#include "base/Errors.h"
#include "base/FileUtils.h"

#include "SettingsTestSupport.h"
#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every test has its own program folder with dral.ini beside the program.
class SettingsTest : public ::testing::Test {
protected:
    // The config store is given the program's path so that dral.ini is looked up beside it; Load
    // and Save need it set first.
    void SetUp() override { InitConfigStore(Dir.Path("dral")); }
    // Releases the store so the next test can set its own folder.
    void TearDown() override { DoneConfigStore(); }

    QString Ini() const { return Dir.Path("dral.ini"); }
    // A real file in the program folder; gives its path.
    QString Touch(const QString& name) const {
        // Recent files and per-document sections drop names of files that do not exist, so tests
        // create them first.
        WriteBytes(Dir.Path(name), "x");
        return Dir.Path(name);
    }
    // The file as written, from the line "[name]" up to the next empty line.
    QByteArray SectionText(const char* name) const {
        const QByteArray all = ReadBytes(Ini());
        const qsizetype start = all.indexOf(QByteArray("[") + name + "]\r\n");
        if (start < 0)
            return {};
        // The length runs to just past the blank line, so the slice includes the closing CRLF
        // CRLF. It relies on the file being written with CRLF line ends.
        return all.mid(start, all.indexOf("\r\n\r\n", start) + 4 - start);
    }

    TProgramFolder Dir;
};

} // namespace

TEST_F(SettingsTest, FirstStartWritesTheDefaultFile) {
    TSettings settings;
    // With no dral.ini in the folder, Load writes the default file.
    settings.Load();
    // The specified file, byte for byte, then the program's own sections.
    EXPECT_EQ(ReadBytes(Ini()), SpecifiedDefaultConfigBytes() +
                                    "[Spelling]\r\nIgnoreWordsInCapitals=True\r\n"
                                    "SpellAsYouType=True\r\nUnderlineColor=78B900\r\n\r\n"
                                    "[Typewriter]\r\nTypingLine=0\r\nTypingLineChosen=50\r\n\r\n"
                                    "[History]\r\nDailyGoal=0\r\nDailyGoalUnits=Words\r\n"
                                    "GoalInfo=True\r\n\r\n"
                                    "[Focus]\r\nFocusMode=False\r\nFocusUnit=Paragraph\r\n"
                                    "FocusDimPercent=35\r\n\r\n"
                                    "[Find]\r\nRegularExpression=False\r\nWrapAround=False\r\n"
                                    "WholeDocument=False\r\n\r\n");
    // The literal above must equal DefaultConfigBytes, so that helper stays checked against the
    // layout the other tests use.
    EXPECT_EQ(ReadBytes(Ini()), DefaultConfigBytes());
    EXPECT_TRUE(settings.IgnoreWordsInCapitals);
    EXPECT_TRUE(settings.SpellAsYouType);
    EXPECT_EQ(settings.DailyGoal, 0); // no daily goal
    EXPECT_EQ(settings.DailyGoalUnits, guWords);
    EXPECT_TRUE(settings.GoalInfo);
    // The underline takes the alerts colour unless one is chosen.
    EXPECT_EQ(settings.SpellUnderlineColor, settings.ExtraForegroundColor);
    // The font colour 0x00A0D0 is stored in the file as D0A000, bytes reversed.
    EXPECT_EQ(settings.MainFont, (TFontValue{"Courier New", 12, 0, 0x00A0D0}));
    EXPECT_EQ(settings.InfoPosition, alBottom);
    ASSERT_EQ(settings.Autocorrections.size(), 5);
    EXPECT_EQ(settings.Autocorrections[2], (TAutocorrectionEntry{"--", QStringLiteral("\u2014")}));

    TSettings again; // a second start changes nothing
    // Loading an untouched default file rewrites it with the same bytes.
    again.Load();
    EXPECT_EQ(ReadBytes(Ini()), DefaultConfigBytes());
}

TEST_F(SettingsTest, EveryFieldSurvivesSaveAndLoad) {
    TSettings s;
    s.Load();
    s.MainBackgroundColor = 0x010203;
    s.InfoBackgroundColor = 0x040506;
    s.MainFont = {"Liberation Mono", 14, fsBold, 0x070809};
    s.InfoFont = {"DejaVu Sans", 9, fsItalic | fsStrikeOut, 0x0A0B0C};
    s.ExtraForegroundColor = 0x0D0E0F;
    s.WidthStyle = wsMargin;
    s.WidthExact = 20.5;
    s.WidthMargin = 2.25;
    s.LineSpacing = 120;
    s.FirstIndent = 3;
    s.SpaceAfter = 40;
    s.Units = luCentimeters;
    s.TopMargin = 4;
    s.BottomMargin = 5;
    s.Encoding = teANSI;
    s.LineEndings = tleMac;
    s.AutoAfterTimeActive = true;
    s.AutoAfterParagraphsActive = true;
    s.AutoAfterTime = 6;
    s.AutoAfterParagraphs = 7;
    s.Language = "deutsch";
    s.InfoVisible = false;
    s.InfoPosition = alTop;
    s.CreateBackup = true;
    s.ShowFilePath = true;
    s.ShowClock = false;
    s.SoundsEnabled = false;
    s.SoundsVolume = 8;
    s.AutocorrectEnabled = false;
    s.OpenLastFile = false;
    s.SpellDictionary = "de_DE";
    s.Autocorrections = {{"a;b", "c:d"}, {"teh", "the"}};
    s.QuickTexts = {"Dear Sir;", "Yours"};
    s.NotesWindowWidth = 9;
    s.NotesWindowHeight = 10;
    s.NotesFilter = "todo";
    s.TimeStampFormat = "{h}:{n}";
    s.PageCountExpression = "words / 250";
    s.WordsInfo = false;
    s.PagesInfo = false;
    s.ParagraphsInfo = true;
    s.LinesInfo = true;
    s.CharactersInfo = false;
    s.BaseCountName = {"one", "two", "three", "four"};
    s.AlarmTimer = 11;
    // Touch is called again for the same file and gives the same path each time.
    s.EditingFilename = Touch("Story.txt");
    s.IgnoreWordsInCapitals = false;
    s.DailyGoal = 750;
    s.DailyGoalUnits = guMinutes;
    s.GoalInfo = false;
    s.RecentFiles = {Touch("Story.txt"), Touch("Other.txt")};
    // A file entry holds a target count, its units, and four base counts with their units.
    s.StoreFileEntry(
        Touch("Story.txt"),
        {12, cuPages, {1, 2, 3, 4}, {cuLines, cuCharacters, cuNonSpaces, cuParagraphs}});
    s.Save();
    const QByteArray written = ReadBytes(Ini());

    TSettings back;
    // Byte equality with what Save wrote shows that a load followed by a rewrite is stable for
    // every field.
    back.Load(); // reads every key and writes it again
    EXPECT_EQ(ReadBytes(Ini()), written);
    EXPECT_EQ(back.MainFont, s.MainFont);
    EXPECT_EQ(back.WidthExact, 20.5);
    EXPECT_EQ(back.Autocorrections, s.Autocorrections);
    EXPECT_EQ(back.QuickTexts, s.QuickTexts);
    EXPECT_EQ(back.BaseCountName, s.BaseCountName);
    EXPECT_EQ(back.RecentFiles, s.RecentFiles);
    EXPECT_EQ(back.EditingFilename, Dir.Path("Story.txt"));
    EXPECT_EQ(back.FileSettings, s.FileSettings);
    EXPECT_FALSE(back.IgnoreWordsInCapitals);
    EXPECT_EQ(back.DailyGoal, 750);
    EXPECT_EQ(back.DailyGoalUnits, guMinutes);
    EXPECT_FALSE(back.GoalInfo);
    // Files in the program folder are stored relative to base folder 0.
    EXPECT_TRUE(written.contains("EditingFilename={0}Story.txt\r\n"));
}

TEST_F(SettingsTest, TheProgramsOwnSectionComesLastAndKeepsKeysItDoesNotKnow) {
    // Written by an older build (no section of ours) and by a newer one (a key
    // this build does not know), with a document's section after ours.
    WriteBytes(Ini(), "[Theme]\r\nExtraForegroundColor=0000FF\r\n\r\n"
                      "[Spelling]\r\nIgnoreWordsInCapitals=False\r\nLater=5\r\n\r\n"
                      "[Status]\r\nEditingFilename=\r\n\r\n");
    // Colours are stored with their bytes reversed: the file's 0000FF reads as 0xFF0000, and
    // 0x123456 is written as 563412.
    TSettings s;
    s.Load();
    EXPECT_FALSE(s.IgnoreWordsInCapitals);
    EXPECT_TRUE(s.SpellAsYouType);
    EXPECT_EQ(s.SpellUnderlineColor, 0xFF0000u); // the alerts colour of this file
    // Storing a file entry adds a [File1] section, which must come before the program's own
    // sections.
    s.StoreFileEntry(Touch("Story.txt"), {12, cuPages, {}, {}});
    s.SpellAsYouType = false;
    s.SpellUnderlineColor = 0x123456;
    s.Save();
    const QByteArray file = ReadBytes(Ini());
    // The missing known keys are appended after the unknown Later=5, which keeps its place.
    EXPECT_TRUE(file.contains("[Spelling]\r\nIgnoreWordsInCapitals=False\r\nLater=5\r\n"
                              "SpellAsYouType=False\r\nUnderlineColor=563412\r\n\r\n"))
        << file.right(200).toStdString();
    TSettings back;
    back.Load();
    EXPECT_FALSE(back.SpellAsYouType);
    EXPECT_EQ(back.SpellUnderlineColor, 0x123456u);
    EXPECT_LT(file.indexOf("[File1]"), file.indexOf("[Spelling]"));
    // The sections of our own follow in the order they came.
    const QByteArray defaults = DefaultConfigBytes();
    // After [Spelling], the program's other sections follow exactly as in the default file.
    EXPECT_TRUE(file.endsWith("UnderlineColor=563412\r\n\r\n" +
                              defaults.mid(defaults.indexOf("[Typewriter]"))))
        << file.right(200).toStdString();
}

TEST_F(SettingsTest, TheTypingLineReadsWithinItsRangeAndGarbageAsTheDefault) {
    struct TCase {
        const char* Section; // the [Typewriter] section's lines, or none
        int TypingLine;
        int Chosen;
    };
    // The cases show the rules. Text, overflow, exponents and negatives read the defaults, 0 for
    // TypingLine and 50 for the chosen line. 0 is kept for TypingLine. Positive values are pulled
    // into 10..90, so 3 gives 10 and 250 gives 90.
    for (const TCase& c : std::initializer_list<TCase>{
             {"", 0, 50}, // a file of an older build
             {"TypingLine=50\r\n", 50, 50},
             {"TypingLine=30\r\nTypingLineChosen=30\r\n", 30, 30},
             {"TypingLine=0\r\nTypingLineChosen=70\r\n", 0, 70},
             {"TypingLine=middle\r\nTypingLineChosen=\r\n", 0, 50},
             {"TypingLine=-20\r\nTypingLineChosen=-1\r\n", 0, 50},
             {"TypingLine=3\r\nTypingLineChosen=250\r\n", 10, 90},
             {"TypingLine=99999999999\r\nTypingLineChosen=1e3\r\n", 0, 50},
         }) {
        QByteArray file = "[Spelling]\r\nSpellAsYouType=False\r\n\r\n";
        // An empty case leaves the section out, as an older build would. The spelling line checks
        // that the rest of the file still reads.
        if (*c.Section)
            file += QByteArray("[Typewriter]\r\n") + c.Section + "\r\n";
        WriteBytes(Ini(), file);
        TSettings s;
        s.Load();
        EXPECT_EQ(s.TypingLine, c.TypingLine) << c.Section;
        EXPECT_EQ(s.TypingLineChosen, c.Chosen) << c.Section;
        EXPECT_FALSE(s.SpellAsYouType) << c.Section;
    }

    TSettings s;
    s.Load();
    s.TypingLine = 35;
    s.TypingLineChosen = 35;
    s.Save();
    // The section is written with exactly these two keys.
    EXPECT_EQ(SectionText("Typewriter"),
              "[Typewriter]\r\nTypingLine=35\r\nTypingLineChosen=35\r\n\r\n");
    TSettings back;
    back.Load();
    EXPECT_EQ(back.TypingLine, 35);
    EXPECT_EQ(back.TypingLineChosen, 35);
}

TEST_F(SettingsTest, TheDailyGoalReadsItsDefaultsFromNothingOrGarbage) {
    struct TCase {
        const char* Section; // the [History] section as found in the file
        int Goal;
        TGoalUnits Units;
        bool Shown;
    };
    // Garbage, negatives and numbers beyond an int give the defaults, while a number over
    // MaxDailyGoal is cut to it. Unknown units give words, and an empty GoalInfo gives true.
    const TCase cases[] = {
        {"", 0, guWords, true}, // written by a build without the daily goal
        {"[History]\r\nDailyGoal=1000\r\nDailyGoalUnits=Minutes\r\nGoalInfo=False\r\n", 1000,
         guMinutes, false},
        {"[History]\r\nDailyGoal=lots\r\nDailyGoalUnits=hours\r\nGoalInfo=\r\n", 0, guWords, true},
        {"[History]\r\nDailyGoal=-20\r\n", 0, guWords, true},
        {"[History]\r\nDailyGoal=99999999999\r\n", 0, guWords, true}, // beyond any int
        {"[History]\r\nDailyGoal=5000000\r\n", TSettings::MaxDailyGoal, guWords, true},
    };
    for (const TCase& c : cases) {
        WriteBytes(Ini(), QByteArray("[Theme]\r\nExtraForegroundColor=0000FF\r\n\r\n") + c.Section);
        TSettings s;
        s.Load();
        EXPECT_EQ(s.DailyGoal, c.Goal) << c.Section;
        EXPECT_EQ(s.DailyGoalUnits, c.Units) << c.Section;
        EXPECT_EQ(s.GoalInfo, c.Shown) << c.Section;
        // Written back as read, after [Spelling].
        const QByteArray file = ReadBytes(Ini());
        // [History] is written after [Spelling] even when the file never had one.
        EXPECT_LT(file.indexOf("[Spelling]"), file.indexOf("[History]"));
        EXPECT_TRUE(file.contains("DailyGoal=" + QByteArray::number(c.Goal) + "\r\n"));
    }
}

TEST_F(SettingsTest, FocusModeSettingsReadTheirDefaultsUnlessValid) {
    // True and true are both accepted, as are Sentence and line, but yes, Chapter and fuLine are
    // not. The dim percent reads the default 35 for -3, 4 and 150, while 5 and 95 are kept.
    const struct {
        const char* section; // the [Focus] section's lines, or none
        bool mode;
        TFocusUnit unit;
        int percent;
    } cases[] = {
        {nullptr, false, fuParagraph, 35},
        {"", false, fuParagraph, 35},
        {"FocusMode=True\r\nFocusUnit=Sentence\r\nFocusDimPercent=60\r\n", true, fuSentence, 60},
        {"FocusMode=true\r\nFocusUnit=line\r\nFocusDimPercent=95\r\n", true, fuLine, 95},
        {"FocusMode=yes\r\nFocusUnit=Chapter\r\nFocusDimPercent=lots\r\n", false, fuParagraph, 35},
        {"FocusUnit=fuLine\r\nFocusDimPercent=150\r\n", false, fuParagraph, 35},
        {"FocusDimPercent=-3\r\n", false, fuParagraph, 35},
        {"FocusDimPercent=4\r\n", false, fuParagraph, 35},
        {"FocusDimPercent=5\r\n", false, fuParagraph, 5},
    };
    for (const auto& c : cases) {
        // A null section leaves [Focus] out; an empty one writes the header with no keys.
        SCOPED_TRACE(c.section ? c.section : "(no section)");
        QByteArray file = "[Misc]\r\nOpenLastFile=False\r\n\r\n";
        if (c.section)
            file += QByteArray("[Focus]\r\n") + c.section + "\r\n";
        WriteBytes(Ini(), file);
        TSettings s;
        s.Load();
        EXPECT_EQ(s.FocusMode, c.mode);
        EXPECT_EQ(s.FocusUnit, c.unit);
        EXPECT_EQ(s.FocusDimPercent, c.percent);
        // Written back as read, after the program's spelling section.
        const QByteArray written = ReadBytes(Ini());
        EXPECT_LT(written.indexOf("[Spelling]"), written.indexOf("[Focus]"));
        // A second load from the rewritten file must give the same values.
        TSettings back;
        back.Load();
        EXPECT_EQ(back.FocusMode, c.mode);
        EXPECT_EQ(back.FocusUnit, c.unit);
        EXPECT_EQ(back.FocusDimPercent, c.percent);
    }
}

TEST_F(SettingsTest, FindChoicesLiveInASectionOfTheirOwnAfterSpelling) {
    // A file from before the section reads the defaults: all off.
    WriteBytes(Ini(), "[Spelling]\r\nIgnoreWordsInCapitals=False\r\n\r\n");
    TSettings s;
    s.Load();
    EXPECT_FALSE(s.FindRegularExpression);
    EXPECT_FALSE(s.FindWrapAround);
    EXPECT_FALSE(s.ReplaceWholeDocument);
    s.FindRegularExpression = true;
    s.FindWrapAround = true;
    s.Save();
    EXPECT_EQ(SectionText("Find"), "[Find]\r\nRegularExpression=True\r\nWrapAround=True\r\n"
                                   "WholeDocument=False\r\n\r\n");
    EXPECT_LT(ReadBytes(Ini()).indexOf("[Spelling]"), ReadBytes(Ini()).indexOf("[Find]"));
    TSettings back;
    back.Load();
    EXPECT_TRUE(back.FindRegularExpression);
    EXPECT_TRUE(back.FindWrapAround);
    EXPECT_FALSE(back.ReplaceWholeDocument);

    // Written by hand at the top of the file, it still reads, and moves last.
    WriteBytes(Ini(), "[Find]\r\nWholeDocument=true\r\n\r\n[Misc]\r\nOpenLastFile=False\r\n");
    TSettings moved;
    moved.Load();
    EXPECT_TRUE(moved.ReplaceWholeDocument);
    EXPECT_FALSE(moved.FindWrapAround);
    EXPECT_TRUE(ReadBytes(Ini()).endsWith("[Find]\r\nWholeDocument=True\r\n"
                                          "RegularExpression=False\r\nWrapAround=False\r\n\r\n"));
}

TEST_F(SettingsTest, UnknownKeysAndLooseLinesSurviveCommentsDoNot) {
    // The file holds a comment line, an unknown key, a line with no =, and a known key written in
    // lower case with spaces around = and after the value.
    WriteBytes(Ini(), "[Misc]\r\n"
                      "; remember this\r\n"
                      "Foo=1\r\n"
                      "a loose line\r\n"
                      "language = deutsch \r\n"
                      "\r\n"
                      "[Plugin]\r\n"
                      "X=y\r\n");
    TSettings settings;
    settings.Load();
    EXPECT_EQ(settings.Language, "deutsch");
    const QByteArray file = ReadBytes(Ini());
    // The known key takes its own spelling and loses the spaces but keeps its place; the missing
    // Misc keys are appended after it.
    EXPECT_TRUE(file.startsWith("[Misc]\r\nFoo=1\r\na loose line\r\nLanguage=deutsch\r\n"
                                "InfoVisible=True\r\n"));
    // The unknown section stays where it was, and [Theme] follows it.
    EXPECT_TRUE(file.contains("\r\n\r\n[Plugin]\r\nX=y\r\n\r\n[Theme]\r\n"));
    EXPECT_FALSE(file.contains("remember"));
}

TEST_F(SettingsTest, MalformedValuesReadAsTheirRulesSay) {
    // Lines end with a bare LF and no blank line separates the sections. Both forms read, and the
    // rewrite uses CRLF.
    WriteBytes(Ini(), "[Theme]\n"
                      "MainBackgroundColor=#FF0000\n"
                      "InfoBackgroundColor=\n"
                      "MainFont=\n"
                      "InfoFont=Tahoma:x\n"
                      "[Layout]\n"
                      "WidthStyle=Sideways\n"
                      "WidthExact=85,5\n"
                      "WidthMargin=8.55e1\n"
                      "LineSpacing=12abc\n"
                      "SpaceAfter=$1F\n"
                      "Units=\n"
                      "[Defaults]\n"
                      "Encoding=utf-8\n"
                      "[Misc]\n"
                      "InfoVisible=1\n"
                      "InfoPosition=Left\n"
                      "SoundsVolume=0x1F\n"
                      "AutocorrectEntries=\n"
                      "QuickTexts=a\\;b;c\n"
                      "[Statistics]\n"
                      "WordsInfo=TRUE\n"
                      "[RecentFiles]\n"
                      "File1={9}nowhere.txt\n"
                      "[Status]\n"
                      "EditingFilename={7}a.txt\n");
    TSettings s;
    s.Load();
    // A colour with # reads as 0, an empty one as 0x101010. An empty font gives Verdana 12, and a
    // bad size gives size 12. An unknown width style or position and empty units give the values
    // shown. WidthExact refuses a decimal comma and reads 900, while WidthMargin accepts an
    // exponent.
    EXPECT_EQ(s.MainBackgroundColor, 0u);
    EXPECT_EQ(s.InfoBackgroundColor, 0x101010u);
    EXPECT_EQ(s.MainFont, (TFontValue{"Verdana", 12, 0, 0}));
    EXPECT_EQ(s.InfoFont, (TFontValue{"Tahoma", 12, 0, 0}));
    EXPECT_EQ(s.WidthStyle, wsExact);
    EXPECT_EQ(s.WidthExact, 900);
    EXPECT_EQ(s.WidthMargin, 85.5);
    EXPECT_EQ(s.LineSpacing, 110);
    // Both $1F and 0x1F read as hexadecimal 31.
    EXPECT_EQ(s.SpaceAfter, 31);
    EXPECT_EQ(s.Units, luPixels);
    EXPECT_EQ(s.Encoding, teUTF8);
    // Only a word for true counts: 1 reads as false, while TRUE reads as true.
    EXPECT_FALSE(s.InfoVisible);
    EXPECT_EQ(s.InfoPosition, alBottom);
    EXPECT_EQ(s.SoundsVolume, 31);
    EXPECT_TRUE(s.Autocorrections.isEmpty());
    EXPECT_EQ(s.QuickTexts, QStringList({"a;b", "c"}));
    EXPECT_TRUE(s.WordsInfo);
    // {9}nowhere.txt names no existing file and is dropped.
    EXPECT_TRUE(s.RecentFiles.isEmpty());
    // The editing file is kept as written, with its {7} prefix, whereas the recent file above was
    // dropped.
    EXPECT_EQ(s.EditingFilename, "{7}a.txt");
    // Written back in their proper forms.
    EXPECT_EQ(SectionText("Defaults"), "[Defaults]\r\nEncoding=UTF8\r\nLineEndings=Unix\r\n\r\n");
    EXPECT_TRUE(ReadBytes(Ini()).contains("\r\nInfoPosition=Bottom\r\n"));
}

TEST_F(SettingsTest, NumbersOutOfRangeAreKeptWithinTheDialogsRange) {
    // Each value alone in the file, so that one field's rule cannot hide another's.
    const struct {
        const char* section;
        const char* key;
        const char* written;
        double expected;
        std::function<double(const TSettings&)> read;
    } cases[] = {
        // 35792 minutes overflow as milliseconds.
        {"AutoSave", "AutoAfterTime", "35792", 10000, [](auto& s) { return s.AutoAfterTime; }},
        {"AutoSave", "AutoAfterTime", "2147483647", 10000, [](auto& s) { return s.AutoAfterTime; }},
        {"AutoSave", "AutoAfterTime", "0", 1, [](auto& s) { return s.AutoAfterTime; }},
        {"AutoSave", "AutoAfterTime", "-5", 1, [](auto& s) { return s.AutoAfterTime; }},
        {"AutoSave", "AutoAfterTime", "10000", 10000, [](auto& s) { return s.AutoAfterTime; }},
        {"AutoSave", "AutoAfterParagraphs", "-1", 1, [](auto& s) { return s.AutoAfterParagraphs; }},
        {"AutoSave", "AutoAfterParagraphs", "99999", 10000,
         [](auto& s) { return s.AutoAfterParagraphs; }},
        // Under half a line, lines are drawn over each other.
        {"Layout", "LineSpacing", "-110", 50, [](auto& s) { return s.LineSpacing; }},
        {"Layout", "LineSpacing", "0", 50, [](auto& s) { return s.LineSpacing; }},
        {"Layout", "LineSpacing", "49", 50, [](auto& s) { return s.LineSpacing; }},
        {"Layout", "LineSpacing", "50", 50, [](auto& s) { return s.LineSpacing; }},
        {"Layout", "LineSpacing", "2147483647", 10000, [](auto& s) { return s.LineSpacing; }},
        {"Layout", "SpaceAfter", "-75", 0, [](auto& s) { return s.SpaceAfter; }},
        {"Layout", "SpaceAfter", "10001", 10000, [](auto& s) { return s.SpaceAfter; }},
        {"Layout", "FirstIndent", "-2147483648", 0, [](auto& s) { return s.FirstIndent; }},
        {"Layout", "FirstIndent", "10000", 10000, [](auto& s) { return s.FirstIndent; }},
        {"Layout", "TopMargin", "-1", 0, [](auto& s) { return s.TopMargin; }},
        {"Layout", "BottomMargin", "2147483647", 10000, [](auto& s) { return s.BottomMargin; }},
        {"Layout", "BottomMargin", "0", 0, [](auto& s) { return s.BottomMargin; }},
        {"Misc", "SoundsVolume", "0", 1, [](auto& s) { return s.SoundsVolume; }},
        {"Misc", "SoundsVolume", "5000", 1000, [](auto& s) { return s.SoundsVolume; }},
        // Widths whose pixels would not fit an integer.
        {"Layout", "WidthExact", "1e300", 10000, [](auto& s) { return s.WidthExact; }},
        // A column of no width shows no text: the default width.
        {"Layout", "WidthExact", "-900", 900, [](auto& s) { return s.WidthExact; }},
        {"Layout", "WidthExact", "-100", 900, [](auto& s) { return s.WidthExact; }},
        {"Layout", "WidthExact", "0", 900, [](auto& s) { return s.WidthExact; }},
        {"Layout", "WidthExact", "0.5", 0.5, [](auto& s) { return s.WidthExact; }},
        {"Layout", "WidthMargin", "-1e20", 0, [](auto& s) { return s.WidthMargin; }},
        {"Layout", "WidthMargin", "9999.5", 9999.5, [](auto& s) { return s.WidthMargin; }},
    };
    // AutoAfterTime is held within 1..10000 minutes. 35792 minutes × 60000 is 2,147,520,000 ms,
    // past the int limit of 2,147,483,647, while 10000 minutes is 600,000,000 ms. Line spacing
    // keeps 50..10000, the volume 1..1000 and the other layout numbers 0..10000. A width of 0 or
    // less reads the default 900.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.written);
        // Each file holds only the one key, so every other field reads its default.
        WriteBytes(Ini(), QByteArray("[") + c.section + "]\r\n" + c.key + "=" + c.written + "\r\n");
        TSettings s;
        s.Load();
        EXPECT_EQ(c.read(s), c.expected);
        // Written back as read.
        EXPECT_TRUE(ReadBytes(Ini()).contains(QByteArray("\r\n") + c.key + "=" +
                                              QByteArray::number(c.expected, 'g', 15) + "\r\n"));
    }
}

TEST_F(SettingsTest, FontSizesAreKeptReadable) {
    // 0 and below blank the editor; 5000 blanks it too, and 20000 costs the
    // layout a gigabyte.
    const struct {
        const char* written;
        int expected;
    } cases[] = {{"-5", 12},   {"0", 12},    {"1", 4},      {"3", 4},       {"4", 4},
                 {"400", 400}, {"401", 400}, {"5000", 400}, {"20000", 400}, {"2147483647", 400}};
    // Sizes of 0 or below read the default 12, 1 to 3 are raised to 4, and anything over 400 is
    // cut to 400. The font text is name:size:[styles]:colour, with [b] meaning bold and the
    // colour's bytes reversed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        WriteBytes(Ini(), QByteArray("[Theme]\r\nMainFont=Courier New:") + c.written +
                              ":[b]:D0A000\r\nInfoFont=Verdana:" + c.written + ":[]:404040\r\n");
        TSettings s;
        s.Load();
        EXPECT_EQ(s.MainFont, (TFontValue{"Courier New", c.expected, fsBold, 0x00A0D0}));
        EXPECT_EQ(s.InfoFont, (TFontValue{"Verdana", c.expected, 0, 0x404040}));
        EXPECT_TRUE(ReadBytes(Ini()).contains(
            "\r\nMainFont=Courier New:" + QByteArray::number(c.expected) + ":[b]:D0A000\r\n"));
    }
}

TEST_F(SettingsTest, ListEncodings) {
    using Entries = QList<TAutocorrectionEntry>;
    // Autocorrections are from:to pairs split at ';', and a backslash escapes ';' and ':'. The
    // first unescaped ':' splits a pair, an item without ':' is dropped, empty items are skipped
    // and outer spaces are trimmed.
    struct Case {
        const char* text;
        Entries entries;
    } autocorrections[] = {
        {"", {}},
        {"abc", {}},
        {":x", {{"", "x"}}},
        {"a\\;b:c\\:d", {{"a;b", "c:d"}}},
        {"a:b:c", {{"a", "b:c"}}},
        {" a:b;;c:d; ", {{"a", "b"}, {"c", "d"}}},
        {"x;y:z", {{"y", "z"}}},
    };
    for (const Case& c : autocorrections) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeAutocorrections(c.text), c.entries);
        // Encoding then decoding must give the entries back, even for a pair with an empty
        // from-text.
        EXPECT_EQ(DecodeAutocorrections(EncodeAutocorrections(c.entries)), c.entries);
    }
    EXPECT_EQ(EncodeAutocorrections({{"a;b", "c:d"}, {"x", ""}}), "a\\;b:c\\:d;x:");

    // Quick texts split at each unescaped ';', so a trailing ';' adds an empty text. Each case
    // must also encode back to exactly the same text.
    struct QuickCase {
        const char* text;
        QStringList texts;
    } quickTexts[] = {
        {"", {}},        {"a\\;b;c", {"a;b", "c"}},  {"a;", {"a", ""}},
        {";", {"", ""}}, {"Dear Sir", {"Dear Sir"}}, {"a\\;", {"a;"}},
    };
    for (const QuickCase& c : quickTexts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeQuickTexts(c.text), c.texts);
        EXPECT_EQ(EncodeQuickTexts(c.texts), c.text);
    }
    EXPECT_EQ(EncodeQuickTexts({""}), ""); // one empty text reads back as none
}

TEST_F(SettingsTest, RecentFilesReadToTheFirstGapAndDropMissingFiles) {
    // Reading stops at the first empty key, so File3, after the gap, is not read.
    const QString a = Touch("A.txt"), b = Touch("B.txt");
    WriteBytes(Ini(), "[RecentFiles]\nFile1={0}A.txt\nFile2=\nFile3={0}B.txt\n");
    TSettings gap;
    gap.Load();
    EXPECT_EQ(gap.RecentFiles, QStringList({a}));

    // A missing file is dropped but reading goes on, and B's absolute path is read too.
    WriteBytes(Ini(), "[RecentFiles]\nFile1={0}gone.txt\nFile2={0}A.txt\nFile3=" + b.toUtf8() +
                          "\nFile4={0}gone2.txt\n");
    TSettings s;
    s.Load();
    EXPECT_EQ(s.RecentFiles, QStringList({a, b}));
    // Keys past the list are left as they were.
    EXPECT_EQ(SectionText("RecentFiles"),
              "[RecentFiles]\r\nFile1={0}A.txt\r\nFile2={0}B.txt\r\nFile3=" + b.toUtf8() +
                  "\r\nFile4={0}gone2.txt\r\n\r\n");
}

TEST_F(SettingsTest, RecentFilesReadNoMoreThanTheListHolds) {
    // 30,000 positions naming 25 files in turn: only the list's first twenty
    // positions are read, in their order; the later ones do not reorder them.
    QStringList files;
    // Twenty-five files, so position n names f((n-1)%25+1), and each file recurs 1200 times over
    // the 30000 positions.
    for (int i = 1; i <= 25; ++i)
        files << Touch(QStringLiteral("f%1.txt").arg(i));
    QByteArray ini = "[RecentFiles]\r\n";
    for (int n = 1; n <= 30000; ++n)
        ini += "File" + QByteArray::number(n) + "={0}f" + QByteArray::number((n - 1) % 25 + 1) +
               ".txt\r\n";
    WriteBytes(Ini(), ini);
    TSettings s;
    s.Load();
    // Positions 1 to 20 name f1 to f20, so the list is those twenty in that order.
    EXPECT_EQ(s.RecentFiles, files.mid(0, TSettings::MaxRecentFiles));
}

TEST_F(SettingsTest, AddingRecentFilesKeepsTwentyMostRecentFirst) {
    TSettings s;
    s.Load();
    s.AddRecentFile("/docs/a.txt");
    s.AddRecentFile("/docs/A.txt", true); // another name: letter case counts
    EXPECT_EQ(s.RecentFiles, QStringList({"/docs/a.txt", "/docs/A.txt"}));

    // Twenty-one more at the front make 23 entries: f21 down to f1, then the earlier two. Capped
    // at 20, the list keeps f21 down to f2.
    for (int i = 1; i <= 21; ++i)
        s.AddRecentFile(QStringLiteral("/docs/f%1.txt").arg(i));
    ASSERT_EQ(s.RecentFiles.size(), TSettings::MaxRecentFiles);
    EXPECT_EQ(s.RecentFiles.first(), "/docs/f21.txt");
    EXPECT_EQ(s.RecentFiles.last(), "/docs/f2.txt");

    // An entry already in the list moves to the front instead of being added twice, so the size
    // stays 20 and f2 stays last.
    s.AddRecentFile("/docs/f10.txt");
    EXPECT_EQ(s.RecentFiles.size(), 20);
    EXPECT_EQ(s.RecentFiles.first(), "/docs/f10.txt");
    EXPECT_EQ(s.RecentFiles.count("/docs/f10.txt"), 1);
    EXPECT_EQ(s.RecentFiles.last(), "/docs/f2.txt");

    // Paths outside the program folder are stored relative to the last base folder. AddRecentFile
    // has already written the file.
    const int root = BaseFolders().size() - 1;
    const QByteArray file = ReadBytes(Ini());
    EXPECT_TRUE(file.contains(QStringLiteral("[Status]\r\nEditingFilename=\r\n\r\n[RecentFiles]\r\n"
                                             "File1={%1}docs/f10.txt\r\n")
                                  .arg(root)
                                  .toUtf8()));
    EXPECT_TRUE(file.contains(QStringLiteral("File20={%1}docs/f2.txt\r\n\r\n").arg(root).toUtf8()));
}

// Names that are not one line of UTF-8 are stored so that the next start
// finds the very files: in the recent files, as the document being edited
// and as a document's own section.
TEST_F(SettingsTest, NamesThatAreNotPlainTextSurviveSaveAndLoad) {
    // A name made of the folder's encoded path plus bytes that are not valid UTF-8.
    const QString latin1 = DecodeFileName(EncodeFileName(Dir.Path(QString())) + "caf\xe9.txt");
    const QString newline = Dir.Path("two\nlines.txt");
    const QString plain = Touch("plain.txt");
    for (const QString& name : {latin1, newline}) {
        QString error;
        // The files must exist, because names of missing files are dropped on load.
        ASSERT_TRUE(WriteFileAtomically(name, "x", &error)) << error.toStdString();
    }
    {
        TSettings s;
        s.RecentFiles = {latin1, newline, plain};
        s.EditingFilename = latin1;
        s.StoreFileEntry(newline, {42, cuPages, {}, {}});
        s.Save();
    }
    const QByteArray written = ReadBytes(Ini());
    EXPECT_TRUE(written.contains("File3={0}plain.txt\r\n"));
    // No raw byte of the non-UTF-8 name reaches the file.
    EXPECT_FALSE(written.contains("\xe9"));

    TSettings back;
    back.Load();
    EXPECT_EQ(back.RecentFiles, QStringList({latin1, newline, plain}));
    EXPECT_EQ(back.EditingFilename, latin1);
    // The per-document section is found under the name with a newline and gives its target count.
    back.SelectFileEntry(newline);
    EXPECT_EQ(back.TargetCount, 42);
}

TEST_F(SettingsTest, PerDocumentSections) {
    const QString doc = Touch("doc.txt"), other = Touch("other.txt");
    // Four sections name doc twice, a missing file, and other with an unknown units name.
    WriteBytes(Ini(), "[File1]\n"
                      "Filename={0}doc.txt\n"
                      "BaseCount2=5\n"
                      "BaseCountUnits2=Pages\n"
                      "TargetCount=100\n"
                      "[File2]\n"
                      "Filename={0}gone.txt\n"
                      "TargetCount=3\n"
                      "[File3]\n"
                      "Filename={0}other.txt\n"
                      "TargetCount=7\n"
                      "TargetCountUnits=Sideways\n"
                      "[File4]\n"
                      "Filename={0}doc.txt\n"
                      "BaseCount4=-2\n"
                      "BaseCountUnits4=nonspaces\n"
                      "TargetCount=200\n"
                      "TargetCountUnits=Lines\n"
                      "[Misc]\n"
                      "Language=english\n");
    TSettings s;
    s.Load();
    // gone.txt is dropped, and the two doc sections become one. The later section wins in both
    // values and position, so other comes first.
    ASSERT_EQ(s.FileSettings.size(), 2);
    EXPECT_EQ(s.FileSettings[0].first, "{0}other.txt");
    EXPECT_EQ(s.FileSettings[0].second.TargetCount, 7);
    // Sideways reads as words.
    EXPECT_EQ(s.FileSettings[0].second.TargetCountUnits, cuWords);
    EXPECT_EQ(s.FileSettings[1].first, "{0}doc.txt"); // the later section wins
    EXPECT_EQ(s.FileSettings[1].second,
              (TFileSettingsEntry{
                  200, cuLines, {0, 0, 0, -2}, {cuWords, cuWords, cuWords, cuNonSpaces}}));
    // Rewritten as File2 with all four base counts, the absent ones as 0 Words; nonspaces is read
    // and written as NonSpaces.
    EXPECT_EQ(SectionText("File2"), "[File2]\r\n"
                                    "Filename={0}doc.txt\r\n"
                                    "BaseCount1=0\r\nBaseCountUnits1=Words\r\n"
                                    "BaseCount2=0\r\nBaseCountUnits2=Words\r\n"
                                    "BaseCount3=0\r\nBaseCountUnits3=Words\r\n"
                                    "BaseCount4=-2\r\nBaseCountUnits4=NonSpaces\r\n"
                                    "TargetCount=200\r\nTargetCountUnits=Lines\r\n\r\n");
    // Only two sections remain, so File3 is gone from the file.
    EXPECT_TRUE(SectionText("File3").isEmpty());
    // The last of the specified sections; only the program's own follow.
    EXPECT_TRUE(ReadBytes(Ini()).endsWith(
        "TargetCountUnits=Lines\r\n\r\n[Spelling]\r\nIgnoreWordsInCapitals=True\r\n"
        "SpellAsYouType=True\r\nUnderlineColor=78B900\r\n\r\n"
        "[Typewriter]\r\nTypingLine=0\r\nTypingLineChosen=50\r\n\r\n"
        "[History]\r\nDailyGoal=0\r\nDailyGoalUnits=Words\r\nGoalInfo=True\r\n\r\n"
        "[Focus]\r\nFocusMode=False\r\nFocusUnit=Paragraph\r\nFocusDimPercent=35\r\n\r\n"
        "[Find]\r\nRegularExpression=False\r\nWrapAround=False\r\nWholeDocument=False\r\n\r\n"));

    s.SelectFileEntry(doc);
    EXPECT_EQ(s.TargetCount, 200);
    EXPECT_EQ(s.BaseCountUnits[3], cuNonSpaces);
    // Names match case-sensitively. Doc.txt finds no entry, and selecting it resets every count to
    // 0 and every unit to words.
    s.SelectFileEntry(Dir.Path("Doc.txt")); // not remembered
    EXPECT_EQ(s.TargetCount, 0);
    EXPECT_EQ(s.BaseCount[3], 0);
    EXPECT_EQ(s.BaseCountUnits[3], cuWords);

    // Storing an existing entry moves it to the end, so the list becomes doc, other, then the new
    // x.
    s.StoreFileEntry(other, {9, cuPages, {}, {}});
    s.StoreFileEntry("/elsewhere/x.txt", {1, cuLines, {}, {}});
    ASSERT_EQ(s.FileSettings.size(), 3);
    EXPECT_EQ(s.FileSettings[1].first, "{0}other.txt");
    EXPECT_EQ(s.FileSettings[1].second.TargetCount, 9);
    // A path outside the test folder is stored relative to the last base folder.
    EXPECT_EQ(s.FileSettings[2].first,
              QStringLiteral("{%1}elsewhere/x.txt").arg(BaseFolders().size() - 1));
}

TEST_F(SettingsTest, UnwritableFileFailsAndKeepsModelAndOldFile) {
    // Neither the program folder nor the user's folder can be written: the
    // folder of the file would lie inside a regular file.
    WriteBytes(Dir.Path("plain"), "x");
    // XDG_CONFIG_HOME points below a regular file, and the program path's folder does not exist,
    // so neither place can hold the file.
    TEnvOverride xdg("XDG_CONFIG_HOME", Dir.Path("plain/cfg").toUtf8());
    InitConfigStore(Dir.Path("missing/dral"));
    const QString ini = ConfigFilePath();
    // The path chosen lies under the user's config folder, inside the plain file.
    EXPECT_TRUE(ini.startsWith(Dir.Path("plain/")));
    TSettings s;
    try {
        // Load keeps the defaults it read, then throws with a message naming the file.
        s.Load();
        ADD_FAILURE() << "no error";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(ini)) << e.what();
    }
    EXPECT_EQ(s.LineSpacing, 110); // what was read is kept
    s.LineSpacing = 150;
    // AddRecentFile changes the list and then throws when saving; the model keeps both changes.
    EXPECT_THROW(s.AddRecentFile("/docs/a.txt"), EDralError);
    EXPECT_EQ(s.LineSpacing, 150);
    EXPECT_EQ(s.RecentFiles, QStringList({"/docs/a.txt"}));

    // The disk fills while the file is written: the old one stays whole.
    InitConfigStore(Dir.Path("dral"));
    TSettings full;
    full.Load();
    const QByteArray old = ReadBytes(Ini());
    full.NotesFilter = QString(8000, u'n');
    {
        // The 8000-character filter alone passes the 1024 given to TFileSizeLimit, so the save
        // fails while writing.
        TFileSizeLimit limit(1024);
        EXPECT_THROW(full.Save(), EDralError);
    }
    // The failed save leaves the earlier file's bytes, and the model keeps its new value.
    EXPECT_EQ(ReadBytes(Ini()), old);
    EXPECT_EQ(full.NotesFilter.size(), 8000);
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndIsNotReplaced) {
    // A folder in the file's place cannot be read.
    QDir(Dir.Folder()).mkdir("dral.ini");
    TSettings s;
    try {
        s.Load();
        ADD_FAILURE() << "no error";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(Ini())) << e.what();
    }
    // The folder is left as it was, not replaced by a default file.
    EXPECT_TRUE(QFileInfo(Ini()).isDir());
    EXPECT_EQ(s.MainFont, (TFontValue{"Courier New", 12, 0, 0x00A0D0}));
    EXPECT_EQ(s.LineSpacing, 110);
    EXPECT_EQ(s.Autocorrections.size(), 5);
}

TEST_F(SettingsTest, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
    // A pipe would wait for a writer before any window, /dev/zero would be read
    // until memory runs out, and a huge file costs the start its time.
    const auto fifo = [this] {
        // mkfifo, from sys/stat.h, takes the path in the file system's encoding.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Ini()).constData(), 0600), 0);
    };
    const auto zero = [this] { ASSERT_TRUE(QFile::link("/dev/zero", Ini())); };
    const auto large = [this] {
        QByteArray bytes = "[Layout]\r\nLineSpacing=150\r\n";
        // MaxConfigBytes of ';' after the two header lines, so the file is just over the limit.
        bytes += QByteArray(TSuperIniFile::MaxConfigBytes, ';');
        WriteBytes(Ini(), bytes);
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a pipe", fifo}, {"a link to /dev/zero", zero}, {"a file over 1 MB", large}};
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(Ini());
        make();
        const QFileInfo before(Ini());
        // The entry's kind is recorded so the test can check that even a later save does not
        // replace it.
        const QByteArray kind = before.isSymLink() ? "link" : before.isFile() ? "file" : "other";
        TSettings s;
        try {
            s.Load();
            ADD_FAILURE() << "no error";
        } catch (const EDralError& e) {
            EXPECT_TRUE(e.Message().contains(Ini())) << e.what();
        }
        // Every default, and the file as it was, also after a later save.
        EXPECT_EQ(s.LineSpacing, 110);
        EXPECT_EQ(s.MainFont, (TFontValue{"Courier New", 12, 0, 0x00A0D0}));
        // Saving after a refused load throws too; the entry keeps its kind and, for a file, its
        // size.
        EXPECT_THROW(s.Save(), EDralError);
        const QFileInfo after(Ini());
        EXPECT_EQ(after.isSymLink() ? "link" : after.isFile() ? "file" : "other", kind);
        if (kind == "file") {
            EXPECT_EQ(after.size(), before.size());
        }
    }

    // Exactly 1 MB is read.
    QByteArray bytes = "[Layout]\r\nLineSpacing=150\r\n";
    // Padded to exactly MaxConfigBytes, the largest size that is read.
    bytes += QByteArray(TSuperIniFile::MaxConfigBytes - bytes.size(), ';');
    QFile::remove(Ini());
    WriteBytes(Ini(), bytes);
    TSettings s;
    s.Load();
    EXPECT_EQ(s.LineSpacing, 150);
}

// Where the writer left each recent document: in a section of the program's
// own after the spelling, for documents of the recent list only.
TEST_F(SettingsTest, PlacesOfRecentDocumentsSurviveSaveAndLoad) {
    const QString a = Touch("A.txt"), b = Touch("B.txt"), c = Touch("C.txt");
    TSettings s;
    s.Load();
    s.RecentFiles = {b, a};
    // A place holds caret, top, file size and file time, the same order used in the DocumentPlace
    // test below.
    s.StorePlace(a, {120, 80, 5000, 1765950000123456789});
    s.StorePlace(c, {1, 1, 10, 20}); // not a recent document
    s.StorePlace(b, {7, 0, 9, 10});
    // Storing again for A replaces its earlier place.
    s.StorePlace(a, {130, 90, 5001, 1765950000123456790}); // taken again
    s.Save();
    const QByteArray file = ReadBytes(Ini());
    // The start of the file, the specified part, stays as it was.
    EXPECT_TRUE(file.startsWith(SpecifiedDefaultConfigBytes().left(200)));
    // Places are numbered in the recent list's order, B then A. C, not in the list, is left out.
    EXPECT_TRUE(file.contains("[Places]\r\nFile1={0}B.txt\r\nCaret1=7\r\nTop1=0\r\nSize1=9\r\n"
                              "Time1=10\r\nFile2={0}A.txt\r\nCaret2=130\r\nTop2=90\r\n"
                              "Size2=5001\r\nTime2=1765950000123456790\r\n\r\n"))
        << file.right(300).toStdString();
    EXPECT_LT(file.indexOf("[Spelling]"), file.indexOf("[Places]"));

    TSettings back;
    back.Load();
    ASSERT_NE(back.FindPlace(a), nullptr);
    EXPECT_EQ(*back.FindPlace(a), (TDocumentPlace{130, 90, 5001, 1765950000123456790}));
    ASSERT_NE(back.FindPlace(b), nullptr);
    EXPECT_EQ(*back.FindPlace(b), (TDocumentPlace{7, 0, 9, 10}));
    EXPECT_EQ(back.FindPlace(c), nullptr);

    // A document that leaves the list takes its place along; with none left
    // the section goes.
    back.RecentFiles = {b};
    back.Save();
    EXPECT_FALSE(ReadBytes(Ini()).contains("A.txt\r\nCaret"));
    back.RecentFiles.clear();
    back.Save();
    EXPECT_FALSE(ReadBytes(Ini()).contains("[Places]"));
}

TEST_F(SettingsTest, PlacesWithNumbersThatCannotBeOneAreForgotten) {
    const QString a = Touch("A.txt");
    struct Case {
        const char* Lines;
        bool Kept;
    };
    // Each case but the first has one defect: a negative or non-numeric caret, a top beyond an
    // int, a negative size, no time, or a size with trailing text.
    const Case cases[] = {
        {"Caret1=5\nTop1=3\nSize1=40\nTime1=77\n", true},
        {"Caret1=-5\nTop1=3\nSize1=40\nTime1=77\n", false},
        {"Caret1=abc\nTop1=3\nSize1=40\nTime1=77\n", false},
        {"Caret1=5\nTop1=99999999999\nSize1=40\nTime1=77\n", false},
        {"Caret1=5\nTop1=3\nSize1=-1\nTime1=77\n", false},
        {"Caret1=5\nTop1=3\nSize1=40\n", false},
        {"Caret1=5\nTop1=3\nSize1=40x\nTime1=77\n", false},
    };
    for (const Case& c : cases) {
        WriteBytes(Ini(), QByteArray("[RecentFiles]\nFile1={0}A.txt\n[Places]\nFile1={0}A.txt\n") +
                              c.Lines);
        TSettings s;
        s.Load();
        EXPECT_EQ(s.FindPlace(a) != nullptr, c.Kept) << c.Lines;
        EXPECT_EQ(s.RecentFiles, QStringList({a})) << c.Lines; // nothing else changes
    }
    // A bad entry does not hide the good ones after it; a removed file's
    // place goes with its recent entry.
    const QString b = Touch("B.txt");
    // gone.txt's place goes with its dropped recent entry, A's entry is bad, and B's, after them,
    // still reads.
    WriteBytes(Ini(), "[RecentFiles]\nFile1={0}A.txt\nFile2={0}B.txt\nFile3={0}gone.txt\n"
                      "[Places]\nFile1={0}gone.txt\nCaret1=1\nTop1=1\nSize1=1\nTime1=1\n"
                      "File2={0}A.txt\nCaret2=x\nFile3={0}B.txt\nCaret3=2\nTop3=0\nSize3=3\n"
                      "Time3=4\n");
    TSettings s;
    s.Load();
    EXPECT_EQ(s.FindPlace(a), nullptr);
    ASSERT_NE(s.FindPlace(b), nullptr);
    EXPECT_EQ(*s.FindPlace(b), (TDocumentPlace{2, 0, 3, 4}));
    EXPECT_EQ(s.Places.size(), 1);
}

TEST(DocumentPlace, FitsOnlyTheFileAsItWasAndItsText) {
    // Fits(size, time, text length) requires size and time to equal the stored ones, and caret and
    // top to lie within 0..text length.
    const TDocumentPlace place{50, 40, 1000, 123};
    EXPECT_TRUE(place.Fits(1000, 123, 50));
    EXPECT_TRUE(place.Fits(1000, 123, 900));
    EXPECT_FALSE(place.Fits(1001, 123, 900));                              // another size
    EXPECT_FALSE(place.Fits(1000, 124, 900));                              // another time
    EXPECT_FALSE(place.Fits(1000, 123, 49));                               // the caret past the end
    EXPECT_FALSE((TDocumentPlace{10, 60, 1000, 123}).Fits(1000, 123, 50)); // the top past it
    EXPECT_FALSE((TDocumentPlace{-1, 0, 1000, 123}).Fits(1000, 123, 50));
    EXPECT_FALSE((TDocumentPlace{0, -1, 1000, 123}).Fits(1000, 123, 50));
    EXPECT_FALSE((TDocumentPlace{0, 0, -1, 123}).Fits(-1, 123, 50)); // never taken
}
