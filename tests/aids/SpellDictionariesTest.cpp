// Finding and naming dictionaries, and the user dictionary file.
#include "aids/SpellDictionaries.h"

#include "SpellTestSupport.h"
#include "TestDictionaries.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList ShownNames(const QList<TDictionary>& dictionaries) {
    QStringList names;
    for (const TDictionary& d : dictionaries)
        names << d.DisplayName;
    return names;
}

TEST(SpellDictionaries, DisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.aff", "en-US"},         {"de_DE_frami.aff", "de-DE-frami"},
        {"en_GB-ise.aff", "en-GB-ise"}, {"pt_BR.AFF", "pt-BR"},
        {"odd.aff.aff", "odd"},
    };
    for (const auto& [file, shown] : cases)
        EXPECT_EQ(DictionaryDisplayName(file), shown) << file;
}

TEST(SpellDictionaries, FoldersInOrderAndTheProgramsOwnCopyWins) {
    QTemporaryDir own;
    QTemporaryDir system;
    WriteDictionary(own.path(), "en_US", "UTF-8", {"own"});
    WriteDictionary(own.path(), "zz_ZZ", "UTF-8", {"zed"});
    WriteDictionary(system.path(), "de_DE", "UTF-8", {"Wort"});
    WriteDictionary(system.path(), "EN_us", "UTF-8", {"system"}); // same shown name in any case
    WriteDictionary(system.path(), "en_GB-ise", "UTF-8", {"colour"});
    WriteBytes(system.filePath("hyph_en_US.dic"), "ISO8859-1\n"); // no .aff: not a dictionary
    WriteBytes(system.filePath("README"), "text\n");

    const QList<TDictionary> found =
        FindDictionaries({own.path() + "/", system.path(), own.filePath("no-such-folder")});
    // In the order of their titles: the languages' own names.
    EXPECT_EQ(ShownNames(found), QStringList({"de-DE", "en-GB-ise", "en-US", "zz-ZZ"}));
    const TDictionary& english = found[2];
    EXPECT_EQ(english.Name, "en_US");
    EXPECT_EQ(english.AffPath, own.filePath("en_US.aff"));
    EXPECT_EQ(english.DicPath, own.filePath("en_US.dic"));
    EXPECT_EQ(english.Title, DictionaryTitle("en_US"));
    // The base name keeps its "-" (the shown name cannot be turned back).
    EXPECT_EQ(found[1].Name, "en_GB-ise");
    EXPECT_EQ(found[1].DicPath, system.filePath("en_GB-ise.dic"));

    EXPECT_EQ(IndexOfDictionary(found, "en_US"), 2);
    EXPECT_EQ(IndexOfDictionary(found, "en_GB-ise"), 1);
    EXPECT_EQ(IndexOfDictionary(found, "EN-us"), 2); // by shown name, any case
    EXPECT_EQ(IndexOfDictionary(found, "fr_FR"), -1);

    EXPECT_TRUE(FindDictionaries({own.filePath("no-such-folder")}).isEmpty());
}

