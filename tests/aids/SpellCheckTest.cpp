// The word rules, "Change all" and the run itself, with the real en_US.
#include "aids/SpellCheck.h"

#include "SpellTestSupport.h"
#include "TestDictionaries.h"
#include "TestUtils.h"

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Collects every word FindNextWord reports, in order; the result is also the reference the
// SpellWords split is compared with further down.
QStringList Words(const QString& text) {
    QStringList words;
    qsizetype start = 0;
    qsizetype end = 0;
    // FindNextWord sets start and an exclusive end and returns false when no word is left; the
    // search resumes at end + 1, past the character that ended the word.
    for (qsizetype from = 0; FindNextWord(text, from, start, end); from = end + 1)
        words << text.mid(start, end - start);
    return words;
}

TEST(SpellCheckWords, WordsAreLettersDigitsAndApostrophesInside) {
    // An apostrophe belongs to a word only between two letters, so "x1'b" splits because a digit
    // is not a letter; letters outside the basic plane count by code point, while an emoji
    // separates words.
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
    // The expected text shows CR LF, LF and CR each turned into a single CR.
    EXPECT_EQ(SpellCheckText("a\r\nb\nc\rd"), "a\rb\rc\rd");
}

TEST(SpellCheckWords, ChangeAllReplacesWholeWordsOnly) {
    // Digits count as word characters here but an underscore does not: of "tehx xteh teh1 2teh
    // _teh_" only the last is replaced. Count is the number of replacements, and inserted text is
    // not searched again, as the "teh teh" row shows.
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
        {"Teh TEH teh tEH", "teh", "the", "The THE the the", 4},     // each in its own case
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
    // FindWholeWords gives the start index of each whole-word match: "ab" at 0 and 5.
    EXPECT_EQ(FindWholeWords(u"ab x ab", u"ab"), QList<int>({0, 5}));
}

// The words of a paragraph as text: a word that is counted but not looked up
// stands in brackets.
QString Marked(const QString& paragraph, const TSpellWordRules& rules) {
    QStringList marked;
    for (const TSpellWord& w : SpellWords(paragraph, rules)) {
        const QString word = paragraph.mid(w.Start, w.End - w.Start);
        // A word whose Check is false is counted but not looked up; parentheses let one string
        // show both kinds.
        marked << (w.Check ? word : u'(' + word + u')');
    }
    return marked.join(u' ');
}

TEST(SpellCheckWords, TheWordsOfAParagraphAndTheOnesLeftAlone) {
    const struct {
        const char* text;
        bool capitals; // the setting "Ignore words in CAPITALS"
        const char* words;
    } cases[] = {
        {"", true, ""},
        {"isn't it, don’t 'quoted'", true, "isn't it don’t quoted"},
        {"abc123 1990s x2 ok", true, "(abc123) (1990s) (x2) ok"},
        {"café café Zürich", true, "café café Zürich"}, // NFD and NFC alike
        {"see https://exampel.org/pathh?q=wurd now", true,
         "see (https) (exampel) (org) (pathh) (q) (wurd) now"},
        {"(http://x.exampel.org/a-b), then", true, "(http) (x) (exampel) (org) (a) (b) then"},
        {"at www.exampel.org. Or WWW.Exampel.com", true,
         "at (www) (exampel) (org) Or (WWW) (Exampel) (com)"},
        {"awww.no and ://lone", true, "awww no and lone"},
        {"write jon.doe@exampel.com, today", true, "write (jon) (doe) (exampel) (com) today"},
        {"<mailto:jon@exampel.org> @handle a@b", true, "(mailto) (jon) (exampel) (org) handle a b"},
        {"NASA and DON'T say I OK", true, "(NASA) and (DON'T) say I (OK)"},
        {"NASA and DON'T say I OK", false, "NASA and DON'T say I OK"},
        {"McDONALD ÉCOLE 日本語", true, "McDONALD (ÉCOLE) 日本語"},
        {"..a nnote with a mistaek", true, "a nnote with a mistaek"}, // notes are text too
        {"..TODO fix", true, "(TODO) fix"},
    };
    for (const auto& c : cases) {
        TSpellWordRules rules;
        rules.IgnoreCapitals = c.capitals;
        EXPECT_EQ(Marked(QString::fromUtf8(c.text), rules), QString::fromUtf8(c.words)) << c.text;
    }
    // Long runs without a space are walked once: each word of them is found
    // and none is looked up (a walk per mark would take hours here).
    for (const QString& mark :
         {QStringLiteral("x@y."), QStringLiteral("a://"), QStringLiteral("www.b.")}) {
        // 50,000 copies of the mark followed by "z": at least one word per copy must come back,
        // and the address rules must claim every one of them.
        const QString run = mark.repeated(50000) + QStringLiteral("z");
        const QList<TSpellWord> words = SpellWords(run, {});
        ASSERT_GE(words.size(), 50000) << mark.toStdString();
        EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](const TSpellWord& w) {
            return w.Check;
        })) << mark.toStdString();
    }
    // With no dot "a@a@..." is no address, so each of the 100,000 "a" words stays checked.
    const QString plainRun = QStringLiteral("a@").repeated(100000);
    EXPECT_EQ(SpellWords(plainRun, {}).size(), 100000); // no dot: no address
    EXPECT_TRUE(SpellWords(plainRun, {}).first().Check);

    // The words are the ones of the walk word by word.
    const QString text = QString::fromUtf8("rock 'n' roll, x1'b 𝐀𝐁c");
    QStringList plain;
    for (const TSpellWord& w : SpellWords(text, {}))
        plain << text.mid(w.Start, w.End - w.Start);
    // On this text, with apostrophes, a digit and letters outside the basic plane, SpellWords must
    // give the same boundaries as the FindNextWord walk.
    EXPECT_EQ(plain, Words(text));
}

