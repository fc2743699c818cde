// The speller over the real Hunspell: the system's en_US and small
// dictionaries in other character sets.
#include "aids/HunSpell.h"

#include "SpellTestSupport.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TSpeller EnglishSpeller() {
    return TSpeller(SystemHunspellFolder + "en_US.aff", SystemHunspellFolder + "en_US.dic");
}

// The message of the EDralError that making a speller throws.
QString LoadError(const QString& aff, const QString& dic) {
    try {
        TSpeller speller(aff, dic);
    } catch (const EDralError& e) {
        return e.Message();
    }
    return QString();
}

TEST(HunSpell, EnglishAcceptsItsWordsAndSuggestsForOthers) {
    TSpeller speller = EnglishSpeller();
    EXPECT_EQ(speller.Encoding(), "UTF-8");
    for (const char* word : {"hello", "Hello", "HELLO", "isn't", "don’t", "a"})
        EXPECT_TRUE(speller.Spell(QString::fromUtf8(word))) << word;
    for (const char* word : {"helo", "isnt", "café", "λόγος"})
        EXPECT_FALSE(speller.Spell(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(speller.Suggest(u"helo").contains("hello"));
    EXPECT_TRUE(speller.Suggest(u"café").contains("cafe"));

    speller.Add(u"Dralworth");
    EXPECT_TRUE(speller.Spell(u"Dralworth"));
}

TEST(HunSpell, WordsAreConvertedToTheDictionarysCharacterSet) {
    QTemporaryDir dir;
    // Latin-1 bytes: "café", "naïve".
    WriteDictionary(dir.path(), "fr_TEST", "ISO8859-1", {"caf\xe9", "na\xefve"});
    TSpeller speller(dir.filePath("fr_TEST.aff"), dir.filePath("fr_TEST.dic"));
    EXPECT_EQ(speller.Encoding(), "ISO8859-1");
    EXPECT_TRUE(speller.Spell(u"café"));
    EXPECT_TRUE(speller.Spell(u"naïve"));
    EXPECT_FALSE(speller.Spell(u"cafe"));
    // Characters the set lacks cannot be in the dictionary.
    EXPECT_FALSE(speller.Spell(u"λόγος"));
    EXPECT_TRUE(speller.Suggest(u"λόγος").isEmpty());
    // Suggestions come back as Unicode text.
    EXPECT_TRUE(speller.Suggest(u"cafa").contains("café"));

    // A Greek dictionary in UTF-8 takes a word in its own script.
    WriteDictionary(dir.path(), "el_TEST", "UTF-8", {"λόγος"});
    TSpeller greek(dir.filePath("el_TEST.aff"), dir.filePath("el_TEST.dic"));
    EXPECT_TRUE(greek.Spell(u"λόγος"));
}

// Decomposed letters (a letter and a combining mark) are the same word as the
// composed ones the dictionaries hold, in UTF-8 and in other character sets.
TEST(HunSpell, WordsWithCombiningMarksAreComposedForTheSpeller) {
    QTemporaryDir dir;
    WriteDictionary(dir.path(), "de_TEST", "UTF-8", {"Mädchen", "mañana"});
    WriteDictionary(dir.path(), "l1_TEST", "ISO8859-1",
                    {"M\xe4"
                     "dchen",
                     "ma\xf1"
                     "ana"});
    for (const char* name : {"de_TEST", "l1_TEST"}) {
        SCOPED_TRACE(name);
        TSpeller speller(dir.filePath(QString(name) + ".aff"),
                         dir.filePath(QString(name) + ".dic"));
        EXPECT_TRUE(speller.Spell(u"Ma\u0308dchen"));
        EXPECT_TRUE(speller.Spell(u"man\u0303ana"));
        EXPECT_TRUE(speller.Spell(u"Mädchen"));
        EXPECT_FALSE(speller.Spell(u"Ma\u0308dchenx"));
        EXPECT_TRUE(speller.Suggest(u"Ma\u0308dchenn").contains(u"Mädchen"));
        speller.Add(u"Bu\u0308cher");
        EXPECT_TRUE(speller.Spell(u"Bücher"));
    }
}

TEST(HunSpell, UnusableFilesAreReportedByName) {
    QTemporaryDir dir;
    const QString aff = dir.filePath("xx.aff");
    const QString dic = dir.filePath("xx.dic");
    struct Case {
        const char* what;
        QByteArray affBytes; // empty: no file
        QByteArray dicBytes;
        QString named;
    } cases[] = {
        {"missing affix file", {}, "1\nword\n", aff},
        {"missing word list", "SET UTF-8\n", {}, dic},
        {"word list without its count", "SET UTF-8\n", "word\nother\n", dic},
        {"empty word list", "SET UTF-8\n", "\n", dic},
        {"unknown character set", "SET X-NO-SUCH-SET\n", "1\nword\n", aff},
        // Tables announcing more lines than any file holds: the library would
        // try to reserve room for them all.
        {"huge REP", "SET UTF-8\nREP 2147483647\nREP a b\n", "1\nword\n", aff},
        {"REP past any number", "SET UTF-8\nREP 99999999999999999999\n", "1\nword\n", aff},
        {"huge suffix table", "SET UTF-8\nSFX A Y 2147483647\nSFX A 0 s .\n", "1\nword\n", aff},
        {"huge MAP", "SET UTF-8\nMAP 1000000\nMAP aá\n", "1\nword\n", aff},
    };
    for (const Case& c : cases) {
        QFile::remove(aff);
        QFile::remove(dic);
        if (!c.affBytes.isEmpty())
            WriteBytes(aff, c.affBytes);
        if (!c.dicBytes.isEmpty())
            WriteBytes(dic, c.dicBytes);
        const QString message = LoadError(aff, dic);
        EXPECT_TRUE(message.contains(c.named)) << c.what << ": " << message.toStdString();
    }
    // A folder where a file should be cannot be read either.
    QDir(dir.path()).mkdir("yy.aff");
    WriteBytes(dir.filePath("yy.dic"), "1\nword\n");
    EXPECT_TRUE(LoadError(dir.filePath("yy.aff"), dir.filePath("yy.dic")).contains("yy.aff"));

    // Tables whose counts the file backs are taken.
    WriteBytes(aff, "SET UTF-8\nREP 2\nREP a b\nREP c d\nSFX A Y 1\nSFX A 0 s .\n");
    WriteBytes(dic, "1\nword/A\n");
    EXPECT_EQ(LoadError(aff, dic), "");
    EXPECT_TRUE(TSpeller(aff, dic).Spell(u"words"));

    // A count after a byte-order mark, and a count with a comment, are fine.
    WriteBytes(aff, "SET UTF-8\n");
    WriteBytes(dic, "\xEF\xBB\xBF"
                    "2 words\nword\nother\n");
    EXPECT_EQ(LoadError(aff, dic), "");
    EXPECT_TRUE(TSpeller(aff, dic).Spell(u"other"));
}

} // namespace
