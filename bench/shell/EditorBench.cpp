// Editor surface benchmark. For each generated document (100 KB, 1 MB, 10 MB),
// in a process of its own so that peak memory is the document's:
//   - open: SetText + ApplyDocumentFormat + the first paint of the view;
//   - typing: CPU time of one typed character through keyPressEvent, its change
//     callback and the repaint that follows, at the end and in the middle;
//     again with typewriter scrolling at the middle, and as a ratio to the first;
//   - peak memory (ru_maxrss).
// Usage: bench_editor [folder for the documents]  (default: a temporary folder)
#include "editor/SuperRichEdit.h"

#include "BenchSupport.h"
#include <QAbstractTextDocumentLayout>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// CPU milliseconds per typed character at a position, the median of rounds of
// `count` characters each.
double TypingCost(QTextEdit& edit, int position, int count) {
    QTextCursor caret(edit.document());
    caret.setPosition(position);
    edit.setTextCursor(caret);
    QApplication::processEvents();
    std::vector<double> perChar;
    for (int round = 0; round < 5; ++round) {
        const double start = CpuMs();
        for (int i = 0; i < count; ++i) {
            const QChar c = QChar(u'a' + (i % 26));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (i % 26), Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (i % 26), Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &release);
            QApplication::processEvents(); // the repaint the keystroke asked for
        }
        perChar.push_back((CpuMs() - start) / count);
    }
    return Median(perChar);
}

int RunOne(const QString& path) {
    const QString text = ReadBenchText(path);

    QWidget window;
    window.resize(1280, 1024);
    auto* edit = new TSuperRichEdit(&window);
    edit->setGeometry(190, 10, 900, 1000);
    window.show();
    QApplication::processEvents();
    bool modified = false;
    bool recountRequested = false;
    edit->OnChange = [&] {
        modified = true;
        recountRequested = true;
    };

    // Open: load, format as the settings say, show the first screen.
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = CpuMs();
    edit->SetText(text);
    edit->ApplyDocumentFormat(BenchFont(), 0, 75, 110);
    edit->SetSelStart(0);
    edit->SetSelLength(0);
    edit->ClearUndoHistory();
    edit->viewport()->repaint();
    const double openWall = wall.nsecsElapsed() / 1e6;
    const double openCpu = CpuMs() - cpuStart;

    // Paragraphs are laid out as they come into view: there is no background
    // layout to wait for before timing keystrokes.
    QApplication::processEvents();

    const double atEnd = TypingCost(*edit, edit->document()->characterCount() - 1, 40);
    const double inMiddle = TypingCost(*edit, edit->document()->characterCount() / 2, 40);
    edit->SetTypingLine(50);
    const double typewriterEnd = TypingCost(*edit, edit->document()->characterCount() - 1, 40);
    const double typewriterMiddle = TypingCost(*edit, edit->document()->characterCount() / 2, 40);
    // Off again, measured once more: the ratio takes the mean of both.
    edit->SetTypingLine(0);
    const double atEndAgain = TypingCost(*edit, edit->document()->characterCount() - 1, 40);
    const double inMiddleAgain = TypingCost(*edit, edit->document()->characterCount() / 2, 40);
    const double offEnd = (atEnd + atEndAgain) / 2;
    const double offMiddle = (inMiddle + inMiddleAgain) / 2;

    const double peakMb = PeakMb();
    delete edit;

    // Reference: the stock widget with its own layout and no paragraph format,
    // in the same process, so that the machine's load shows in both.
    auto* plain = new QTextEdit(&window);
    plain->setGeometry(190, 10, 900, 1000);
    plain->show();
    plain->setPlainText(text);
    plain->document()->documentLayout()->documentSize();
    QApplication::processEvents();
    const double plainEnd = TypingCost(*plain, plain->document()->characterCount() - 1, 10);
    const double plainMiddle = TypingCost(*plain, plain->document()->characterCount() / 2, 10);

    std::printf("%s\t%.1f\t%.1f\t%.3f\t%.3f\t%.1f\t%.3f\t%.3f\t%.3f (%.2fx)\t%.3f (%.2fx)\n",
                qPrintable(QFileInfo(path).fileName()), openWall, openCpu, atEnd, inMiddle, peakMb,
                plainEnd, plainMiddle, typewriterEnd, typewriterEnd / offEnd, typewriterMiddle,
                typewriterMiddle / offMiddle);
    std::fflush(stdout);
    return modified && recountRequested ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    return RunForEachDocument(
        app.arguments(), RunOne,
        "document\topen ms (wall)\topen ms (cpu)\tchar at end ms\tchar in middle ms\t"
        "peak MB\tstock QTextEdit: char at end ms\tchar in middle ms\t"
        "typewriter scrolling: char at end ms\tchar in middle ms",
        "targets: char at end <= 0.5 ms (all), char in middle <= 1 ms (1 MB), "
        "10 MB open < 1000 ms, 10 MB peak < 150 MB, typewriter scrolling <= 1.15x off");
}
