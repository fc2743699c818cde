// Spelling as you type in the main window, with the system's en_US. For each
// generated document (100 KB, 1 MB, 10 MB), in a process of its own:
//   - the underlines of the first screen: milliseconds from the text's first
//     paint until every paragraph in view was checked (the dictionary loads
//     meanwhile, on the checking thread);
//   - the whole document checked in the background: wall and CPU (both
//     threads), and the longest main-thread step meanwhile (the largest gap
//     between ticks of a 1 ms timer);
//   - the memory of the kept results: the marks' own estimate and the growth
//     of the resident set while the document was checked;
//   - the CPU of a typed character at the end and in the middle, with live
//     spelling on and off (medians of rounds, each followed by the pause after
//     which the edited paragraph is checked), and their ratios.
// Usage: bench_livespelling [folder for the documents]  (default: a temporary folder)
#include "BenchSupport.h"
#include "app/DralApplication.h"
#include "base/AppInfo.h"
#include "editor/SuperRichEdit.h"
#include "editor/WordMarks.h"
#include "settings/SuperIniFile.h"
#include "shell/FormMain.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double ResidentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// Serves events for that long without spinning (processEvents with a time
// does not wait for events), so that the CPU measured is the program's.
void WaitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every paragraph in the view was checked.
bool ViewChecked(TSuperRichEdit& edit) {
    const QTextDocument* doc = edit.document();
    const int top = edit.verticalScrollBar()->value();
    const int bottom = top + edit.viewport()->height();
    const int first = doc->documentLayout()->hitTest(QPointF(0, top), Qt::FuzzyHit);
    for (QTextBlock b = doc->findBlock(std::max(first, 0)); b.isValid(); b = b.next()) {
        const QRectF rect = doc->documentLayout()->blockBoundingRect(b);
        if (rect.top() > bottom)
            break;
        if (!edit.WordMarks().Checked(b))
            return false;
    }
    return true;
}

bool AllChecked(TSuperRichEdit& edit) {
    if (!edit.WordMarks().AllAsked())
        return false;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        if (!edit.WordMarks().Checked(b))
            return false;
    return true;
}

struct TTypingCost {
    double PerChar = 0;  // CPU ms per typed character
    double PerPause = 0; // CPU ms of the pause after the keys (the paragraph checked again)
};

// Medians of rounds of keys at a position, each round followed by the pause
// after which the edited paragraph is checked again.
TTypingCost TypingCost(TSuperRichEdit& edit, int position, int count) {
    edit.SetSelStart(position);
    QApplication::processEvents();
    std::vector<double> perChar;
    std::vector<double> perPause;
    for (int round = 0; round < 7; ++round) {
        const double start = CpuMs();
        for (int i = 0; i < count; ++i) {
            const QChar c = i % 6 == 5 ? QChar(u' ') : QChar(u'a' + (i * 7 % 26));
            const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - u'a');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &release);
            QApplication::processEvents();
        }
        const double keys = CpuMs();
        perChar.push_back((keys - start) / count);
        WaitMs(700);
        perPause.push_back(CpuMs() - keys);
    }
    return {Median(perChar), Median(perPause)};
}

int RunOne(const QString& path) {
    QTemporaryDir programFolder;
    InitAppInfo(programFolder.filePath("dral"), "1.0.0.0");
    InitConfigStore(AppInfo().ProgramPath);

    const double cpuStart = CpuMs();
    auto window = std::make_unique<TfrmMain>(QStringList{path});
    window->resize(1280, 1024);
    window->show();
    TSuperRichEdit& edit = *window->findChild<TSuperRichEdit*>("rchMain");
    edit.viewport()->repaint();
    QElapsedTimer sinceText;
    sinceText.start();
    const double rssAtText = ResidentMb();
    // The longest main-thread step from here on: the largest gap between
    // ticks of a 1 ms timer.
    double longestStep = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStep = std::max(longestStep, tick.nsecsElapsed() / 1e6);
        tick.restart();
    });
    ticker.start();

    while (!ViewChecked(edit) && sinceText.elapsed() < 60000)
        WaitMs(2);
    const double firstScreenMs = sinceText.nsecsElapsed() / 1e6;
    // From here on only the background checking runs.
    const double openStep = longestStep;
    longestStep = 0;
    tick.restart();
    QElapsedTimer poll;
    poll.start();
    while (sinceText.elapsed() < 600000) {
        WaitMs(20);
        if (poll.elapsed() > 250) {
            poll.restart();
            const bool done = AllChecked(edit);
            tick.restart(); // this poll reads the whole text: not a step of the program
            if (done)
                break;
        }
    }
    const double wholeMs = sinceText.nsecsElapsed() / 1e6;
    const double wholeCpu = CpuMs() - cpuStart;
    ticker.stop();
    const double rssGrowth = ResidentMb() - rssAtText;
    const double marksMb = edit.WordMarks().MemoryUsed() / 1048576.0;
    const int marked = edit.WordMarks().MarkedParagraphs();

    TSettings settings = window->Settings();
    settings.SoundsEnabled = false;
    window->ChangeSettings(settings);
    const int middle = edit.TextLength() / 2;
    const TTypingCost onEnd = TypingCost(edit, edit.TextLength(), 60);
    const TTypingCost onMiddle = TypingCost(edit, middle, 60);
    settings.SpellAsYouType = false;
    window->ChangeSettings(settings);
    const TTypingCost offEnd = TypingCost(edit, edit.TextLength(), 60);
    const TTypingCost offMiddle = TypingCost(edit, middle, 60);

    std::printf("%s\t%.0f\t%.0f\t%.0f\t%.1f/%.1f\t%d\t%.1f\t%.1f\t%.3f/%.3f = %.2f\t"
                "%.3f/%.3f = %.2f\t%.1f/%.1f\n",
                qPrintable(QFileInfo(path).fileName()), firstScreenMs, wholeMs, wholeCpu, openStep,
                longestStep, marked, marksMb, rssGrowth, onEnd.PerChar, offEnd.PerChar,
                onEnd.PerChar / offEnd.PerChar, onMiddle.PerChar, offMiddle.PerChar,
                onMiddle.PerChar / offMiddle.PerChar, onEnd.PerPause, offEnd.PerPause);
    std::fflush(stdout);
    window->MarkUnmodified(); // no question at the end
    window.reset();
    DoneConfigStore();
    DoneAppInfo();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    TDralApplication app(argc, argv);
    return RunForEachDocument(
        app.arguments(), RunOne,
        "document\tfirst screen ms\twhole ms (wall)\tcpu ms (open+check)\t"
        "longest step ms (opening/checking)\tmarked paragraphs\tmarks MB\tRSS growth MB\t"
        "char at end on/off ms\tin middle on/off ms\tpause after keys on/off cpu ms",
        "targets: first screen <= 100 ms after the text, longest step <= 16 ms, marks <= 20 MB "
        "for 10 MB, a typed character on/off <= 1.1");
}
