// The whole key path of the program: a typed character goes through the main
// window's command keys, its typing pipeline (autocorrection, quick texts), the
// editor and the change handler (modified mark, caption, info bar, recount
// request), with the background counting running. For each generated
// document (100 KB, 1 MB, 10 MB), in a process of its own:
//   - open: the document loaded by the window (read, decoded, shown formatted);
//   - the CPU cost of a typed character at the end and in the middle, with the
//     default settings and with 200 autocorrection entries and 200 quick texts;
//   - peak memory (ru_maxrss);
//   - reopening it where the writer left off, against reopening it at the top.
// Usage: bench_mainwindow [folder for the documents]  (default: a temporary folder)
#include "BenchSupport.h"
#include "app/DralApplication.h"
#include "base/AppInfo.h"
#include "document/DocumentSession.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"
#include "shell/FormMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// CPU milliseconds per typed character at a position, without and with the
// typing aids: the medians of rounds that alternate between the two, so that
// the machine's load falls on both alike.
std::pair<double, double> TypingCost(TfrmMain& window, int position, int count,
                                     const TSettings& aids) {
    TSuperRichEdit& edit = *window.findChild<TSuperRichEdit*>("rchMain");
    const TSettings plain = window.Settings();
    edit.SetSelStart(position);
    QApplication::processEvents();
    std::vector<double> perChar[2];
    for (int round = 0; round < 10; ++round) {
        const int withAids = round % 2;
        TSettings settings = window.Settings();
        settings.Autocorrections = (withAids ? aids : plain).Autocorrections;
        settings.QuickTexts = (withAids ? aids : plain).QuickTexts;
        // Applied as the settings dialog applies them; what that sets off
        // (layout, a count) ends before the keys are timed.
        window.ChangeSettings(settings);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents();
        const double start = CpuMs();
        for (int i = 0; i < count; ++i) {
            // Words and spaces, so that autocorrection sees every kind of key.
            const QChar c = i % 6 == 5 ? QChar(u' ') : QChar(u'a' + (i * 7 % 26));
            const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - u'a');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &release);
            QApplication::processEvents(); // the repaint the keystroke asked for
        }
        perChar[withAids].push_back((CpuMs() - start) / count);
    }
    return {Median(perChar[0]), Median(perChar[1])};
}

void AddTypingAids(TSettings& settings) {
    settings.Autocorrections.clear();
    settings.QuickTexts.clear();
    // Entries that begin with the typed letters, so the buffer is often the
    // beginning of one and both passes run.
    for (int i = 0; i < 200; ++i) {
        const QString word =
            QString(QChar(u'a' + i % 26)) + QChar(u'a' + (i / 26) % 26) + QString::number(i);
        settings.Autocorrections.append({word, word.toUpper()});
        settings.QuickTexts.append(word + QStringLiteral(" quick text"));
    }
}

// CPU milliseconds of reopening the document until its view is painted,
// after it was left at the top or with the caret and the view in its middle;
// the best of three (CPU rather than wall time: the machine may be shared).
double ReopenMs(const QString& path, bool inTheMiddle) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        {
            TfrmMain window(QStringList{path});
            window.resize(1280, 1024);
            window.show();
            auto& edit = *window.findChild<TSuperRichEdit*>("rchMain");
            edit.SetSelStart(inTheMiddle ? edit.TextLength() / 2 : 0);
            edit.ensureCursorVisible();
            edit.viewport()->repaint();
            window.close(); // takes the place
        }
        const double start = CpuMs();
        TfrmMain window(QStringList{path});
        window.resize(1280, 1024);
        window.show();
        auto& edit = *window.findChild<TSuperRichEdit*>("rchMain");
        edit.viewport()->repaint();
        best = std::min(best, CpuMs() - start);
        if (inTheMiddle && edit.SelStart() == 0)
            std::fprintf(stderr, "the place was not restored\n");
    }
    return best;
}

int RunOne(const QString& path) {
    QTemporaryDir programFolder;
    InitAppInfo(programFolder.filePath("dral"), "1.0.0.0");
    InitConfigStore(AppInfo().ProgramPath);

    QElapsedTimer wall;
    wall.start();
    const double cpuStart = CpuMs();
    auto window = std::make_unique<TfrmMain>(QStringList{path});
    window->resize(1280, 1024);
    window->show();
    TSuperRichEdit& edit = *window->findChild<TSuperRichEdit*>("rchMain");
    edit.viewport()->repaint();
    const double openWall = wall.nsecsElapsed() / 1e6;
    const double openCpu = CpuMs() - cpuStart;
    TSettings silent = window->Settings();
    silent.SoundsEnabled = false;
    window->ChangeSettings(silent);

    // Let the first count finish before timing keys.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
        QApplication::processEvents();

    TSettings aids;
    AddTypingAids(aids);
    const auto [atEnd, atEndAids] = TypingCost(*window, edit.TextLength(), 60, aids);
    const auto [inMiddle, inMiddleAids] = TypingCost(*window, edit.TextLength() / 2, 60, aids);
    const double peakMb = PeakMb();
    window->MarkUnmodified(); // no question at the end
    window.reset();

    // Opening again where the writer left off, against opening at the top:
    // the document as it was read (the typing above was not saved), left
    // with the caret at the top, then in the middle.
    const double atTop = ReopenMs(path, false);
    const double restored = ReopenMs(path, true);

    std::printf("%s\t%.1f\t%.1f\t%.3f\t%.3f\t%.3f\t%.3f\t%.1f\t%.1f\t%.1f\n",
                qPrintable(QFileInfo(path).fileName()), openWall, openCpu, atEnd, inMiddle,
                atEndAids, inMiddleAids, peakMb, atTop, restored - atTop);
    std::fflush(stdout);
    DoneConfigStore();
    DoneAppInfo();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreenPlatform();
    // The documents opened go into a list of recently used files of the run's
    // own, not the user's.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    TDralApplication app(argc, argv);
    return RunForEachDocument(
        app.arguments(), RunOne,
        "document\topen ms (wall)\topen ms (cpu)\tchar at end ms\tchar in middle ms\t"
        "with 200 autocorrections and quick texts: at end ms\tin middle ms\tpeak MB\t"
        "reopen at top ms (cpu)\treopen in the middle: ms more",
        "targets: char at end <= 0.5 ms (all), char in middle <= 1 ms (1 MB), "
        "10 MB open < 1000 ms, 10 MB peak < 150 MB; the typing aids add no "
        "measurable delay; reopening where the writer left off <= 50 ms more than at "
        "the top");
}
