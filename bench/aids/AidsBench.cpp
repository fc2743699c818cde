// Writing aids benchmark. Each figure comes with a reference measured in the
// same run, so that the machine's load shows in both:
//   - Replace All of a word occurring 10,000 times in a 1 MB document, in the
//     real editor, against loading that document; with the undo steps it took,
//     the change notifications it sent and the longest step the statistics
//     then take on the main thread;
//   - note extraction from a 10 MB document with 1,000 notes, against reading
//     the editor's text (which the notes list also does);
//   - the notes filter over 10,000 notes, against its 250 ms timer and against
//     the bare substring test of the same notes;
//   - Find Next of a word that is nowhere in a 10 MB document (the longest
//     search there is), as a regular expression and with wrap around, against
//     the plain search down from the start.
// Usage: bench_aids
#include "aids/DocumentMarks.h"
#include "aids/FindReplace.h"
#include "aids/FormFindReplace.h"
#include "aids/FormNotes.h"
#include "aids/Marks.h"
#include "editor/SuperRichEdit.h"
#include "statistics/DocumentCounts.h"

#include "BenchSupport.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

// Deterministic prose: sentences of common words, paragraphs of 40 to 120
// words, CR LF between paragraphs.
class TProse {
public:
    QString Word() {
        static const char* const words[] = {
            "the",    "of",     "and",   "to",     "in",    "a",      "was",    "that",
            "her",    "it",     "with",  "his",    "had",   "for",    "she",    "as",
            "on",     "at",     "not",   "be",     "by",    "from",   "window", "morning",
            "letter", "garden", "quiet", "river",  "stone", "silver", "winter", "house",
            "road",   "bridge", "voice", "answer", "slow",  "bright", "under",  "across",
            "before", "after",  "never", "always", "small", "great",  "old",    "young"};
        return QString::fromLatin1(words[Next() % (sizeof(words) / sizeof(words[0]))]);
    }
    unsigned Next() {
        FState = FState * 1103515245u + 12345u;
        return FState >> 8;
    }

private:
    unsigned FState = 20261214;
};

// About `bytes` characters of prose; every `every`-th word is `special`.
QString MakeProse(qint64 bytes, int every, const QString& special, int* specials) {
    TProse prose;
    QString text;
    text.reserve(bytes + 200);
    int words = 0;
    int inParagraph = 0;
    int paragraphLength = 40 + int(prose.Next() % 80);
    *specials = 0;
    while (text.size() < bytes) {
        ++words;
        if (every > 0 && words % every == 0 && *specials < 10'000) {
            text += special;
            ++*specials;
        } else {
            text += prose.Word();
        }
        if (++inParagraph == paragraphLength) {
            text += QStringLiteral(".\r\n");
            inParagraph = 0;
            paragraphLength = 40 + int(prose.Next() % 80);
        } else {
            text += prose.Next() % 12 == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
        }
    }
    return text;
}

