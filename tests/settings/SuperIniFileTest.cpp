/*
 * Tests the settings store: turning paths into portable "{n}" tokens against the program's folder
 * and its ancestors, choosing where the configuration file lives, parsing and rewriting INI text,
 * and reading and writing typed values. Most cases build a TSuperIniFile, then check what a Read
 * call returns or what bytes Flush leaves on disk. Tests that call InitConfigStore set the state
 * that ConfigFilePath, BaseFolders and the path methods read, and they finish with
 * DoneConfigStore. The tests that touch disk work inside a TProgramFolder, and the one test that
 * changes environment variables does it through TEnvOverride.
 */
#include "settings/SuperIniFile.h"
#include "base/Errors.h"
#include "settings/Settings.h"

#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

#include "SettingsTestSupport.h"

namespace {

// A store with one key holding value in section "S"; nullopt leaves the key out.
TSuperIniFile StoreWith(const std::optional<QString>& value) {
    // The store is built from an empty path, and nothing here flushes it, so it lives only in
    // memory.
    TSuperIniFile ini{QString()};
    ini.Section = QStringLiteral("S");
    // "Other" keeps section S holding a key even when K is left out, so a missing key is read from
    // a section that exists. Reads below ask for "k" while this writes "K", so every case also
    // relies on keys matching without regard to letter case.
    ini.WriteText(QStringLiteral("Other"), QStringLiteral("x"));
    if (value)
        ini.WriteText(QStringLiteral("K"), *value);
    return ini;
}

// Lets the case tables below write Missing for a value that was never stored.
const std::nullopt_t Missing = std::nullopt;

} // namespace

// ComputeBaseFolders lists the folder and then each ancestor up to the root, each ending in '/'.
// The root alone gives a one-entry list.
TEST(ConfigStore, BaseFoldersAndPortablePaths) {
    EXPECT_EQ(ComputeBaseFolders(QStringLiteral("/opt/Dral/")),
              QStringList({"/opt/Dral/", "/opt/", "/"}));
    EXPECT_EQ(ComputeBaseFolders(QStringLiteral("/")), QStringList({"/"}));

    // EncodePath uses the first base folder that begins the path and writes that folder's index in
    // braces. Each base ends in '/', so "/opt/Dralx/y.txt" does not match "/opt/Dral/" and falls
    // to "/opt/", giving "{1}Dralx/y.txt". Matching is case-sensitive, an empty path stays empty,
    // and every row must also decode back to the same path.
    const QStringList bases{"/opt/Dral/", "/opt/", "/"};
    struct Case {
        const char* path;
        const char* portable;
    } cases[] = {
        {"/opt/Dral/Notes/Chapter.txt", "{0}Notes/Chapter.txt"},
        {"/opt/Dral/a.txt", "{0}a.txt"},
        {"/opt/Old.txt", "{1}Old.txt"},
        {"/home/Ann/Novel.txt", "{2}home/Ann/Novel.txt"},
        {"/opt/dral/x.txt", "{1}dral/x.txt"}, // letter case counts
        {"/opt/Dralx/y.txt", "{1}Dralx/y.txt"},
        {"/x.txt", "{2}x.txt"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EncodePath(c.path, bases), c.portable);
        EXPECT_EQ(DecodePath(c.portable, bases), c.path);
    }

    // The program moved: tokens expand against the new folders.
    const QStringList moved{"/srv/apps/dral/", "/srv/apps/", "/srv/", "/"};
    // Decoding uses only the index, so the same token gives a new path once the folders change.
    // "{2}" is the third entry, so here it expands to "/srv/".
    EXPECT_EQ(DecodePath("{0}a.txt", moved), "/srv/apps/dral/a.txt");
    EXPECT_EQ(DecodePath("{2}docs/N.txt", moved), "/srv/docs/N.txt");
    // An index past the end, a non-numeric or negative index, an unclosed brace and a plain path
    // all come back unchanged.
    for (const char* kept : {"{7}a.txt", "{x}a.txt", "{1", "/plain/a.txt", "{-1}a"})
        EXPECT_EQ(DecodePath(kept, bases), kept);
}