TEST(SpellDictionaries, TitlesAreTheLanguagesOwnNamesWithTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE", "Deutsch (Deutschland) — de_DE"},
        {"de_DE_frami", "Deutsch (Deutschland) — de_DE_frami"},
        {"es_ES", "Español (España) — es_ES"},
        {"es_MX", "Español (México) — es_MX"},
        {"de_AT", "Deutsch (Österreich) — de_AT"},
        {"en_US", "English (United States) — en_US"},
        {"fr", "Français — fr"},
        {"en_GB-ise", "English (United Kingdom) — en_GB-ise"},
        {"de_XX", "Deutsch — de_XX"}, // no such country: left out
        {"zz_ZZ", "zz_ZZ"},           // no language the system knows
        {"hyph_de_DE", "hyph_de_DE"},
        {"German", "German"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(DictionaryTitle(name), QString::fromUtf8(title)) << name;
}

TEST(SpellDictionaries, LinksToTheSameFilesAreListedOnce) {
    QTemporaryDir dir;
    QTemporaryDir other;
    WriteDictionary(dir.path(), "es_ES", "UTF-8", {"hola"});
    WriteDictionary(dir.path(), "de_DE", "UTF-8", {"Wort"});
    for (const char* name : {"es_AR", "es_MX"})
        for (const char* ext : {".aff", ".dic"})
            ASSERT_TRUE(QFile::link(dir.filePath(QString("es_ES") + ext),
                                    dir.filePath(QString(name) + ext)));
    // A link to the affix file alone is another dictionary.
    ASSERT_TRUE(QFile::link(dir.filePath("de_DE.aff"), dir.filePath("de_AT.aff")));
    WriteBytes(dir.filePath("de_AT.dic"), "1\nWort\n");
    // The same files seen from a second folder (as myspell/ links to hunspell/).
    ASSERT_TRUE(QFile::link(dir.filePath("es_ES.aff"), other.filePath("es_CL.aff")));
    ASSERT_TRUE(QFile::link(dir.filePath("es_ES.dic"), other.filePath("es_CL.dic")));

    const QList<TDictionary> found = FindDictionaries({dir.path(), other.path()});
    // Sorted by title.
    EXPECT_EQ(ShownNames(found), QStringList({"de-DE", "de-AT", "es-ES"}));
    const TDictionary& spanish = found[2];
    EXPECT_EQ(spanish.Name, "es_ES"); // the file itself, not a link
    EXPECT_EQ(spanish.Title, "Español (España) — es_ES");
    EXPECT_EQ(spanish.AffPath, dir.filePath("es_ES.aff"));
    EXPECT_EQ(spanish.Aliases, QStringList({"es_AR", "es_MX", "es_CL"}));
    // A configured link still finds its dictionary.
    EXPECT_EQ(IndexOfDictionary(found, "es_MX"), 2);
    EXPECT_EQ(IndexOfDictionary(found, "es_CL"), 2);
}

TEST(SpellDictionaries, TheProgramsFolderComesBeforeTheSystemsFolders) {
    // A portable copy: a folder it can write, not an installed bin/.
    TProgramFolder dir;
    const QString folder = dir.Folder() + "/";
    SetSystemDictionaryFoldersForTesting(std::nullopt);
    EXPECT_EQ(DictionaryFolders(folder),
              QStringList({folder + "dict/", "/usr/share/hunspell/", "/usr/share/myspell/"}));
    SetSystemDictionaryFoldersForTesting(QStringList{"/tmp/x/"});
    EXPECT_EQ(DictionaryFolders(dir.Folder()), QStringList({folder + "dict/", "/tmp/x/"}));
    UseTestSystemDictionaries();
}

TEST(SpellDictionaries, AConfiguredNameIsABaseNameOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"en_US", true},        {"de_DE_frami", true},
        {"en_GB-ise", true},    {"", false},
        {"../en_US", false},    {"/usr/share/hunspell/en_US", false},
        {"dict\\en_US", false}, {"..", false},
        {"a..b", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(IsSafeDictionaryName(name), safe) << name;
        EXPECT_EQ(UsableDictionaryName(name), safe ? QString(name) : QString("en_US")) << name;
    }
}

TEST(SpellDictionaries, UserDictionaryLivesInDictOrElseInTheConfigurationFolder) {
    QTemporaryDir program;
    QTemporaryDir config;
    const QString folder = program.path() + "/";
    EXPECT_EQ(UserDictionaryPath(folder, config.path()), folder + "dict/user.dic");
    QDir(folder).mkdir("dict");
    EXPECT_EQ(UserDictionaryPath(folder, config.path()), folder + "dict/user.dic");
    // "dict" that is no folder cannot hold it.
    QDir(folder).rmdir("dict");
    WriteBytes(folder + "dict", "");
    EXPECT_EQ(UserDictionaryPath(folder, config.path()), config.path() + "/user.dic");
}