void ReplaceAllBench() {
    // 10,000 occurrences in 1 MB: about one word in 17.
    int occurrences = 0;
    const QString text = MakeProse(1'000'000, 17, QStringLiteral("lantern"), &occurrences);
    QWidget window;
    window.resize(1280, 1024);
    auto* edit = new TSuperRichEdit(&window);
    edit->setGeometry(190, 10, 900, 1000);
    window.show();
    QApplication::processEvents();

    QElapsedTimer wall;
    wall.start();
    edit->SetText(text);
    edit->ApplyDocumentFormat(BenchFont(), 0, 75, 110);
    edit->repaint();
    const double loadMs = wall.nsecsElapsed() / 1e6;
    edit->document()->documentLayout()->blockBoundingRect(edit->document()->lastBlock());
    TDocumentCounts counts(edit->document());
    counts.Totals();
    QApplication::processEvents();

    TFindReplace support(edit, &window);
    support.OnTextNotFound = [](const QString&) { std::fprintf(stderr, "not found\n"); };
    support.ShowReplace(QStringLiteral("lantern"));
    TfrmFindReplace& dialog = *support.ReplaceDialog();
    dialog.edReplace->setText(QStringLiteral("oil lamp"));
    edit->SetSelStart(0);
    QApplication::processEvents();

    int changes = 0;
    QObject::connect(edit->document(), &QTextDocument::contentsChange, [&] { ++changes; });
    int changeCallbacks = 0;
    edit->OnChange = [&] { ++changeCallbacks; };
    wall.restart();
    const int replaced = support.ReplaceAll(dialog);
    const double replaceMs = wall.nsecsElapsed() / 1e6;
    edit->repaint();
    const double withPaintMs = wall.nsecsElapsed() / 1e6;

    // The statistics catch up in slices: the longest single step.
    double longestStep = 0;
    double catchUp = 0;
    for (;;) {
        QElapsedTimer step;
        step.start();
        const bool worked = counts.Advance();
        const double ms = step.nsecsElapsed() / 1e6;
        if (!worked)
            break;
        longestStep = std::max(longestStep, ms);
        catchUp += ms;
    }
    const TTextCounts after = counts.Totals();

    const bool replacedAll = !edit->toPlainText().contains(QStringLiteral("lantern"));
    const int changesOfReplace = changes;
    const int callbacksOfReplace = changeCallbacks;
    edit->Undo();
    const bool oneStep =
        !edit->CanUndo() &&
        edit->toPlainText() == QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::printf("Replace All, 1 MB document, %d occurrences (replaced %d, all gone: %s)\n",
                occurrences, replaced, replacedAll ? "yes" : "NO");
    std::printf("  replace all        %8.1f ms   (%.2f x loading the document: %.1f ms)\n",
                replaceMs, replaceMs / loadMs, loadMs);
    std::printf("  with the repaint   %8.1f ms\n", withPaintMs);
    std::printf("  undo steps: %s; change notifications: %lld (editor callbacks %d)\n",
                oneStep ? "1" : "MORE THAN 1", qlonglong(changesOfReplace), callbacksOfReplace);
    std::printf("  statistics: longest main-thread step %.1f ms, all steps %.1f ms, "
                "%lld words after\n",
                longestStep, catchUp, qlonglong(after.Words));
}

void FindBench() {
    int unused = 0;
    QWidget window;
    auto* edit = new TSuperRichEdit(&window);
    edit->SetText(MakeProse(10'000'000, 0, QString(), &unused));
    TFindReplace support(edit, &window);
    support.OnTextNotFound = [](const QString&) {};
    support.ShowFind(QStringLiteral("lantern"));
    TfrmFindReplace& dialog = *support.FindDialog();

    // Each way in turn, five rounds, the median of each.
    const auto measure = [&](bool expression, const QString& text, bool wrap, bool down) {
        dialog.chkRegularExpression->setChecked(expression);
        dialog.chkWrapAround->setChecked(wrap);
        (down ? dialog.rbDown : dialog.rbUp)->setChecked(true);
        dialog.edFind->setText(text);
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            edit->SetSelStart(down ? 0 : edit->TextLength());
            edit->SetSelLength(0);
            QElapsedTimer wall;
            wall.start();
            support.FindNext(dialog, false);
            times.push_back(wall.nsecsElapsed() / 1e6);
        }
        return Median(times);
    };
    const double plain = measure(false, QStringLiteral("lantern"), false, true);
    const double expression = measure(true, QStringLiteral("lan\\w+rn"), false, true);
    const double wrapped = measure(false, QStringLiteral("lantern"), true, true);
    const double both = measure(true, QStringLiteral("lan\\w+rn"), true, true);
    const double up = measure(true, QStringLiteral("lan\\w+rn"), true, false);
    std::printf("Find Next of a word not in a 10 MB document\n");
    std::printf("  plain, down          %8.1f ms\n", plain);
    std::printf("  regular expression   %8.1f ms   (%.2f x plain)\n", expression,
                expression / plain);
    std::printf("  plain, wrap around   %8.1f ms   (%.2f x plain)\n", wrapped, wrapped / plain);
    std::printf("  both                 %8.1f ms   (%.2f x plain)\n", both, both / plain);
    std::printf("  both, up             %8.1f ms   (%.2f x plain)\n", up, up / plain);
}

