// Speed of counting: CountText over 1 MB and 10 MB of prose next to `wc -w`
// on the same files, and what the main thread spends on the statistics after
// one-character edits in a 10 MB document kept by the per-paragraph counter.
//
// usage: bench_statistics [folder for the generated documents]

#include "BenchSupport.h"
#include "statistics/DocumentCounts.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"
#include "statistics/ParagraphCounter.h"
#include "statistics/Statistics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "bench_statistics: %s\n", qPrintable(message));
    std::exit(1);
}

struct TWc {
    double Ms;
    QString Words;
};

TWc MeasureWc(const QString& path, int runs) {
    TWc result{1e300, {}};
    for (int i = 0; i < runs; ++i) {
        QProcess wc;
        QElapsedTimer t;
        t.start();
        wc.start(QStringLiteral("wc"), {QStringLiteral("-w"), path});
        if (!wc.waitForFinished(60000) || wc.exitCode() != 0)
            Fail(QStringLiteral("wc -w failed"));
        result.Ms = std::min(result.Ms, double(t.nsecsElapsed()) / 1e6);
        result.Words = QString::fromLocal8Bit(wc.readAllStandardOutput()).section(u' ', 0, 0);
    }
    return result;
}

void CompareWithWc(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read " + path);
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    const double mb = double(bytes.size()) / 1e6;
    const double countMs = BestMs(10, [&] { CountText(TrimForCount(text)); });
    const TWc wc = MeasureWc(path, 10);
    std::printf("%-10s %6.2f MB  CountText %7.2f ms = %7.1f MB/s (%d words)   wc -w %7.2f ms = "
                "%7.1f MB/s (%s words)   ratio %.1fx\n",
                qPrintable(path.section(u'/', -1)), mb, countMs, mb / countMs * 1000,
                CurrentStatistics().Words, wc.Ms, mb / wc.Ms * 1000, qPrintable(wc.Words),
                wc.Ms / countMs);
}

struct TSummary {
    double Median, Max;
};

TSummary Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// The main thread's statistics step after edits: the change notification
// merged by the document's counts, then the changed paragraphs read, totals
// and publication (page formula).
void PerParagraphUpdates(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read " + path);
    const QString text = QString::fromUtf8(file.readAll());

    QTextDocument doc;
    doc.setPlainText(text);
    doc.documentLayout(); // as in the editor; notifications need it
    TDocumentCounts counts(&doc);
    const double resetMs = BestMs(1, [&] { counts.Totals(); });
    const double fullMs = BestMs(3, [&] { CountText(TrimForCount(text)); });
    const TTextStatistics whole = CurrentStatistics();

    double notifyMs = 0;
    // Handlers run in the order they were connected: the counts' one first,
    // then this one stops the clock started before the edit.
    QElapsedTimer notification;
    QObject::connect(&doc, &QTextDocument::contentsChange,
                     [&] { notifyMs = double(notification.nsecsElapsed()) / 1e6; });

    QRandomGenerator random(7);
    struct TKind {
        const char* Name;
        std::function<void(QTextCursor&)> Edit;
    } kinds[] = {
        {"type a letter", [](QTextCursor& c) { c.insertText(QStringLiteral("x")); }},
        {"press Enter", [](QTextCursor& c) { c.insertText(QStringLiteral("\n")); }},
        {"join two paragraphs",
         [](QTextCursor& c) {
             c.movePosition(QTextCursor::StartOfBlock);
             c.deletePreviousChar();
         }},
    };
    std::printf("\n%s: %d paragraphs; first count of every paragraph %.1f ms; CountText of the "
                "whole text %.1f ms\n",
                qPrintable(path.section(u'/', -1)), doc.blockCount(), resetMs, fullMs);
    for (const TKind& kind : kinds) {
        std::vector<double> notify, totals, step;
        for (int i = 0; i < 200; ++i) {
            QTextCursor cursor(&doc);
            cursor.setPosition(
                int(random.bounded(doc.characterCount() / 4, doc.characterCount() * 3 / 4)));
            notifyMs = -1;
            notification.start();
            kind.Edit(cursor);
            if (notifyMs < 0)
                Fail(QStringLiteral("no change notification"));
            QElapsedTimer t;
            t.start();
            PublishCounts(counts.Totals());
            const double totalsMs = double(t.nsecsElapsed()) / 1e6;
            notify.push_back(notifyMs);
            totals.push_back(totalsMs);
            step.push_back(notifyMs + totalsMs);
        }
        const TSummary n = Summarise(notify), t = Summarise(totals), s = Summarise(step);
        std::printf(
            "  %-20s notification %.4f ms (max %.4f), reading + totals + publication %.4f ms "
            "(max %.4f), step %.4f ms (max %.4f)\n",
            kind.Name, n.Median, n.Max, t.Median, t.Max, s.Median, s.Max);
    }
    // The counter's totals still equal a whole count of the edited text.
    QString edited;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        edited += b.text() + QStringLiteral("\r\n");
    CountText(TrimForCount(edited));
    const TTextStatistics recount = CurrentStatistics();
    PublishCounts(counts.Totals());
    std::printf("  after the edits: counts %s a whole count (%d words, was %d); recounts %d\n",
                CurrentStatistics() == recount ? "equals" : "DIFFERS FROM", recount.Words,
                whole.Words, counts.Rebuilds());
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);

    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString doc1 = BenchDocument(folder, QStringLiteral("doc_1m.txt"), 1'000'000);
    const QString doc10 = BenchDocument(folder, QStringLiteral("doc_10m.txt"), 10'000'000);

    TExpressionEvaluator evaluator;
    BindFormulaVariables(evaluator);
    SetPageEvaluator(&evaluator);
    SetPageFormula(evaluator, DefaultPageFormula);

    std::printf("wc locale: LANG=%s LC_ALL=%s; times are the best of 10 runs (wc includes "
                "starting the process)\n",
                qgetenv("LANG").constData(), qgetenv("LC_ALL").constData());
    CompareWithWc(doc1);
    CompareWithWc(doc10);
    PerParagraphUpdates(doc10);

    SetPageEvaluator(nullptr);
    return 0;
}
