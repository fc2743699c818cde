// What the statistics cost the main thread in a real editor, for 1 MB and
// 10 MB of prose:
//   - the first count after loading: the whole text read and counted at
//     once (ReadText + CountText, or the per-paragraph counts' Totals), and
//     the same read in slices between events, as the statistics thread gets it;
//   - typing: the change notification of each typed character (merged into
//     the pending range) and the fetch step of the next background recount;
//   - a large paste, read in slices.
// Worst and median of each; the goal is no main-thread step above 8 ms.
//
// usage: bench_statthread [folder for the generated documents (kept)]

#include "BenchSupport.h"
#include "editor/SuperRichEdit.h"
#include "statistics/DocumentCounts.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"
#include "statistics/ParagraphCounter.h"
#include "statistics/Statistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "bench_statthread: %s\n", qPrintable(message));
    std::exit(1);
}

// The prose generator is deterministic: a document already in the folder is
// the one it would make again.
double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

struct TSummary {
    double Median = 0, Max = 0;
    size_t Count = 0;
};

TSummary Summarise(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), ms.size()};
}

void Row(const char* what, const TSummary& s) {
    std::printf("  %-46s median %8.4f ms   worst %8.4f ms   (%zu)\n", what, s.Median, s.Max,
                s.Count);
}

// Reads a pending change the way the program does: slices from the timer
// between events; gives the time of each slice.
std::vector<double> Slices(TDocumentCounts& counts) {
    std::vector<double> slices;
    for (;;) {
        QElapsedTimer t;
        t.start();
        if (!counts.Advance())
            break;
        slices.push_back(Ms(t));
    }
    return slices;
}

void Check(TDocumentCounts& counts, const TSuperRichEdit& edit) {
    if (counts.Totals() != ScanText(TrimForCount(edit.ReadText())))
        Fail(QStringLiteral("the per-paragraph counts differ from a whole count"));
}

void Measure(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read " + path);
    const QString text = QString::fromUtf8(file.readAll());

    TSuperRichEdit edit;
    edit.resize(1000, 800);
    edit.show();
    QElapsedTimer t;
    t.start();
    edit.SetText(text);
    edit.ApplyDocumentFormat(TFontValue{QStringLiteral("Liberation Serif"), 12}, 10, 6, 0);
    const double loadMs = Ms(t);
    QCoreApplication::processEvents();
    std::printf("\n%s: %.2f MB, %d paragraphs; SetText + format %.0f ms\n",
                qPrintable(QFileInfo(path).fileName()), double(text.size()) / 1e6,
                edit.document()->blockCount(), loadMs);

    // --- The first count after loading.
    t.restart();
    CountText(TrimForCount(edit.ReadText()));
    std::printf("  first count, ReadText + CountText at once       %8.2f ms\n", Ms(t));
    {
        TDocumentCounts counts(edit.document());
        t.restart();
        PublishCounts(counts.Totals());
        std::printf("  first count, per-paragraph Totals at once       %8.2f ms\n", Ms(t));
    }
    // Followed from before the load, as the main window's counts are. The
    // handler connected first starts the clock for the counts' own handler.
    edit.SetText(QString());
    QElapsedTimer notification;
    QObject::connect(edit.document(), &QTextDocument::contentsChange,
                     [&] { notification.start(); });
    TDocumentCounts counts(edit.document());
    counts.Totals();
    edit.SetText(text);
    edit.ApplyDocumentFormat(TFontValue{QStringLiteral("Liberation Serif"), 12}, 10, 6, 0);
    std::vector<double> fetches;
    t.restart();
    if (counts.FetchStep())
        Fail(QStringLiteral("a loaded document was read in one fetch step"));
    fetches.push_back(Ms(t));
    const std::vector<double> loadSlices = Slices(counts);
    double total = 0;
    for (double s : loadSlices)
        total += s;
    t.restart();
    TStatisticsThread::TCountStep step = counts.FetchStep();
    fetches.push_back(Ms(t));
    if (!step)
        Fail(QStringLiteral("no counts once the slices were read"));
    step(); // on the statistics thread in the program
    std::printf("  first count in slices: %zu slices, %.1f ms in all\n", loadSlices.size() + 1,
                total + fetches[0]);
    Row("  one slice", Summarise(loadSlices));
    Row("  fetch step", Summarise(fetches));
    Check(counts, edit);

    // --- Typing: bursts of three characters at random places in the middle
    // half, then the fetch step of the recount that follows.
    std::vector<double> merged, keystroke, fetch, perRecount;
    double mergedMs = 0;
    // Handlers run in the order they were connected: this one, after the
    // counts' handler, stops the clock.
    QObject::connect(edit.document(), &QTextDocument::contentsChange, [&] {
        mergedMs = Ms(notification); // the counts' handler ran before this one
    });
    QRandomGenerator random(7);
    for (int recount = 0; recount < 200; ++recount) {
        const int length = edit.TextLength();
        edit.SetSelStart(int(random.bounded(length / 4, length * 3 / 4)));
        double recountMs = 0;
        for (char c : {'a', 'b', ' '}) {
            QElapsedTimer key;
            key.start();
            QTest::keyClick(&edit, c);
            keystroke.push_back(Ms(key));
            merged.push_back(mergedMs);
            recountMs += mergedMs;
        }
        t.restart();
        step = counts.FetchStep();
        fetch.push_back(Ms(t));
        recountMs += fetch.back();
        perRecount.push_back(recountMs);
        if (!step)
            Fail(QStringLiteral("typing needed more than one slice"));
        step();
    }
    std::printf("  typing (200 recounts after three characters each):\n");
    Row("  notification (merged into the pending range)", Summarise(merged));
    Row("  fetch step", Summarise(fetch));
    Row("  statistics per recount (3 notifications + fetch)", Summarise(perRecount));
    Row("  the whole keystroke in the editor, for scale", Summarise(keystroke));
    Check(counts, edit);

    // --- A large paste: a tenth of the document in the middle.
    edit.SetSelStart(edit.TextLength() / 2);
    edit.ReplaceSelection(text.left(text.size() / 10));
    std::vector<double> pasteSteps;
    t.restart();
    step = counts.FetchStep();
    pasteSteps.push_back(Ms(t));
    if (!step) {
        const std::vector<double> more = Slices(counts);
        pasteSteps.insert(pasteSteps.end(), more.begin(), more.end());
        t.restart();
        step = counts.FetchStep();
        pasteSteps.push_back(Ms(t));
    }
    step();
    Row("paste of a tenth of the text: fetch and slices", Summarise(pasteSteps));
    Check(counts, edit);
    std::printf("  whole-document recounts after unfit notifications: %d\n", counts.Rebuilds());
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString doc1 = BenchDocument(folder, QStringLiteral("doc_1m.txt"), 1'000'000);
    const QString doc10 = BenchDocument(folder, QStringLiteral("doc_10m.txt"), 10'000'000);

    TExpressionEvaluator evaluator;
    BindFormulaVariables(evaluator);
    SetPageEvaluator(&evaluator);
    SetPageFormula(evaluator, DefaultPageFormula);

    std::printf("Main-thread cost of the statistics; slices of %d characters\n",
                TDocumentCounts(nullptr).SliceSize());
    Measure(doc1);
    Measure(doc10);

    SetPageEvaluator(nullptr);
    return 0;
}