TEST(ConfigStore, FileBesideProgramOrInUserConfigFolder) {
    TProgramFolder dir;
    // The program's folder can be written here, so the file is the program's name with ".ini",
    // beside it, and the base folders run from that folder up to "/".
    InitConfigStore(dir.Path("dral"));
    EXPECT_EQ(ConfigFilePath(), dir.Path("dral.ini"));
    EXPECT_EQ(BaseFolders().first(), dir.Folder() + '/');
    EXPECT_EQ(BaseFolders().last(), "/");

    // A folder that cannot be written: the user's configuration folder, made.
    {
        // The override lasts only for this block. The program's folder does not exist, so the file
        // goes to $XDG_CONFIG_HOME/dral/dral.ini and that folder is created. The base folders
        // still start at the program's own folder.
        TEnvOverride xdg("XDG_CONFIG_HOME", dir.Path("cfg").toUtf8());
        InitConfigStore(dir.Path("missing/dral"));
        EXPECT_EQ(ConfigFilePath(), dir.Path("cfg/dral/dral.ini"));
        EXPECT_TRUE(QFileInfo(dir.Path("cfg/dral")).isDir());
        EXPECT_EQ(BaseFolders().first(), dir.Path("missing/"));

        // An installed copy (bin/ with share/dral/ beside it) writes nothing
        // beside itself, even where it could (root in /usr/bin).
        QDir().mkpath(dir.Path("usr/bin"));
        QDir().mkpath(dir.Path("usr/share/dral"));
        // This bin folder counts as installed because share/dral exists beside it, so the file
        // goes to the user folder. The base folders still start at bin.
        InitConfigStore(dir.Path("usr/bin/dral"));
        EXPECT_EQ(ConfigFilePath(), dir.Path("cfg/dral/dral.ini"));
        EXPECT_EQ(BaseFolders().first(), dir.Path("usr/bin/"));
        // Without its data beside it, a bin folder is a portable copy's.
        QDir().mkpath(dir.Path("opt/bin"));
        // opt/bin has no share/dral beside it, so the file is written next to the program.
        InitConfigStore(dir.Path("opt/bin/dral"));
        EXPECT_EQ(ConfigFilePath(), dir.Path("opt/bin/dral.ini"));
    }
    // An empty XDG_CONFIG_HOME falls back to $HOME/.config.
    TEnvOverride xdg("XDG_CONFIG_HOME", "");
    TEnvOverride home("HOME", dir.Path("home").toUtf8());
    InitConfigStore(dir.Path("missing/dral"));
    EXPECT_EQ(ConfigFilePath(), dir.Path("home/.config/dral/dral.ini"));
    DoneConfigStore();
}

