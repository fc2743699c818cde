#pragma once

// What the benchmarks share: the generated documents, CPU time, peak memory.

#include "base/FontValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A document of about `bytes` bytes of prose in folder, made by the prose
// generator (support/make_prose.py) unless it is there already. Ends the process with a message
// when it cannot be made.
QString BenchDocument(const QString& folder, const QString& name, qint64 bytes);
// A generated document's text (UTF-8). Ends the process with a message when
// it cannot be read.
QString ReadBenchText(const QString& path);
// The three documents every benchmark compares: 100 KB, 1 MB and 10 MB.
QStringList StandardBenchDocuments(const QString& folder);

// The benchmarks run on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise; called before the application object is made.
void DefaultToOffscreenPlatform();

// The driver of the per-document benchmarks. Run as "--one <document>", it
// measures that document with runOne. Otherwise it makes the standard
// documents in the folder given as the first argument (or a temporary one),
// prints the header, runs this program with "--one <document>" for each, each
// in a process of its own so that its peak memory is the document's, then
// prints the footer.
int RunForEachDocument(const QStringList& arguments,
                       const std::function<int(const QString& document)>& runOne,
                       const char* header, const char* footer);

// CPU milliseconds used by the process so far.
double CpuMs();
// Peak resident memory of the process, in MB.
double PeakMb();
double Median(std::vector<double> values);
// Milliseconds of the fastest of `runs` calls of work.
double BestMs(int runs, const std::function<void()>& work);

// The font every editor benchmark lays its documents out in.
inline TFontValue BenchFont() {
    TFontValue font;
    font.Name = QStringLiteral("Courier New");
    font.Size = 12;
    font.Color = 0x00C0C0C0;
    return font;
}
