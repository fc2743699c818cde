// What the help card lists, and how it finds what is installed.
#include "aids/HelpCard.h"
#include "aids/SpellDictionaries.h"

#include "TestDictionaries.h"
#include "TestUtils.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Splitting on line breaks gives a final empty entry when the text ends with a break, which is why
// the test of the first columns expects one extra description.
QStringList Lines(const QString& column) {
    return column.split(u'\n');
}

// The parent folders are made first. The file holds one byte, and the lookups are tested on
// whether it is present.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, "x");
}

TEST(HelpCard, OptionalRowsFollowWhatIsInstalled) {
    // With both optional groups present there are 25 rows, and each pair of index checks ties a
    // key to its description by row.
    const THelpColumns all = BuildHelpColumns({}, true, true);
    const QStringList keys = Lines(all.Keys2);
    const QStringList help = Lines(all.Help2);
    ASSERT_EQ(keys.size(), help.size());
    EXPECT_EQ(keys.size(), 25);
    EXPECT_EQ(keys.indexOf("Ctrl + L"), help.indexOf("Select language"));
    EXPECT_EQ(keys.indexOf("F7"), help.indexOf("Spell check"));
    EXPECT_EQ(keys.indexOf("Shift + F7"), help.indexOf("Spelling as you type"));
    EXPECT_EQ(keys.indexOf("Shift + F7"), keys.indexOf("F7") + 1);
    EXPECT_EQ(keys.indexOf("F8"), help.indexOf("Typewriter scrolling"));
    EXPECT_EQ(keys.indexOf("F8"), keys.indexOf("Shift + F7") + 1);
    EXPECT_EQ(keys.indexOf("F9"), help.indexOf("Focus mode"));
    EXPECT_EQ(keys.first(), "Ctrl + P");
    EXPECT_EQ(keys.last(), "Ctrl + Q");
    EXPECT_EQ(help.last(), "Exit Dral");

    const struct {
        bool languages, spelling;
        int lines;
    } cases[] = {{true, false, 23}, {false, true, 24}, {false, false, 22}};
    for (const auto& c : cases) {
        const THelpColumns columns = BuildHelpColumns({}, c.languages, c.spelling);
        const QStringList k = Lines(columns.Keys2);
        EXPECT_EQ(k.size(), c.lines);
        EXPECT_EQ(Lines(columns.Help2).size(), c.lines);
        EXPECT_EQ(k.contains("Ctrl + L"), c.languages);
        EXPECT_EQ(k.contains("F7"), c.spelling);
        EXPECT_EQ(k.contains("Shift + F7"), c.spelling);
        EXPECT_TRUE(k.contains("F8"));
        EXPECT_TRUE(k.contains("F9"));
        // The rows below move up: "Ctrl + B" follows the gap or "Ctrl + L".
        EXPECT_EQ(k[k.indexOf("Ctrl + B") - 1], c.languages ? "Ctrl + L" : "");
    }
}

TEST(HelpCard, FirstColumnsNameThePartialCounts) {
    // Empty names fall back to the count's number, giving "count 2" and "count 4". Given names are
    // lowercased, so "SCENE Two" becomes "scene two".
    const THelpColumns columns = BuildHelpColumns({"Chapter", "", "SCENE Two", ""}, true, true);
    const QStringList keys = Lines(columns.Keys1);
    const QStringList help = Lines(columns.Help1);
    // The descriptions end with a line break, the keys do not.
    EXPECT_FALSE(columns.Keys1.endsWith(u'\n'));
    EXPECT_TRUE(columns.Help1.endsWith(u'\n'));
    // The trailing break gives Help1 one more split entry than Keys1.
    ASSERT_EQ(help.size(), keys.size() + 1);
    EXPECT_EQ(keys.first(), "Ctrl + N");
    EXPECT_EQ(help.first(), "New file");
    EXPECT_EQ(keys.mid(keys.size() - 4),
              QStringList({"Ctrl + 1", "Ctrl + 2", "Ctrl + 3", "Ctrl + 4"}));
    // mid(size − 5, 4) skips that final empty entry and reads the last four descriptions.
    EXPECT_EQ(help.mid(help.size() - 5, 4),
              QStringList({"Change base for count chapter", "Change base for count 2",
                           "Change base for count scene two", "Change base for count 4"}));
    // Empty rows are empty in both columns.
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].isEmpty(), help[i].isEmpty()) << i;
}

TEST(HelpCard, FindsDictionariesAndTheGuide) {
    TProgramFolder folder;
    const QString bin = folder.Path("bin/");
    QDir().mkpath(bin);
    // The system dictionary folder is pointed into the temporary tree, so dictionaries installed
    // on the machine are not seen.
    SetSystemDictionaryFoldersForTesting(QStringList{folder.Path("system/")});
    EXPECT_FALSE(SpellCheckPresent(bin));
    EXPECT_EQ(UserGuidePath(bin), "");

    // An installed copy: the guide under share/.
    Touch(folder.Path("share/doc/dral/dral-guide.html"));
    EXPECT_EQ(UserGuidePath(bin), folder.Path("share/doc/dral/dral-guide.html"));

    // Beside the program: the guide there comes first.
    Touch(bin + "dral-guide.html");
    EXPECT_EQ(UserGuidePath(bin), bin + "dral-guide.html");

    // Dictionaries beside the program, or in a system folder; a .dic alone is none.
    Touch(folder.Path("system/en_US.dic"));
    // A dictionary is found only when both its .dic and its .aff are present.
    EXPECT_FALSE(SpellCheckPresent(bin));
    Touch(folder.Path("system/en_US.aff"));
    EXPECT_TRUE(SpellCheckPresent(bin));
    QFile::remove(folder.Path("system/en_US.aff"));
    // With the system .aff removed, the pair in bin/dict/ has to be found on its own.
    Touch(bin + "dict/fr.aff");
    Touch(bin + "dict/fr.dic");
    EXPECT_TRUE(SpellCheckPresent(bin));
    UseTestSystemDictionaries();
}

} // namespace
