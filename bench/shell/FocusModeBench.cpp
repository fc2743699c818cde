// Focus mode benchmark. For each generated document (100 KB, 1 MB, 10 MB), in
// a process of its own: the CPU of a typed character (keyPressEvent, the
// change and the repaint that follows) at the end and in the middle with focus
// mode off and on (paragraph, sentence, line), rounds of each interleaved so
// that the machine's load falls on all alike; and a full repaint of the view
// (what scrolling costs) off and on. Figures as ratios to focus mode off.
// Usage: bench_focusmode [folder for the documents]  (default: a temporary folder)
#include "editor/FocusMode.h"
#include "editor/SuperRichEdit.h"

#include "BenchEditorWindow.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <map>
#include <vector>

namespace {

double RepaintRound(TSuperRichEdit& edit, int count) {
    const double start = CpuMs();
    for (int i = 0; i < count; ++i)
        edit.viewport()->repaint();
    return (CpuMs() - start) / count;
}

struct TMode {
    const char* Name;
    bool On;
    TFocusUnit Unit;
};
const TMode Modes[] = {{"off", false, fuParagraph},
                       {"paragraph", true, fuParagraph},
                       {"sentence", true, fuSentence},
                       {"line", true, fuLine}};

void SetMode(TSuperRichEdit& edit, const TMode& mode) {
    edit.FocusMode().SetUnit(mode.Unit);
    edit.FocusMode().SetEnabled(mode.On);
    QApplication::processEvents();
}

int RunOne(const QString& path) {
    const QString text = ReadBenchText(path);

    TBenchEditorWindow window;
    window.Load(text);
    TSuperRichEdit* edit = &window.Edit();
    edit->FocusMode().SetDimColor(FocusDimColor(QColor(192, 192, 192), Qt::black, 35));

    const int end = edit->document()->characterCount() - 1;
    const int middle = edit->document()->characterCount() / 2;
    std::printf("%s", qPrintable(QFileInfo(path).fileName()));
    for (const int position : {end, middle}) {
        QTextCursor caret(edit->document());
        caret.setPosition(position);
        edit->setTextCursor(caret);
        QApplication::processEvents();
        std::map<const char*, std::vector<double>> perChar;
        for (int round = 0; round < 7; ++round)
            for (const TMode& mode : Modes) {
                SetMode(*edit, mode);
                perChar[mode.Name].push_back(TypeKeysMs(*edit, 30));
            }
        const double off = Median(perChar["off"]);
        std::printf("\t%.3f", off);
        for (const TMode& mode : Modes)
            if (mode.On)
                std::printf("\t%.2fx", Median(perChar[mode.Name]) / off);
    }
    std::map<const char*, std::vector<double>> repaint;
    for (int round = 0; round < 7; ++round)
        for (const TMode& mode : {Modes[0], Modes[1]}) {
            SetMode(*edit, mode);
            repaint[mode.Name].push_back(RepaintRound(*edit, 5));
        }
    const double off = Median(repaint["off"]);
    std::printf("\t%.2f\t%.2fx\n", off, Median(repaint["paragraph"]) / off);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    return RunForEachDocument(
        app.arguments(), RunOne,
        "document\tchar at end ms (off)\tparagraph\tsentence\tline\t"
        "char in middle ms (off)\tparagraph\tsentence\tline\tfull repaint ms (off)\ton",
        "target: a typed character with focus mode on <= 1.15x off (end of 1 MB, middle of "
        "10 MB)");
}
