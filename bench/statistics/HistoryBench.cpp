// The writing history's costs:
//   - reading a file of 10 years of daily rows for 50 documents: the last 30
//     days and the last year's days straight from the file, the whole file
//     (what the history reads on its thread at start), and the history's
//     Days() for the same ranges once loaded (what the History page asks);
//   - typing: CPU per typed key at the end of 1 MB of prose in a real editor,
//     with the history fed each change against without it, in alternating
//     rounds of one run (the goal: at most 1.05x).
//
// usage: bench_history [folder for the generated documents (kept)]

#include "BenchSupport.h"
#include "editor/SuperRichEdit.h"
#include "statistics/HistoryStore.h"
#include "statistics/WritingHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "bench_history: %s\n", qPrintable(message));
    std::exit(1);
}

const QDate LastDay(2026, 12, 31);

void MakeTenYears(const QString& path) {
    THistoryStore store(path);
    if (!store.Open().Usable())
        Fail(QStringLiteral("cannot make %1").arg(path));
    QList<THistoryRow> rows;
    const QDate first = LastDay.addYears(-10).addDays(1);
    for (QDate day = first; day <= LastDay; day = day.addDays(1))
        for (int d = 0; d < 50; ++d)
            rows.append({QStringLiteral("/home/writer/Documents/novel/chapter-%1.txt").arg(d), day,
                         qint64(100 + (day.dayOfYear() * 7 + d) % 900), qint64(d % 40), 30 + d});
    if (store.Add(rows).Fault != THistoryFault::None)
        Fail(QStringLiteral("cannot write %1").arg(path));
    std::printf("history file: %lld rows, %.1f MB\n", qlonglong(rows.size()),
                double(QFile(path).size()) / 1e6);
}

void BenchReading(const QString& path) {
    THistoryStore store(path);
    if (!store.Open().Usable())
        Fail(QStringLiteral("cannot open %1").arg(path));
    QList<TWritingDay> days;
    const auto read = [&](QDate first) {
        return BestMs(10, [&] { store.ReadDays(first, LastDay, days); });
    };
    const double month = read(LastDay.addDays(-29));
    const std::size_t monthDays = days.size();
    const double year = read(LastDay.addYears(-1).addDays(1));
    const std::size_t yearDays = days.size();
    const double all = read(QDate());
    std::printf("from the file: last 30 days %.2f ms (%zu days), last year %.2f ms (%zu days), "
                "all 10 years %.2f ms (%lld days)\n",
                month, monthDays, year, yearDays, all, qlonglong(days.size()));

    QElapsedTimer t;
    t.start();
    TWritingHistory history(path);
    while (!history.Loaded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double load = double(t.nsecsElapsed()) / 1e6;
    const double pageMonth = BestMs(20, [&] { history.Days(LastDay.addDays(-29), LastDay); });
    const double pageYear =
        BestMs(20, [&] { history.Days(LastDay.addYears(-1).addDays(1), LastDay); });
    std::printf("history loaded in %.1f ms (on its thread); Days(): last 30 days %.3f ms, last "
                "year %.3f ms\n",
                load, pageMonth, pageYear);
}

// CPU ms per key of keys typed at the end of the editor.
double TypeKeys(TSuperRichEdit& editor, int keys) {
    const double start = CpuMs();
    for (int i = 0; i < keys; ++i)
        QTest::keyClick(&editor, i % 6 == 5 ? Qt::Key_Space : Qt::Key_A);
    QCoreApplication::processEvents();
    return (CpuMs() - start) / keys;
}

void BenchTyping(const QString& documentFolder, const QString& historyPath) {
    QFile file(BenchDocument(documentFolder, QStringLiteral("doc_1m.txt"), 1'000'000));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read the 1 MB document"));
    TSuperRichEdit editor;
    editor.resize(800, 600);
    editor.show();
    editor.SetText(QString::fromUtf8(file.readAll()));
    editor.SetSelStart(editor.TextLength());
    QCoreApplication::processEvents();

    TWritingHistory history(historyPath);
    history.DocumentEntered(QStringLiteral("/bench.txt"), 0);
    bool on = false;
    editor.OnChange = [&] {
        if (on)
            history.TextChanged();
    };
    TypeKeys(editor, 200); // warm up
    // Each round in the other order, so that neither side always types into
    // the longer text or after the other's work.
    const int rounds = 20, keys = 200;
    std::vector<double> off, with;
    for (int r = 0; r < rounds; ++r) {
        for (const bool withHistory : {r % 2 == 0, r % 2 != 0}) {
            on = withHistory;
            (withHistory ? with : off).push_back(TypeKeys(editor, keys));
        }
    }
    const double offMs = Median(off), withMs = Median(with);
    std::printf("typing at the end of 1 MB: %.4f ms CPU per key without the history, %.4f ms "
                "with it: %.3fx (goal at most 1.05x)\n",
                offMs, withMs, withMs / offMs);
    const double changed = BestMs(5, [&] {
        for (int i = 0; i < 100000; ++i)
            history.TextChanged();
    });
    std::printf("TextChanged alone: %.3f us per change\n", changed * 1000 / 100000);
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString documents = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString path = temp.filePath(QStringLiteral("history.sqlite"));
    MakeTenYears(path);
    BenchReading(path);
    BenchTyping(documents, temp.filePath(QStringLiteral("typing.sqlite")));
    return 0;
}