TEST(ConfigStore, ParsesLinesAndRewritesDocument) {
    TProgramFolder dir;
    const QString file = dir.Path("a.ini");
    // Lines end in CRLF, a bare LF or a lone CR ("A=b=c\r"), and the test expects each of the
    // three to end a line.
    WriteBytes(file, "preamble=1\r\n"
                     "[Misc]\r\n"
                     "; a comment\r\n"
                     "\r\n"
                     "  Language = english \t\r\n"
                     "Dup=first\r\n"
                     "Dup=second\r\n"
                     "Empty=\r\n"
                     "[Misc\r\n"
                     "loose text\r\n"
                     "[ Other ]\n"
                     "A=b=c\r"
                     "[Vacant]\r\n");
    TSuperIniFile ini(file);
    // A key before the first section belongs to no section. It cannot be read, and the rewrite
    // drops it.
    EXPECT_EQ(ini.ReadText("preamble", "none"), "none");
    // Section and key names match regardless of letter case, and spaces and tabs around keys and
    // values are trimmed on read.
    ini.Section = "MISC";
    EXPECT_EQ(ini.ReadText("LANGUAGE", ""), "english");
    // When a key is repeated in a section, the last entry wins.
    EXPECT_EQ(ini.ReadText("dup", ""), "second");
    // A key with an empty value still exists, so its empty text is returned, not the default.
    EXPECT_EQ(ini.ReadText("Empty", "default"), "");
    // "[Misc" with no closing bracket and "loose text" are neither sections nor keys. They are
    // kept as they stand.
    EXPECT_EQ(ini.ReadText("[Misc", "none"), "none");
    ini.Section = "other";
    // Only the first '=' splits the key from the value.
    EXPECT_EQ(ini.ReadText("A", ""), "b=c");
    EXPECT_TRUE(ini.HasSection("misc"));
    // A section with no keys counts as absent for HasSection, though the rewrite still keeps it.
    EXPECT_FALSE(ini.HasSection("Vacant"));
    EXPECT_FALSE(ini.HasSection("Nowhere"));

    ini.Section = "Misc";
    // Writing a repeated key changes its last entry, and that line takes the key name as spelled
    // in this call ("dup").
    ini.WriteText("dup", "third");
    ini.WriteText("New", " spaced ");
    // Each CR or LF in a written value becomes a space, so the value cannot start new lines.
    // "\r\n" therefore gives two spaces.
    ini.WriteText("Broken", "line\r\n[Forged]\nX=1");
    ini.Section = "Fresh";
    ini.WriteInt("K", 1);
    ini.Flush();
    // The rewrite drops comments, blank lines and the keyless preamble. Parsed keys come out as
    // "key=value", and every line ends in CRLF. New keys go after a section's last line, new
    // sections go at the end, and each section is followed by one blank line. Written values keep
    // their spaces.
    EXPECT_EQ(ReadBytes(file), "[Misc]\r\n"
                               "Language=english\r\n"
                               "Dup=first\r\n"
                               "dup=third\r\n"
                               "Empty=\r\n"
                               "[Misc\r\n"
                               "loose text\r\n"
                               "New= spaced \r\n"
                               "Broken=line  [Forged] X=1\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "A=b=c\r\n"
                               "\r\n"
                               "[Vacant]\r\n"
                               "\r\n"
                               "[Fresh]\r\n"
                               "K=1\r\n"
                               "\r\n");
}

TEST(ConfigStore, DuplicateSectionsUseTheLast) {
    TProgramFolder dir;
    // "[A]" and "[a]" name the same section, and reads and writes go to the later copy.
    WriteBytes(dir.Path("a.ini"), "[A]\nk=1\n[a]\nk=2\n");
    TSuperIniFile ini(dir.Path("a.ini"));
    ini.Section = "A";
    EXPECT_EQ(ini.ReadInt("k", 0), 2);
    ini.WriteInt("k", 3);
    // DropSection removes only that later copy, so the earlier "[A]" with k=1 is read again and
    // the written 3 is gone. Dropping a section that is not there does nothing.
    ini.DropSection("A");
    EXPECT_EQ(ini.ReadInt("k", 0), 1);
    ini.DropSection("Nowhere");
    ini.Flush();
    EXPECT_EQ(ReadBytes(dir.Path("a.ini")), "[A]\r\nk=1\r\n\r\n");
}

