// Spelling as you type, its checking thread: the real Hunspell with the
// system's en_US and small dictionaries written for the test.
#include "aids/LiveSpelling.h"

#include "SpellTestSupport.h"
#include "TestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LiveSpellingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Results are appended across answers; Check clears them before each batch.
        Live.OnResults = [this](const QList<TLiveSpellResult>& results) { Results += results; };
        Live.OnProblem = [this](const QString& problem) { Problems << problem; };
    }
    void OpenEnglish(const QStringList& ignored = {}, TSpellWordRules rules = {}) {
        // The user word list lives in the temporary folder, so a test has no saved words unless it
        // writes them itself.
        Live.Open(SystemHunspellFolder + "en_US.aff", SystemHunspellFolder + "en_US.dic",
                  Dir.filePath("user.dic"), ignored, rules);
    }
    // The misspelled words of each paragraph, checked as one batch.
    QList<QStringList> Check(const QStringList& paragraphs, bool urgent = true) {
        Results.clear();
        QList<TLiveSpellRequest> requests;
        for (int i = 0; i < paragraphs.size(); ++i)
            requests.append({quint64(i + 1), quint64(100 + i), paragraphs[i]});
        Live.Check(requests, urgent);
        // Answers come from the checking thread. The wait ends once there is one result per
        // paragraph, or after 10000 ms.
        const bool done =
            QTest::qWaitFor([&] { return Results.size() >= paragraphs.size(); }, 10000);
        EXPECT_TRUE(done) << "no answer for every paragraph";
        QList<QStringList> words(paragraphs.size());
        // Each result is placed by its key, so the order in which answers arrive does not matter
        // here.
        for (const TLiveSpellResult& r : Results) {
            const int i = int(r.Key) - 1;
            EXPECT_EQ(r.Token, quint64(100 + i));
            // Start and Length are offsets into the paragraph, counted in the same QString units
            // that mid takes.
            for (const TLiveSpellRange& range : r.Misspelled)
                words[i] << paragraphs[i].mid(range.Start, range.Length);
        }
        return words;
    }

    QTemporaryDir Dir;
    TLiveSpelling Live;
    QList<TLiveSpellResult> Results;
    QStringList Problems;
};

TEST_F(LiveSpellingTest, TheMisspelledWordsOfATableOfParagraphs) {
    OpenEnglish();
    const struct {
        QString Paragraph;
        QStringList Misspelled;
    } cases[] = {
        {"The quick brwn fox", {"brwn"}},
        {"", {}},
        {"I don't know; isn't it? isnt it?", {"isnt"}},
        {"Call 555 or room 12b, then 3rd floor", {}},
        {"NASA and ACME agree, but Teh does not", {"Teh"}},
        {"Write to jon.doe@exampel.com or see https://exampel.org/pagge and www.exampel.net", {}},
        {".. a note with a mistaek in it", {"mistaek"}},
        {"A café in Zürich", {"café", "Zürich"}},
        {"wrod wrod", {"wrod", "wrod"}},
    };
    QStringList paragraphs;
    for (const auto& c : cases)
        paragraphs << c.Paragraph;
    // The whole table goes as one batch. Numbers, words with digits, all-capital words, mail
    // addresses and web links are expected unmarked, and a repeated misspelling is reported at
    // each place it occurs.
    const QList<QStringList> found = Check(paragraphs);
    for (int i = 0; i < paragraphs.size(); ++i)
        EXPECT_EQ(found[i], cases[i].Misspelled) << paragraphs[i].toStdString();
}

TEST_F(LiveSpellingTest, CapitalsAreCheckedWhenTheRuleSaysSo) {
    TSpellWordRules rules;
    rules.IgnoreCapitals = false;
    OpenEnglish({}, rules);
    // With IgnoreCapitals set to false, all-capital words are checked: NASA is known and ACMEE is
    // not.
    EXPECT_EQ(Check({"NASA and ACMEE"})[0], QStringList{"ACMEE"});
    rules.IgnoreCapitals = true;
    // SetRules changes the rule on the open speller, and the next batch follows it.
    Live.SetRules(rules);
    EXPECT_EQ(Check({"NASA and ACMEE"})[0], QStringList());
}

