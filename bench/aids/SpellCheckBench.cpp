// The spell check over a document of 100,000 correctly spelled words (en_US):
//   - bare Hunspell: Hunspell_spell over the words, already in UTF-8 bytes;
//   - the speller: TSpeller::Spell over the same words (conversion included);
//   - the run: RunSpellCheck, from the editor's text to the counts, with the
//     dictionary loaded and the user dictionary read;
//   - F7: the main window's whole command on the document in its editor.
// Each figure is the best of several rounds; the ratios compare the run with
// the bare calls of the same process. The document is made here from words
// the dictionary accepts (checked before anything is timed).
// Usage: bench_spellcheck
#include "BenchSupport.h"
#include "aids/HunSpell.h"
#include "aids/SpellCheck.h"
#include "aids/SpellDictionaries.h"
#include "app/DralApplication.h"
#include "base/AppInfo.h"
#include "desktop/Questions.h"
#include "document/DocumentSession.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"
#include "shell/FormMain.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <hunspell/hunspell.h>
#include <vector>

namespace {

// Both the timed TSpeller and the bare Hunspell handle load these two files, so every figure
// depends on them.
const QString Aff = QStringLiteral("/usr/share/hunspell/en_US.aff");
const QString Dic = QStringLiteral("/usr/share/hunspell/en_US.dic");
// main fails unless the scan finds exactly this many words, so MakeDocument must write exactly
// this count.
constexpr int DocumentWords = 100000;

// Prints and exits with status 1. It is called wherever a correct document would have taken
// another path, so no figure is printed for a run that did something else.
[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "bench_spellcheck: %s\n", qPrintable(message));
    std::exit(1);
}

// Prose-like text: sentences of 6 to 20 common words, five to a paragraph,
// with commas, contractions and numbers among them.
QString MakeDocument(const TSpeller& speller) {
    // The list is split on single spaces, so contractions such as "isn't" and numbers such as
    // "2nd" stay whole words.
    const QStringList words =
        QStringLiteral(
            "the of and to in is was that for it with as his on be at by had not are but from or "
            "have an they which one you were her all she there would their we him been has when "
            "who will more no if out so said what up its about into than them can only other new "
            "some could time these two may then do first any my now such like our over man me even "
            "most made after also did many before must through back years where much your way well "
            "down should because each just those people how too little state good very make world "
            "still own see men work long get here between both life being under never day same "
            "another know while last might us great old year off come since against go came right "
            "used take three house morning evening river window letter garden quiet story writer "
            "page paragraph chapter careful gentle bright narrow winter summer travel isn't don't "
            "couldn't wouldn't it's 1990 42 2nd")
            .split(u' ');
    // This check runs before anything is timed, so a word the installed dictionary lacks stops the
    // bench here rather than inside a timed loop.
    for (const QString& w : words)
        if (!speller.Spell(w))
            Fail("the dictionary rejects \"" + w + "\"");
    // The fixed seed gives the same document on every run, so figures from different runs compare.
    QRandomGenerator random(20261216);
    QString text;
    text.reserve(DocumentWords * 7);
    int written = 0;
    while (written < DocumentWords) {
        for (int s = 0; s < 5 && written < DocumentWords; ++s) {
            // bounded(15) gives 0 to 14, so sentences run from 6 to 20 words. They are clipped to
            // the words still owed: with 3 words left the length is 3, and the total lands exactly
            // on DocumentWords.
            const int length = std::min(6 + int(random.bounded(15)), DocumentWords - written);
            for (int i = 0; i < length; ++i) {
                QString w = words[random.bounded(int(words.size()))];
                // This capitalizes a sentence's first word, for example "isn't" to "Isn't". A
                // number such as "1990" is unchanged.
                if (i == 0)
                    w[0] = w[0].toUpper();
                text += w;
                // The last word of a sentence takes ". ". The others take ", " about one time in
                // eight, else a space.
                text += i + 1 == length          ? QStringLiteral(". ")
                        : random.bounded(8) == 0 ? QStringLiteral(", ")
                                                 : QStringLiteral(" ");
            }
            written += length;
        }
        // Each paragraph ends with CR LF after five sentences, or fewer when the words run out.
        text += QStringLiteral("\r\n");
    }
    return text;
}

// The editor of the run: the text, never a dialog.
class TQuietHost : public TSpellCheckHost {
public:
    explicit TQuietHost(const QString& text) : Text(text) {}
    QString ReadText() override { return Text; }
    void Select(int, int) override {}
    // Every callback that would only come from a misspelling, a change, a dictionary problem or an
    // error calls Fail, so a timed run that reaches one never yields a figure.
    void ReplaceSelection(const QString&) override { Fail("a change in a correct document"); }
    void ReplaceAll(const QList<TWordReplacement>&) override { Fail("a change"); }
    TSpellAnswer Ask(const TSpellQuestion& q) override { Fail("misspelled: " + q.Word); }
    void DictionaryChanged(const QString&) override {}
    int ChooseDictionary(const QString& problem, const QStringList&) override { Fail(problem); }
    void ShowError(const QString& message) override { Fail(message); }
    // This is a reference, not a copy, so the string must outlive the host. In main that string is
    // text, which lives to the end.
    const QString& Text;
};