TEST(ConfigStore, ReadsUtf8OrWindows1252AndWritesUtf8) {
    TProgramFolder dir;
    const QString file = dir.Path("a.ini");
    // Not valid UTF-8: Windows-1252, unassigned bytes kept as C1 controls.
    WriteBytes(file, "[S]\r\nk=\xAB\x80\x81\x9D\xE9\r\n");
    {
        // The bytes are not valid UTF-8, so the whole file is decoded as Windows-1252.
        TSuperIniFile ini(file);
        ini.Section = "S";
        EXPECT_EQ(ini.ReadText("k", ""), QString::fromUtf16(u"«€\u0081\u009Dé"));
        // Flush writes the file even though nothing changed. The output is UTF-8, with a blank
        // line after the section.
        ini.Flush();
    }
    EXPECT_EQ(ReadBytes(file), "[S]\r\nk=\xC2\xAB\xE2\x82\xAC\xC2\x81\xC2\x9D\xC3\xA9\r\n\r\n");
    {
        // Now valid UTF-8, with a byte-order mark that only marks the encoding.
        WriteBytes(file, "\xEF\xBB\xBF[S]\r\nk=\xC2\xAB\r\n");
        // After the byte-order mark the bytes are valid UTF-8, so they decode as UTF-8. The mark
        // is not part of any line, and Flush does not write it back.
        TSuperIniFile ini(file);
        ini.Section = "S";
        EXPECT_EQ(ini.ReadText("k", ""), QString::fromUtf16(u"«"));
        ini.Flush();
    }
    EXPECT_EQ(ReadBytes(file), "[S]\r\nk=\xC2\xAB\r\n\r\n");
}