TEST(SpellCheckWords, ChangeAllTakesTheCaseOfEachOccurrence) {
    // In these rows an all-capital occurrence makes the new word all capitals; otherwise the new
    // word's first letter, after a leading apostrophe, takes the case of the occurrence's first
    // letter and the rest stays as typed: "Iphone" with "iPhone" gives "IPhone", "teh" with "The"
    // gives "the".
    const struct {
        const char* occurrence;
        const char* shown;
        const char* newWord;
        const char* result;
    } cases[] = {
        {"teh", "teh", "the", "the"},
        {"Teh", "teh", "the", "The"},
        {"TEH", "teh", "the", "THE"},
        {"teh", "Teh", "The", "the"},
        {"TEH", "Teh", "The", "THE"},
        {"tEH", "teh", "the", "the"},
        {"Iphone", "iphone", "iPhone", "IPhone"},
        {"iphone", "Iphone", "iPhone", "iPhone"},
        {"Teh", "teh", "", ""},
        {"Teh", "teh", "'the", "'The"},
        {"Ärger", "ärger", "ärgern", "Ärgern"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchCase(QString::fromUtf8(c.occurrence), QString::fromUtf8(c.shown),
                            QString::fromUtf8(c.newWord)),
                  QString::fromUtf8(c.result))
            << c.occurrence << " " << c.newWord;
    // Each entry is start, length and the case-matched text for one whole occurrence; "tehx" is
    // not one.
    EXPECT_EQ(ChangeAllReplacements(u"Teh, teh. TEH tehx", u"teh", "the"),
              QList<TWordReplacement>({{0, 3, "The"}, {5, 3, "the"}, {10, 3, "THE"}}));
    // Addresses stay as they are.
    EXPECT_EQ(ChangeAllReplacements(u"teh www.teh.org teh@x.org\rhttp://a/teh teh", u"teh", "the"),
              QList<TWordReplacement>({{0, 3, "the"}, {39, 3, "the"}}));
}

TEST(SpellCheckWords, TheSentenceAroundAWord) {
    const struct {
        const char* text;
        const char* word;
        const char* sentence;
    } cases[] = {
        {"One. The blarg is here! Last one.", "blarg", "The blarg is here!"},
        {"blarg at the start", "blarg", "blarg at the start"},
        {"First para.\rSecond blarg para\rThird.", "blarg", "Second blarg para"},
        {"Wait... blarg. x", "blarg", "blarg."},
    };
    // SentenceAround takes the word's start and end and sets sentenceStart, so the returned
    // sentence must equal the slice of text at that index; a CR bounds a sentence, and the "..."
    // in the last row ends the one before blarg.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const qsizetype start = text.indexOf(QString::fromUtf8(c.word));
        qsizetype sentenceStart = -1;
        const QString sentence =
            SentenceAround(text, start, start + qstrlen(c.word), sentenceStart);
        EXPECT_EQ(sentence, QString::fromUtf8(c.sentence)) << c.text;
        EXPECT_EQ(text.mid(sentenceStart, sentence.size()), sentence) << c.text;
    }
    // A very long sentence is cut at spaces, about 120 characters either side.
    const QString words = QStringLiteral("word ").repeated(100);
    const QString text = words + "blarg " + words;
    qsizetype sentenceStart = 0;
    // words is 500 characters, so "blarg" spans 500 to 505; the excerpt keeps whole words on both
    // sides, and the last check ties the word's place in it back to sentenceStart.
    const QString sentence = SentenceAround(text, 500, 505, sentenceStart);
    EXPECT_TRUE(sentence.startsWith("word ")) << sentence.toStdString();
    EXPECT_TRUE(sentence.endsWith(" word")) << sentence.toStdString();
    EXPECT_LE(sentence.size(), 250);
    EXPECT_EQ(sentence.indexOf("blarg"), 500 - sentenceStart);
}