// The completion message is the only question F7 may ask here.
class TBenchQuestions : public TQuestions {
public:
    // Holds the text of the last question asked, which is printed at the end.
    QString Last;
    QMessageBox::StandardButton Ask(QMessageBox::Icon, const QString& text,
                                    QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton) override {
        Last = text;
        // Every question is answered Ok, so the completion message closes without anyone present.
        return QMessageBox::Ok;
    }
    bool AskSaveFileName(const QString&, QString&, const QString&, const QString&,
                         const QString&) override {
        return false;
    }
    bool AskOpenFile(const QString&, QString&, const QString&, const QString&,
                     const QString&) override {
        return false;
    }
    bool AskColor(unsigned&) override { return false; }
    // Any dialog means the run found something to show, which a correct document must not cause.
    int Exec(QDialog&) override { Fail("a dialog in a correct document"); }
};

} // namespace

int main(int argc, char** argv) {
    // Both variables are set before the application object is built, so the run needs no display
    // and no sound device.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    TDralApplication app(argc, argv);
    // The temporary folder serves as the program folder, so the config store and the user
    // dictionary are written there and removed at exit.
    QTemporaryDir programFolder;
    InitAppInfo(programFolder.filePath("dral"), "1.0.0.0");
    InitConfigStore(AppInfo().ProgramPath);

    // Each round builds and destroys its own speller inside the lambda, so this times the
    // dictionary load alone.
    const double loadMs = BestMs(3, [] { TSpeller speller(Aff, Dic); });
    TSpeller speller(Aff, Dic);
    const QString text = MakeDocument(speller);

    // The words as the scan finds them, and as bare Hunspell takes them.
    const QString scanText = SpellCheckText(text);
    QStringList words;
    std::vector<QByteArray> utf8;
    qsizetype start = 0;
    qsizetype end = 0;
    // Words are taken from scanText, the text as the scan sees it. Each word is encoded to UTF-8
    // here, outside the timing, so the bare figure leaves out the conversion that TSpeller::Spell
    // includes.
    for (qsizetype from = 0; FindNextWord(scanText, from, start, end); from = end + 1) {
        words << scanText.mid(start, end - start);
        utf8.push_back(words.last().toUtf8());
    }
    if (words.size() != DocumentWords)
        Fail(QStringLiteral("the document has %1 words").arg(words.size()));

    // The handle is created outside BestMs, so the bare figure holds the spelling calls alone.
    Hunhandle* bare = Hunspell_create(Aff.toUtf8().constData(), Dic.toUtf8().constData());
    const double bareMs = BestMs(5, [&] {
        for (const QByteArray& w : utf8)
            if (!Hunspell_spell(bare, w.constData()))
                Fail("misspelled: " + QString::fromUtf8(w));
    });
    Hunspell_destroy(bare);
    const double spellerMs = BestMs(5, [&] {
        for (const QString& w : words)
            if (!speller.Spell(w))
                Fail("misspelled: " + w);
    });

    TSpellCheckSetup setup;
    setup.Dictionaries = FindDictionaries({QStringLiteral("/usr/share/hunspell/")});
    setup.Dictionary = QStringLiteral("en_US");
    setup.UserDictionaryPath = programFolder.filePath("dict/user.dic");
    QStringList ignored;
    TQuietHost host(text);
    int checked = 0;
    // Each round is a complete run, from reading the host's text to the outcome. checked keeps the
    // count from the last round.
    const double runMs = BestMs(5, [&] {
        const TSpellCheckOutcome o = RunSpellCheck(host, setup, ignored);
        if (!o.Completed)
            Fail("the run did not complete");
        checked = o.WordsChecked;
    });

    TBenchQuestions questions;
    // The main window's questions now go to the bench's object. This is undone only after the
    // block below has destroyed the window.
    SetQuestions(&questions);
    double f7Ms = 0;
    {
        TfrmMain window;
        window.show();
        window.findChild<TSuperRichEdit*>("rchMain")->SetText(text);
        QApplication::processEvents();
        // This is the main window's whole F7 command. TBenchQuestions answers its completion
        // message, so each round returns without a user.
        f7Ms = BestMs(3, [&] { window.CheckSpelling(); });
        window.MarkUnmodified();
    }
    SetQuestions(nullptr);

    std::printf("Spell check of %d words (en_US, no misspellings), best of several runs:\n",
                checked);
    std::printf("  dictionary load (TSpeller)      %8.1f ms\n", loadMs);
    // The rate is words per millisecond scaled to seconds: for example, 100,000 words in 50 ms
    // gives 2,000,000 words/s.
    std::printf("  bare Hunspell_spell, UTF-8      %8.1f ms  (%.0f words/s)\n", bareMs,
                DocumentWords / bareMs * 1000);
    std::printf("  TSpeller::Spell                 %8.1f ms  = %.2fx bare\n", spellerMs,
                spellerMs / bareMs);
    // The first ratio compares the run with the bare calls. The second adds the dictionary load,
    // which the run also pays.
    std::printf("  RunSpellCheck (load + scan)     %8.1f ms  = %.2fx bare, %.2fx bare + load\n",
                runMs, runMs / bareMs, runMs / (bareMs + loadMs));
    std::printf(
        "  F7 in the main window           %8.1f ms  = %.2fx bare + load   [target < 500 ms]\n",
        f7Ms, f7Ms / (bareMs + loadMs));
    // Newlines become spaces so the message prints on one line. This changes Last in place, which
    // nothing reads afterwards.
    std::printf("  completion message: %s\n", qPrintable(questions.Last.replace(u'\n', u' ')));
    // These run in the reverse order of InitAppInfo and InitConfigStore.
    DoneConfigStore();
    DoneAppInfo();
    return 0;
}