TEST(ConfigStore, IntegersFlagsAndFloats) {
    struct IntCase {
        std::optional<QString> stored;
        int expected;
    } ints[] = {
        {"42", 42},         {"-7", -7},
        {"+5", 5},          {"$1F", 31},
        {"0x1F", 31},       {"0X1f", 31},
        {"-$10", -16},      {"12abc", 99},
        {"", 99},           {"$", 99},
        {"0x", 99},         {"1 2", 99},
        {"1.5", 99},        {"2147483647", 2147483647},
        {"2147483648", 99}, {"-2147483648", -2147483647 - 1},
        {"$80000000", 99},  {Missing, 99},
    };
    // An integer may be decimal or hex ("$", "0x" or "0X"), with an optional sign, and must fit in
    // an int. "2147483648" and "$80000000" are both past the largest int and give the default 99,
    // as do empty text, inner spaces, fractions and trailing letters.
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        EXPECT_EQ(StoreWith(c.stored).ReadInt("k", 99), c.expected);
    }

    struct FlagCase {
        std::optional<QString> stored;
        bool defaultValue, expected;
    } flags[] = {
        {"True", false, true}, {"TRUE", false, true}, {"false", true, false}, {"1", true, false},
        {"yes", true, false},  {"", true, true},      {"", false, false},     {Missing, true, true},
    };
    // Only "true", in any letter case, reads as true. Other text such as "1" or "yes" reads false
    // even when the default is true, and only an empty or missing value gives the default.
    for (const FlagCase& c : flags) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        EXPECT_EQ(StoreWith(c.stored).ReadFlag("k", c.defaultValue), c.expected);
    }

    struct FloatCase {
        std::optional<QString> stored;
        double expected;
    } floats[] = {
        {"900", 900},    {"85.5", 85.5}, {"8.55e1", 85.5}, {"-2.5E-1", -0.25},
        {".5", 0.5},     {"7.", 7},      {"85,5", 1.25},   {"1,000", 1.25},
        {"", 1.25},      {"abc", 1.25},  {"nan", 1.25},    {"inf", 1.25},
        {"1e999", 1.25}, {"1e", 1.25},   {".", 1.25},      {Missing, 1.25},
    };
    // A float uses '.' as its decimal point and may have an exponent or a bare leading or trailing
    // point. A comma, "nan", "inf", an exponent that overflows, a bare "1e" or a lone "." give the
    // default 1.25.
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        EXPECT_EQ(StoreWith(c.stored).ReadFloat("k", 1.25), c.expected);
    }
    // A missing key reads the default as it would be written: 15 digits.
    EXPECT_EQ(StoreWith(Missing).ReadFloat("k", 0.1 + 0.2), 0.3);

    struct FloatText {
        double value;
        const char* written;
    } written[] = {{900, "900"},
                   {85.5, "85.5"},
                   {0.1, "0.1"},
                   {-3, "-3"},
                   {1.0 / 3, "0.333333333333333"},
                   {1234567.25, "1234567.25"},
                   {1e20, "1e+20"}};
    // WriteFloat keeps 15 significant digits and drops trailing zeros, so 1/3 becomes
    // "0.333333333333333" and 1e20 becomes "1e+20". Fifteen digits need not reproduce the double
    // exactly, so reading back is compared with a relative tolerance of 1e-14.
    for (const FloatText& c : written) {
        TSuperIniFile ini{QString()};
        ini.WriteFloat("k", c.value);
        EXPECT_EQ(ini.ReadText("k", ""), c.written);
        EXPECT_NEAR(ini.ReadFloat("k", -1), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(ConfigStore, Colours) {
    struct Case {
        TColor value;
        const char* text;
    } written[] = {{0, "000"},           {0xFFFFFF, "FFF"},      {0x102030, "302010"},
                   {0x0000FF, "F00"},    {0x00A0D0, "D0A000"},   {0x101010, "101010"},
                   {0x00B978, "78B900"}, {0x00CCFF, "FC0"},      {0x404040, "404040"},
                   {0x0A0B0C, "0C0B0A"}, {0xFF123456u, "563412"}};
    // A TColor keeps red in its low byte, while the text runs red, green, blue, so 0x102030 writes
    // "302010". When each byte's two hex digits are equal, three digits are written (0x00CCFF
    // gives "FC0"). The top byte is dropped, so 0xFF123456 writes "563412" and reads back as
    // 0x123456.
    for (const Case& c : written) {
        EXPECT_EQ(ColorToText(c.value), c.text);
        EXPECT_EQ(TextToColor(c.text), c.value & 0xFFFFFF);
    }

    struct ReadCase {
        std::optional<QString> stored;
        TColor expected;
    } reads[] = {
        {"F00", 0x0000FF},       {"abc", 0xCCBBAA}, {"D0A000", 0x00A0D0}, {"d0a000", 0x00A0D0},
        {"FF", 0xFF0000},        {"zzzzzz", 0},     {"#FF0000", 0},       {"0x1234", 0},
        {"123456789", 0x563412}, {"", 0x123456},    {Missing, 0x123456},
    };
    // Three digits expand by doubling each one, so "abc" gives red AA, green BB and blue CC, which
    // is 0xCCBBAA. Lower case is accepted. Text with a non-hex character, "#" or "0x" reads as 0
    // rather than the default; only empty or missing text gives 0x123456.
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        EXPECT_EQ(StoreWith(c.stored).ReadColor("k", 0x123456), c.expected);
    }
}

TEST(ConfigStore, Enumerations) {
    // A type built from names with no capitals, like lower here, has an empty prefix.
    EXPECT_EQ(WidthStyleType().Prefix(), "ws");
    EXPECT_EQ(TextLineEndingType().Prefix(), "tle");
    const TEnumType lower{{"abc", "def"}};
    EXPECT_EQ(lower.Prefix(), "");

    struct Case {
        const TEnumType& type;
        std::optional<QString> stored;
        bool topOrBottomOnly;
        int expected;
    } cases[] = {
        {WidthStyleType(), "margin", false, wsMargin},
        {WidthStyleType(), "SCREEN", false, wsScreen},
        {WidthStyleType(), "Sideways", false, -1},
        {WidthStyleType(), "", false, -1},
        {WidthStyleType(), "wsMargin", false, -1},
        {WidthStyleType(), Missing, false, -1},
        {AlignType(), "Left", true, -1},
        {AlignType(), "top", true, alTop},
        {AlignType(), "Left", false, alLeft},
        {CountUnitsType(), "NonSpaces", false, cuNonSpaces},
        {TextEncodingType(), "ansi", false, teANSI},
        {lower, "DEF", false, 1},
    };
    // ReadEnum matches the stored text, in any letter case, against the names without their
    // prefix, so "margin" and "SCREEN" match but "wsMargin" does not. A match outside a non-empty
    // allowed list, such as "Left" when only top and bottom are allowed, gives the default -1. An
    // empty list allows every name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        const TSuperIniFile ini = StoreWith(c.stored);
        EXPECT_EQ(c.topOrBottomOnly ? ini.ReadEnum("k", c.type, {alTop, alBottom}, -1)
                                    : ini.ReadEnum("k", c.type, {}, -1),
                  c.expected);
    }

    // WriteEnum stores the name without its prefix, in the type's own letter case: tleDOS writes
    // "DOS" and cuNonSpaces writes "NonSpaces".
    TSuperIniFile ini{QString()};
    ini.WriteEnum("a", WidthStyleType(), wsMargin);
    ini.WriteEnum("b", TextLineEndingType(), tleDOS);
    ini.WriteEnum("c", lower, 1);
    ini.WriteEnum("d", CountUnitsType(), cuNonSpaces);
    EXPECT_EQ(ini.ReadText("a", ""), "Margin");
    EXPECT_EQ(ini.ReadText("b", ""), "DOS");
    EXPECT_EQ(ini.ReadText("c", ""), "def");
    EXPECT_EQ(ini.ReadText("d", ""), "NonSpaces");
}

