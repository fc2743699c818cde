// Long paragraphs: the CPU of a key typed at the end of a document of one
// paragraph of 1, 2, 4, 8, 16, 32 and 64 KB (keyPressEvent, the change and
// the repaint that follows), and its ratio to the 1 KB paragraph's, to show
// from which length on a paragraph's size weighs on each key. In each round
// every length is loaded in turn and typed in, so that the machine's load
// falls on all alike; the ratio is the median of the rounds' ratios.
// Usage: bench_longparagraph [folder for the documents]  (default: a temporary folder)
#include "BenchEditorWindow.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Lengths[] = {1, 2, 4, 8, 16, 32, 64}; // KB
constexpr int Rounds = 9;
constexpr int WarmKeys = 7;
constexpr int KeysPerRound = 42;
constexpr double Threshold = 1.5;

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    // Generated prose with its line ends made spaces: one paragraph.
    const QString prose =
        ReadBenchText(BenchDocument(folder, QStringLiteral("paragraph_source.txt"), 80'000))
            .simplified();

    std::vector<QString> paragraphs;
    for (const int kb : Lengths)
        paragraphs.push_back(prose.left(prose.lastIndexOf(u' ', kb * 1000)));

    TBenchEditorWindow window;
    TSuperRichEdit& edit = window.Edit();
    const int count = int(paragraphs.size());
    std::vector<std::vector<double>> perKey(count), ratio(count);
    for (int round = 0; round < Rounds; ++round) {
        std::vector<double> cost(count);
        for (int i = 0; i < count; ++i) {
            window.Load(paragraphs[i]);
            edit.SetSelStart(edit.TextLength());
            // The first keys after a load set off what the load left to do.
            TypeKeysMs(edit, WarmKeys);
            cost[i] = TypeKeysMs(edit, KeysPerRound);
            perKey[i].push_back(cost[i]);
        }
        for (int i = 0; i < count; ++i)
            ratio[i].push_back(cost[i] / cost[0]);
    }

    std::printf("paragraph\tkey at end ms\tratio to 1 KB (lowest-highest)\n");
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const auto [low, high] = std::minmax_element(ratio[i].begin(), ratio[i].end());
        const double median = Median(ratio[i]);
        if (first < 0 && median >= Threshold)
            first = i;
        std::printf("%d KB\t%.3f\t%.2fx (%.2f-%.2f)\n", Lengths[i], Median(perKey[i]), median, *low,
                    *high);
    }
    if (first < 0)
        std::printf("a key costs less than %.1fx the 1 KB paragraph's up to 64 KB\n", Threshold);
    else
        std::printf("a key first costs %.1fx the 1 KB paragraph's or more at %d KB\n", Threshold,
                    Lengths[first]);
    return 0;
}