void NotesBench() {
    // 10 MB with 1,000 notes spread evenly.
    int unused = 0;
    QString text = MakeProse(10'000'000, 0, QString(), &unused);
    const qsizetype step = text.size() / 1050;
    int notes = 0;
    QString withNotes;
    withNotes.reserve(text.size() + 64 * 1000);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\n', step); at >= 0 && notes < 1000;
         at = text.indexOf(u'\n', from + step)) {
        withNotes += QStringView(text).sliced(from, at + 1 - from);
        withNotes += QStringLiteral("..note %1: check the bridge scene\r\n").arg(notes++);
        from = at + 1;
    }
    withNotes += QStringView(text).sliced(from);
    text.clear();

    QWidget window;
    auto* edit = new TSuperRichEdit(&window);
    edit->SetText(withNotes);
    withNotes.clear();

    std::vector<double> read;
    std::vector<double> extract;
    std::vector<double> fromDocument;
    TNoteList list;
    TNoteList listed;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer wall;
        wall.start();
        const QString all = edit->ReadText();
        read.push_back(wall.nsecsElapsed() / 1e6);
        wall.restart();
        ExtractMarks(all, QStringLiteral(".."), list);
        extract.push_back(wall.nsecsElapsed() / 1e6);
        wall.restart();
        ExtractDocumentMarks(*edit->document(), QStringLiteral(".."), listed);
        fromDocument.push_back(wall.nsecsElapsed() / 1e6);
    }
    const double readMs = Median(read);
    const double extractMs = Median(extract);
    const double documentMs = Median(fromDocument);
    std::printf("Notes, 10 MB document (%lld characters), %lld notes (%lld from the paragraphs)\n",
                qlonglong(edit->TextLength()), qlonglong(list.size()), qlonglong(listed.size()));
    std::printf("  ExtractMarks on the text       %8.1f ms   (%.3f x reading the text: %.1f ms)\n",
                extractMs, extractMs / readMs, readMs);
    std::printf("  from the paragraphs (Ctrl+H)   %8.1f ms   (%.3f x reading the text)\n",
                documentMs, documentMs / readMs);
}

void FilterBench() {
    TNoteList notes;
    TProse prose;
    for (int i = 0; i < 10'000; ++i) {
        QString text = QStringLiteral("note %1:").arg(i);
        const int words = 4 + int(prose.Next() % 30);
        for (int w = 0; w < words; ++w)
            text += u' ' + prose.Word();
        notes.append(TNote{text, TMark(i * 100, i * 100 + 50)});
    }
    TfrmNotes dialog;
    dialog.resize(430, 460);
    dialog.show();
    QApplication::processEvents();
    // The dialog lays its items out a batch at a time; here every layout is
    // done at once, so that the figures hold the whole list.
    dialog.lbNotes->setLayoutMode(QListView::SinglePass);
    QElapsedTimer first;
    first.start();
    dialog.SetNotes(&notes);
    dialog.lbNotes->doItemsLayout();
    dialog.lbNotes->viewport()->repaint();
    const double firstMs = first.nsecsElapsed() / 1e6;

    // The filter as its timer applies it, until the list is laid out and drawn.
    const auto apply = [&](const QString& filter) {
        QElapsedTimer wall;
        wall.start();
        // What the timer's tick does.
        dialog.SetFilter(filter);
        dialog.ApplyFilter();
        dialog.FilterTimer->stop();
        dialog.lbNotes->doItemsLayout();
        dialog.lbNotes->viewport()->repaint();
        return wall.nsecsElapsed() / 1e6;
    };
    const auto bare = [&](const QString& filter) {
        QElapsedTimer wall;
        wall.start();
        int kept = 0;
        for (const TNote& note : notes)
            kept += filter.isEmpty() || note.Text.contains(filter, Qt::CaseInsensitive);
        const double ms = wall.nsecsElapsed() / 1e6;
        return kept >= 0 ? ms : 0.0;
    };
    std::printf("Notes filter, 10,000 notes (timer %d ms)\n", dialog.FilterTimer->interval());
    std::printf("  first measuring of all notes %8.1f ms (once per opening and width; in "
                "batches of %d in the dialog)\n",
                firstMs, 200);
    for (const QString& filter :
         {QStringLiteral("RIVER"), QStringLiteral("note"), QStringLiteral("zzz"), QString()}) {
        std::vector<double> times;
        std::vector<double> bareTimes;
        int shown = 0;
        for (int round = 0; round < 3; ++round) {
            apply(QStringLiteral("-")); // a different list first
            times.push_back(apply(filter));
            shown = dialog.lbNotes->count();
            bareTimes.push_back(bare(filter));
        }
        const double ms = Median(times);
        std::printf("  filter %-7s %5d shown  %8.1f ms   (%.2f of the timer; bare test %.2f ms)\n",
                    qPrintable(u'"' + filter + u'"'), shown, ms, ms / 250.0, Median(bareTimes));
    }
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    ReplaceAllBench();
    NotesBench();
    FilterBench();
    FindBench();
    std::printf("targets: replace all < 1000 ms with 1 undo step and 1 notification; "
                "extract < 100 ms; filter < 250 ms\n");
    return 0;
}
