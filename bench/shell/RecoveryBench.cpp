// Recovery copy benchmark. For each generated document (100 KB, 1 MB, 10 MB):
//   - ReadText: the whole text at once, as a save takes it (best of 5);
//   - the sliced reading the recovery copies use: its longest slice (the
//     longest the window waits for it) and its total, and how many slices;
//   - the ratios of both to ReadText;
//   - writing one copy on the writer's thread (header with length and
//     checksum, the text in UTF-8, written atomically), best of 5, the part
//     of it that makes the bytes, and its ratio to reading the same file as
//     a document is read (bytes and decoding).
// Usage: bench_recovery [folder for the documents]  (default: a temporary folder)
#include "document/DocumentFile.h"
#include "document/RecoveryCopies.h"
#include "editor/SlicedReadText.h"
#include "editor/SuperRichEdit.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

namespace {

int RunOne(const QString& path) {
    TSuperRichEdit edit;
    edit.SetText(ReadBenchText(path));

    QString whole;
    const double readTextMs = BestMs(5, [&] { whole = edit.ReadText(); });

    double longestMs = 0;
    double totalMs = 0;
    int slices = 0;
    for (int run = 0; run < 5; ++run) {
        TSlicedReadText reader(edit.document());
        QString sliced;
        bool done = false;
        reader.Start([&](QString text) {
            sliced = std::move(text);
            done = true;
        });
        double runTotal = 0;
        double runLongest = 0;
        while (!done) {
            // Each round of events runs one slice.
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            runTotal += ms;
            runLongest = std::max(runLongest, ms);
        }
        if (sliced != whole) {
            std::fprintf(stderr, "the sliced text differs from ReadText\n");
            return 1;
        }
        // The best run, as for ReadText.
        if (run == 0 || runTotal < totalMs) {
            totalMs = runTotal;
            longestMs = runLongest;
            slices = reader.Slices();
        }
    }
    // One copy as the writer's thread writes it, against reading the file.
    const double readFileMs =
        BestMs(5, [&] { (void)DecodeDocument(ReadDocumentFile(path)).Text.size(); });
    QTemporaryDir folder;
    TRecoverySnapshot snapshot;
    snapshot.Key = QStringLiteral("doc-bench");
    snapshot.Time = QDateTime::currentDateTimeUtc();
    snapshot.Text = whole;
    // Of which: the bytes (UTF-8, line ends, checksum) before the disk.
    const double bytesMs = BestMs(5, [&] { (void)RecoveryCopyBytes(snapshot).size(); });
    bool written = true;
    const double copyMs = BestMs(5, [&] {
        QString error;
        written = WriteRecoveryCopy(folder.path(), snapshot, &error) && written;
    });
    if (!written) {
        std::fprintf(stderr, "a recovery copy could not be written\n");
        return 1;
    }
    std::printf("%s\t%.1f\t%.2f\t%.1f\t%d\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\t%.2f\n",
                qPrintable(QFileInfo(path).fileName()), readTextMs, longestMs, totalMs, slices,
                longestMs / readTextMs, totalMs / readTextMs, readFileMs, bytesMs, copyMs,
                copyMs / readFileMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    return RunForEachDocument(app.arguments(), RunOne,
                              "document\tReadText ms\tlongest slice ms\tsliced total ms\tslices\t"
                              "longest slice / ReadText\tsliced total / ReadText\t"
                              "read file ms\tcopy bytes ms\tcopy write ms\tcopy write / read file",
                              "target: longest slice well under 16 ms for every document; the "
                              "copy is written off the window's thread");
}