TEST_F(LiveSpellingTest, ComposedAndDecomposedLettersAreOneWord) {
    WriteDictionary(Dir.path(), "fr_TEST", "UTF-8", {"un", "caf\xc3\xa9"});
    Live.Open(Dir.filePath("fr_TEST.aff"), Dir.filePath("fr_TEST.dic"), Dir.filePath("user.dic"),
              {}, {});
    // "cafe" plus U+0301 matches the composed entry, while "cafx" plus the same mark does not.
    const QString decomposed = QStringLiteral("un cafe\u0301 cafx\u0301");
    const QList<QStringList> found = Check({"un café", decomposed});
    EXPECT_EQ(found[0], QStringList());
    // The mark covers the letter and its accent.
    EXPECT_EQ(found[1], QStringList{QStringLiteral("cafx\u0301")});
}

TEST_F(LiveSpellingTest, UserWordsIgnoredWordsAndWordsAcceptedLater) {
    // The user list is written with a CRLF line end. Its word, and the ignored word, are then
    // expected to pass in other letter cases.
    WriteBytes(Dir.filePath("user.dic"), "Dralworth\r\n");
    OpenEnglish({"Frobnix"});
    EXPECT_EQ(Check({"dralworth FROBNIX Quuxly"})[0], QStringList{"Quuxly"});
    // Accept works while the speller is open. Accepting the lowercase form also clears the
    // capitalised one.
    Live.Accept("quuxly");
    EXPECT_EQ(Check({"Quuxly and quuxly"})[0], QStringList());
}

TEST_F(LiveSpellingTest, SuggestionsComeFromTheKeptDictionary) {
    OpenEnglish();
    // 7 is the most suggestions wanted; the list may be shorter.
    const QStringList suggestions = Live.Suggest("brwn", 7);
    // In this order: the end-to-end test picks the second one.
    EXPECT_EQ(suggestions.mid(0, 2), (QStringList{"brawn", "brown"}))
        << suggestions.join(", ").toStdString();
    EXPECT_LE(suggestions.size(), 7);
    EXPECT_LE(Live.Suggest("teh", 2).size(), 2);
    Live.Close();
    // After Close no dictionary is kept, so Suggest returns nothing.
    EXPECT_TRUE(Live.Suggest("brwn", 7).isEmpty());
}

TEST_F(LiveSpellingTest, ABrokenDictionaryIsToldByNameAndChecksNothing) {
    WriteBytes(Dir.filePath("xx_XX.aff"), "SET UTF-8\n");
    // A word list without its count cannot be loaded, and the problem has to name the .dic file.
    WriteBytes(Dir.filePath("xx_XX.dic"), "no count here\nword\n");
    Live.Open(Dir.filePath("xx_XX.aff"), Dir.filePath("xx_XX.dic"), Dir.filePath("user.dic"), {},
              {});
    // The report arrives asynchronously, so the test waits for it instead of reading it at once.
    ASSERT_EVENTUALLY(Problems.size() == 1, 5000);
    EXPECT_TRUE(Problems[0].contains(Dir.filePath("xx_XX.dic"))) << Problems[0].toStdString();
    EXPECT_FALSE(Live.IsOpen());
    Live.Check({{1, 1, "wrod"}}, true);
    EXPECT_EVENTUALLY(Live.Idle(), 5000);
    // The zero wait lets any queued callback run before the test checks that no result arrived.
    QTest::qWait(0);
    EXPECT_TRUE(Results.isEmpty());
    EXPECT_EQ(Problems.size(), 1);
}

TEST_F(LiveSpellingTest, ALongParagraphWithoutASpaceIsCheckedAsOneWord) {
    OpenEnglish();
    // 200 KiB of 'a' with no break is taken as a single word. It is reported whole, and Suggest
    // gives nothing for it.
    const QString run(200 * 1024, u'a');
    const QList<QStringList> found = Check({run + " wrod", "fine words"}, false);
    ASSERT_EQ(found[0].size(), 2);
    EXPECT_EQ(found[0][0].size(), run.size());
    EXPECT_EQ(found[0][1], "wrod");
    EXPECT_EQ(found[1], QStringList());
    EXPECT_TRUE(Live.Suggest(run, 7).isEmpty());
}

TEST_F(LiveSpellingTest, ANewDictionaryDropsTheAnswersOfTheOldOne) {
    OpenEnglish();
    EXPECT_EQ(Check({"wrod"})[0], QStringList{"wrod"});
    // The new dictionary holds only "wrod". Once it is opened, the answers must come from it, so
    // "word" becomes the misspelling.
    WriteDictionary(Dir.path(), "xx_TEST", "UTF-8", {"wrod"});
    Live.Open(Dir.filePath("xx_TEST.aff"), Dir.filePath("xx_TEST.dic"), Dir.filePath("user.dic"),
              {}, {});
    EXPECT_EQ(Check({"wrod word"})[0], QStringList{"word"});
}

} // namespace