TEST(ConfigStore, Fonts) {
    struct Case {
        std::optional<QString> stored;
        TFontValue expected;
    } cases[] = {
        {"Courier New:12:[]:D0A000", {"Courier New", 12, 0, 0x00A0D0}},
        {"Arial:", {"Arial", 12, 0, 0}},
        {"Arial:10", {"Arial", 10, 0, 0x100000}}, // the last field is read again
        {"", {"Verdana", 12, 0, 0}},
        {Missing, {"Verdana", 8, 0, 0x404040}},
        {"A:9:[bius]:FFF", {"A", 9, fsBold | fsItalic | fsUnderline | fsStrikeOut, 0xFFFFFF}},
        {"A:9:xsb:F00", {"A", 9, fsBold | fsStrikeOut, 0xFF}},
        {"A:9:[BI]:F00", {"A", 9, 0, 0xFF}},
        {"Times:big:[i]:F00", {"Times", 12, fsItalic, 0xFF}},
        {"Times:0:[]:F00", {"Times", 12, 0, 0xFF}},
        {"Times:$10:[]:F00", {"Times", 16, 0, 0xFF}},
        {"Times:10:[]:F00:extra", {"Times", 10, 0, 0xFF}},
    };
    // A font is stored as "name:size:styles:colour", and a missing key parses the default text. A
    // size that is not a positive number becomes 12, while "$10" reads as hex 16. Style letters b,
    // i, u and s count only in lower case, brackets are optional and other characters are skipped.
    // Fields past the fourth are ignored. With only two fields, the size text "10" is read again
    // as the colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        TFontValue font;
        StoreWith(c.stored).ReadFont(font, "k", "Verdana:8:[]:404040");
        EXPECT_EQ(font, c.expected);
    }

    // StyleToText writes the letters in the fixed order b, i, u, s, whatever order the flags were
    // combined in.
    EXPECT_EQ(StyleToText(0), "[]");
    EXPECT_EQ(StyleToText(fsBold | fsItalic), "[bi]");
    EXPECT_EQ(StyleToText(fsStrikeOut | fsBold | fsUnderline | fsItalic), "[bius]");
    TSuperIniFile ini{QString()};
    const TFontValue font{"Courier New", 14, fsBold | fsUnderline, 0x00A0D0};
    ini.WriteFont("f", font);
    EXPECT_EQ(ini.ReadText("f", ""), "Courier New:14:[bu]:D0A000");
    TFontValue back;
    ini.ReadFont(back, "f", "");
    EXPECT_EQ(back, font);
}