// An editor made of a string, for the run's own rules.
class TStringHost : public TSpellCheckHost {
public:
    // The whole document: ReadText returns it and the replace calls edit it in place.
    QString Text;
    int SelStart = 0;
    int SelLength = 0;
    // Ask hands these out front first; Asked and Questions record every word shown, Errors gathers
    // ShowError messages and ChooseDictionary problems, Changed the names from DictionaryChanged.
    std::deque<TSpellAnswer> Answers;
    QStringList Asked;
    QList<TSpellQuestion> Questions;
    QStringList Errors;
    QStringList Changed;

    QString ReadText() override { return Text; }
    void Select(int start, int length) override {
        SelStart = start;
        SelLength = length;
    }
    void ReplaceSelection(const QString& text) override {
        Text.replace(SelStart, SelLength, text);
        // The selection collapses to the end of the inserted text.
        SelStart += int(text.size());
        SelLength = 0;
    }
    void ReplaceAll(const QList<TWordReplacement>& replacements) override {
        // Applied from last to first so that a replacement of another length does not shift the
        // starts still to be applied; this relies on the list being in ascending order.
        for (qsizetype i = replacements.size() - 1; i >= 0; --i)
            Text.replace(replacements[i].Start, replacements[i].Length, replacements[i].Text);
    }
    TSpellAnswer Ask(const TSpellQuestion& question) override {
        Asked << question.Word;
        Questions << question;
        // Running out of scripted answers fails the test and returns a default-constructed answer
        // instead of stopping the run.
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
        // -1 picks no dictionary; the problem text is kept in Errors for the tests to check.
        return -1;
    }
    void ShowError(const QString& message) override { Errors << message; }
};

class SpellCheckRun : public ::testing::Test {
protected:
    TSpellCheckSetup Setup() const {
        TSpellCheckSetup setup;
        // en_US from the test's system dictionary folder, with the user dictionary in the
        // fixture's temporary folder.
        setup.Dictionaries = FindDictionaries({TestSystemDictionaryFolder()});
        setup.Dictionary = "en_US";
        setup.UserDictionaryPath = Dir.filePath("user.dic");
        return setup;
    }
    QTemporaryDir Dir;
    TStringHost Host;
    // The list of words omitted for the whole session; Omit all adds to it.
    QStringList Ignored;
};

TEST_F(SpellCheckRun, ChangeAllFromTheMiddleCountsEveryOccurrenceAndGoesOnAfterIt) {
    Host.Text = "blarg one, blarg two blarg zorp";
    // Omit once on the first blarg, Change all on the second: all three become "word", the earlier
    // one included, then zorp is asked and omitted.
    Host.Answers = {{saOmitOnce, {}, -1}, {saChangeAll, "word", -1}, {saOmitOnce, {}, -1}};
    const TSpellCheckOutcome outcome = RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Host.Text, "word one, word two word zorp");
    EXPECT_EQ(Host.Asked, QStringList({"blarg", "blarg", "zorp"}));
    EXPECT_TRUE(outcome.Completed);
    EXPECT_EQ(outcome.WordsChecked, 6);
    EXPECT_EQ(outcome.WordsChanged, 3);
    // The last word shown is the selection the run ends with.
    EXPECT_EQ(Host.SelStart, 24);
    // zorp stands at 24 in "word one, word two word zorp" and is four characters long.
    EXPECT_EQ(Host.SelLength, 4);
}