TEST(SpellDictionaries, AnInstalledCopyKeepsItsDictionariesInTheUsersFolder) {
    TProgramFolder dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.Path("cfg").toUtf8());
    const QString bin = dir.Path("usr/bin/");
    QDir().mkpath(bin + "dict");
    QDir().mkpath(dir.Path("usr/share/dral"));
    SetSystemDictionaryFoldersForTesting(QStringList{"/tmp/x/"});
    EXPECT_EQ(DictionaryFolders(bin), QStringList({dir.Path("cfg/dral/dict/"), "/tmp/x/"}));
    // Even a writable dict/ beside the program is not the user's.
    EXPECT_EQ(UserDictionaryPath(bin, dir.Path("cfg/dral")), dir.Path("cfg/dral/user.dic"));
    UseTestSystemDictionaries();
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(SpellDictionaries, UserDictionaryReadsAnyLineEndAndEitherEncoding) {
    QTemporaryDir dir;
    const QString path = dir.filePath("user.dic");
    EXPECT_TRUE(ReadUserDictionary(path).isEmpty()); // missing: empty

    WriteBytes(path, "\xEF\xBB\xBF"
                     "one\r\ntwo\rthree\n\nZ\xC3\xBCrich\r\n");
    EXPECT_EQ(ReadUserDictionary(path), QStringList({"one", "two", "three", "Zürich"}));
    // Not UTF-8: Windows-1252, as older files are.
    WriteBytes(path, "Z\xfcrich\r\nna\xefve\x85\r\n");
    EXPECT_EQ(ReadUserDictionary(path), QStringList({"Zürich", "naïve…"}));

    // Written whole, in UTF-8, CR LF after every line; the folder is made.
    const QString nested = dir.filePath("dict/user.dic");
    WriteUserDictionary(nested, {"Zürich", "λόγος"});
    EXPECT_EQ(ReadBytes(nested), "Z\xC3\xBCrich\r\n\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82\r\n");
    EXPECT_EQ(ReadUserDictionary(nested), QStringList({"Zürich", "λόγος"}));
}

TEST(SpellDictionaries, UserDictionaryFailuresNameTheFile) {
    QTemporaryDir dir;
    // A folder in place of the file: it exists but cannot be read.
    const QString unreadable = dir.filePath("user.dic");
    QDir(dir.path()).mkdir("user.dic");
    try {
        ReadUserDictionary(unreadable);
        ADD_FAILURE() << "read a folder";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(unreadable)) << e.Message().toStdString();
    }
    // A file where its folder should be: it cannot be written.
    WriteBytes(dir.filePath("file"), "x");
    const QString unwritable = dir.filePath("file/user.dic");
    try {
        WriteUserDictionary(unwritable, {"word"});
        ADD_FAILURE() << "wrote below a file";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().contains(unwritable)) << e.Message().toStdString();
    }
}

TEST(SpellDictionaries, MoreDictionariesOpensTheProgramsOwnPageWhenItIsThere) {
    QTemporaryDir program;
    const QString folder = program.path() + "/bin/";
    QDir().mkpath(folder);
    EXPECT_EQ(MoreDictionariesAddress(folder), DictionaryPackagesAddress);
    // An installed copy: bin/dral and share/dral/dictionaries.html.
    QDir().mkpath(program.filePath("share/dral"));
    WriteBytes(program.filePath("share/dral/dictionaries.html"), "<html></html>");
    EXPECT_EQ(MoreDictionariesAddress(folder), program.filePath("share/dral/dictionaries.html"));
    // A portable copy: the page beside the program comes first.
    WriteBytes(folder + "dictionaries.html", "<html></html>");
    EXPECT_EQ(MoreDictionariesAddress(folder), folder + "dictionaries.html");
}

} // namespace

namespace {

TEST(SpellDictionaries, TheBuiltProgramHasItsDictionaryPage) {
    const QString page = MoreDictionariesAddress(QFileInfo(DRAL_BINARY).absolutePath());
    EXPECT_TRUE(page.endsWith("/dictionaries.html")) << page.toStdString();
    EXPECT_TRUE(ReadBytes(page).contains("/usr/share/hunspell"));
}

} // namespace