TEST(ConfigStore, PathsAreWrittenPortable) {
    TProgramFolder dir;
    InitConfigStore(dir.Path("dral"));
    TSuperIniFile ini{QString()};
    // WritePath stores the path encoded against the base folders set by InitConfigStore, here
    // "{0}" for the program's folder, and ReadPath decodes it again.
    ini.WritePath("p", dir.Path("Notes/A.txt"));
    ini.WritePath("e", "");
    EXPECT_EQ(ini.ReadText("p", ""), "{0}Notes/A.txt");
    EXPECT_EQ(ini.ReadPath("p", ""), dir.Path("Notes/A.txt"));
    // An empty stored path reads as empty; only a missing key gives the default. A token whose
    // index has no base folder comes back unchanged.
    EXPECT_EQ(ini.ReadPath("e", "default"), "");
    EXPECT_EQ(ini.ReadPath("missing", "default"), "default");
    ini.WriteText("far", "{99}a.txt");
    EXPECT_EQ(ini.ReadPath("far", ""), "{99}a.txt");
    DoneConfigStore();
}

TEST(ConfigStore, MissingFileReadsDefaultsAndFlushCreatesIt) {
    TProgramFolder dir;
    // A file that does not exist reads as empty, and writes start in the default section "Config".
    TSuperIniFile ini(dir.Path("new.ini"));
    EXPECT_EQ(ini.Section, "Config");
    EXPECT_EQ(ini.ReadInt("k", 5), 5);
    // Sections are written in the order they were first created. Going back to "B" appends "j" to
    // that section rather than starting a second "[B]".
    ini.Section = "B";
    ini.WriteInt("k", 1);
    ini.Section = "A";
    ini.WriteInt("k", 2);
    ini.Section = "B";
    ini.WriteInt("j", 3);
    ini.Flush();
    EXPECT_EQ(ReadBytes(dir.Path("new.ini")), "[B]\r\nk=1\r\nj=3\r\n\r\n[A]\r\nk=2\r\n\r\n");
}

TEST(ConfigStore, FailuresNameTheFileAndKeepTheOldOne) {
    TProgramFolder dir;

    // A folder where the file should be cannot be read.
    QDir(dir.Folder()).mkdir("folder.ini");
    try {
        // A folder at the file's path makes the constructor itself throw, and the message names
        // the path.
        TSuperIniFile ini(dir.Path("folder.ini"));
        ADD_FAILURE() << "no error";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(dir.Path("folder.ini"))) << e.what();
    }

    // The file's folder is a regular file: nothing can be created there.
    WriteBytes(dir.Path("plain"), "x");
    // The constructor does not throw here; only Flush fails, and it leaves the regular file in the
    // way as it was.
    TSuperIniFile orphan(dir.Path("plain/a.ini"));
    orphan.WriteInt("k", 1);
    try {
        orphan.Flush();
        ADD_FAILURE() << "no error";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(dir.Path("plain/a.ini"))) << e.what();
    }
    EXPECT_EQ(ReadBytes(dir.Path("plain")), "x");

    // The disk fills while the new file is written: the old one stays whole.
    const QByteArray old = "[S]\r\nk=old\r\n\r\n";
    WriteBytes(dir.Path("a.ini"), old);
    TSuperIniFile ini(dir.Path("a.ini"));
    ini.Section = "S";
    ini.WriteText("k", QString(4096, u'n'));
    {
        // While this limit is in force, writing past 1024 bytes fails, and the error message ends
        // with the system's own text for that failure.
        TFileSizeLimit full(1024);
        try {
            ini.Flush();
            ADD_FAILURE() << "no error";
        } catch (const EDralError& e) {
            EXPECT_TRUE(e.Message().contains(dir.Path("a.ini"))) << e.what();
            EXPECT_TRUE(e.Message().endsWith("File too large")) << e.what();
        }
    }
    // After the failed write the old file keeps its bytes, and the folder holds no other new file.
    EXPECT_EQ(ReadBytes(dir.Path("a.ini")), old);
    EXPECT_EQ(QDir(dir.Folder()).entryList(QDir::Files), QStringList({"a.ini", "plain"}));
}