TEST_F(SpellCheckRun, AUserDictionaryThatCannotBeWrittenIsReportedByName) {
    WriteBytes(Dir.filePath("file"), "x");
    TSpellCheckSetup setup = Setup();
    // A path below a plain file cannot be created, so saving the added word fails; the run still
    // completes, reports one error naming the path and leaves the text unchanged.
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
    // Omit all puts the word in Ignored rather than the user dictionary, and with no added word no
    // file is created.
    EXPECT_EQ(Ignored, QStringList({"blarg"}));
    EXPECT_FALSE(QFile::exists(Dir.filePath("user.dic")));
}

TEST_F(SpellCheckRun, AddressesAndWordsInCapitalsAreCountedButNotShown) {
    Host.Text = "The BLARGH mision\r\nat https://blarg.exampel.org/ or blarg@exampel.org";
    Host.Answers = {{saOmitOnce, {}, -1}};
    TSpellCheckOutcome outcome = RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Host.Asked, QStringList({"mision"}));
    // Twelve words: The, BLARGH, mision, at, the four of the URL, or, and the three of the
    // address; only mision is unknown and not in capitals.
    EXPECT_EQ(outcome.WordsChecked, 12);

    // With the setting off, words in capitals are looked up like any other.
    TSpellCheckSetup setup = Setup();
    setup.Rules.IgnoreCapitals = false;
    Host.Asked.clear();
    Host.Answers = {{saOmitOnce, {}, -1}, {saOmitOnce, {}, -1}};
    outcome = RunSpellCheck(Host, setup, Ignored);
    EXPECT_EQ(Host.Asked, QStringList({"BLARGH", "mision"}));
    EXPECT_TRUE(outcome.Completed);
}

TEST_F(SpellCheckRun, TheQuestionShowsTheSentenceAroundTheWord) {
    Host.Text = "First one.\r\nIt has a blarg in it! Last.";
    Host.Answers = {{saOmitOnce, {}, -1}};
    RunSpellCheck(Host, Setup(), Ignored);
    ASSERT_EQ(Host.Questions.size(), 1);
    EXPECT_EQ(Host.Questions[0].Sentence, "It has a blarg in it!");
    // "It has a " is nine characters, so the word starts at 9 within the sentence.
    EXPECT_EQ(Host.Questions[0].WordInSentence, 9);
    EXPECT_TRUE(Host.Questions[0].Suggestions.contains("blare"))
        << Host.Questions[0].Suggestions.join(u',').toStdString();
}

TEST_F(SpellCheckRun, AChangeIntoTheWordItselfIsAnOmitOnce) {
    Host.Text = "blarg zorp blarg";
    // Changing blarg into blarg counts as Omit once, so the third word is asked again; Change all
    // into zorp itself leaves the text alone, and only the last answer changes anything.
    Host.Answers = {{saChange, "blarg", -1}, {saChangeAll, "zorp", -1}, {saChange, "word", -1}};
    const TSpellCheckOutcome outcome = RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Host.Text, "blarg zorp word");
    EXPECT_EQ(Host.Asked, QStringList({"blarg", "zorp", "blarg"}));
    EXPECT_EQ(outcome.WordsChanged, 1);
}

TEST_F(SpellCheckRun, ChangeAllMatchesTheCaseOfEachOccurrence) {
    Host.Text = "Teh cat. teh dog.\rTEH END, tehx teh";
    Host.Answers = {{saChangeAll, "The", -1}, {saOmitOnce, {}, -1}};
    const TSpellCheckOutcome outcome = RunSpellCheck(Host, Setup(), Ignored);
    EXPECT_EQ(Host.Text, "The cat. the dog.\rTHE END, tehx the");
    // The scan goes on after the word shown, to the next unknown one.
    EXPECT_EQ(Host.Asked, QStringList({"Teh", "tehx"}));
    // Teh, teh, TEH and the final teh are replaced in their own case; tehx is another word and is
    // asked next.
    EXPECT_EQ(outcome.WordsChanged, 4);
}

} // namespace
