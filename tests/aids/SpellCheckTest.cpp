// The word rules, "Change all" and the run itself, with the real en_US.
#include "aids/SpellCheck.h"

#include "SpellTestSupport.h"
#include "TestDictionaries.h"
#include "TestUtils.h"

#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

QStringList Words(const QString& text) {
    QStringList words;
    qsizetype start = 0;
    qsizetype end = 0;
    for (qsizetype from = 0; FindNextWord(text, from, start, end); from = end + 1)
        words << text.mid(start, end - start);
    return words;
}

TEST(SpellCheckWords, WordsAreLettersDigitsAndApostrophesInside) {
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {" \r.,;-", {}},
        {"one two", {"one", "two"}},
        {"isn't don’t", {"isn't", "don’t"}},     // contractions are one word
        {"'quoted' ’rock’", {"quoted", "rock"}}, // not between two letters
        {"rock 'n' roll", {"rock", "n", "roll"}},
        {"x1'b abc123 1990s", {"x1", "b", "abc123", "1990s"}}, // a digit is no letter
        {"well-known e-mail", {"well", "known", "e", "mail"}},
        {"café naïve Zürich", {"café", "naïve", "Zürich"}},
        {"cafe\u0301 ok", {"cafe\u0301", "ok"}}, // combining accent
        {"λόγος и слово", {"λόγος", "и", "слово"}},
        {"日本語です。", {"日本語です"}},
        {"𝐀𝐁c 😀d", {"𝐀𝐁c", "d"}}, // outside the basic plane: by code point
        {"a\rb\r\rc", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(QString::fromUtf8(c.text)), c.words) << c.text;

    EXPECT_TRUE(HasDigit(u"abc123"));
    EXPECT_TRUE(HasDigit(u"٣abc")); // any decimal digit
    EXPECT_FALSE(HasDigit(u"abc"));
    EXPECT_EQ(SpellCheckText("a\r\nb\nc\rd"), "a\rb\rc\rd");
}

TEST(SpellCheckWords, ChangeAllReplacesWholeWordsOnly) {
    const struct {
        const char* text;
        const char* word;
        const char* newWord;
        const char* result;
        int count;
    } cases[] = {
        {"teh cat, teh dog teh", "teh", "the", "the cat, the dog the", 3}, // start and end
        {"teh", "teh", "the", "the", 1},
        {"tehx xteh teh1 2teh _teh_", "teh", "the", "tehx xteh teh1 2teh _the_", 1},
        {"Teh TEH teh", "teh", "the", "Teh TEH the", 1},             // exact case only
        {"teh's teh’s l'teh", "teh", "the", "teh's teh’s l'teh", 0}, // apostrophes inside
        {"'teh' teh.", "teh", "the", "'the' the.", 2},
        {"teh teh", "teh", "teh teh", "teh teh teh teh", 2}, // the insertion is not searched
        {"aa aaa aa", "aa", "a", "a aaa a", 2},
        {"éteh tehé teh", "teh", "the", "éteh tehé the", 1},
        {"𝐀teh teh𝐀 teh", "teh", "the", "𝐀teh teh𝐀 the", 1},
        {"a teh b", "teh", "", "a  b", 1},
        {"nothing here", "teh", "the", "nothing here", 0},
    };
    for (const auto& c : cases) {
        const TReplaceResult r = ReplaceWholeWords(
            QString::fromUtf8(c.text), QString::fromUtf8(c.word), QString::fromUtf8(c.newWord));
        EXPECT_EQ(r.Text, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(r.Count, c.count) << c.text;
    }
    EXPECT_EQ(FindWholeWords(u"ab x ab", u"ab"), QList<int>({0, 5}));
}

// An editor made of a string, for the run's own rules.
class TStringHost : public TSpellCheckHost {
public:
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
    std::deque<TSpellAnswer> Answers;
    QStringList Asked;
    QStringList Errors;
    QStringList Changed;

    QString ReadText() override { return Text; }
    void Select(int start, int length) override {
        SelStart = start;
        SelLength = length;
    }
    void ReplaceSelection(const QString& text) override {
        Text.replace(SelStart, SelLength, text);
        SelStart += int(text.size());
        SelLength = 0;
    }
    void ReplaceAll(const QList<int>& starts, int length, const QString& text) override {
        for (qsizetype i = starts.size() - 1; i >= 0; --i)
            Text.replace(starts[i], length, text);
    }
    TSpellAnswer Ask(const TSpellQuestion& question) override {
        Asked << question.Word;
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected word " << question.Word.toStdString();
            return {};
        }
        const TSpellAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void DictionaryChanged(const QString& name) override { Changed << name; }
    int ChooseDictionary(const QString& problem, const QStringList&) override {
        Errors << problem;
        return -1;
    }
    void ShowError(const QString& message) override { Errors << message; }
};

class SpellCheckRun : public ::testing::Test {
protected:
    TSpellCheckSetup Setup() const {
        TSpellCheckSetup setup;
        setup.Dictionaries = FindDictionaries({TestSystemDictionaryFolder()});
        setup.Dictionary = "en_US";
        setup.UserDictionaryPath = Dir.filePath("user.dic");
        return setup;
    }
    QTemporaryDir Dir;
    TStringHost Host;
    QStringList Ignored;
};

TEST_F(SpellCheckRun, ChangeAllFromTheMiddleCountsEveryOccurrenceAndGoesOnAfterIt) {
    Host.Text = "blarg one, blarg two blarg zorp";
    Host.Answers = {{saOmitOnce, {}, -1}, {saChangeAll, "word", -1}, {saOmitOnce, {}, -1}};
    const TSpellCheckOutcome outcome = RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Host.Text, "word one, word two word zorp");
    EXPECT_EQ(Host.Asked, QStringList({"blarg", "blarg", "zorp"}));
    EXPECT_TRUE(outcome.Completed);
    EXPECT_EQ(outcome.WordsChecked, 6);
    EXPECT_EQ(outcome.WordsChanged, 3);
    // The last word shown is the selection the run ends with.
    EXPECT_EQ(Host.SelStart, 24);
    EXPECT_EQ(Host.SelLength, 4);
}

TEST_F(SpellCheckRun, AUserDictionaryThatCannotBeWrittenIsReportedByName) {
    WriteBytes(Dir.filePath("file"), "x");
    TSpellCheckSetup setup = Setup();
    setup.UserDictionaryPath = Dir.filePath("file/user.dic");
    Host.Text = "Frobnix";
    Host.Answers = {{saAddToDictionary, "Frobnix", -1}};
    const TSpellCheckOutcome outcome = RunSpellCheck(Host, setup, Ignored);
    EXPECT_TRUE(outcome.Completed);
    ASSERT_EQ(Host.Errors.size(), 1);
    EXPECT_TRUE(Host.Errors[0].contains(setup.UserDictionaryPath)) << Host.Errors[0].toStdString();
    EXPECT_EQ(Host.Text, "Frobnix");
}

TEST_F(SpellCheckRun, NoWordsInTheUserDictionaryMeansNoFileWritten) {
    Host.Text = "blarg";
    Host.Answers = {{saOmitAll, {}, -1}};
    RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Ignored, QStringList({"blarg"}));
    EXPECT_FALSE(QFile::exists(Dir.filePath("user.dic")));
}

} // namespace
