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
//     spelling on and off in alternated rounds (on and off right after each
//     other, in turns first, the document checked again after each switch
//     on, each round followed by the pause after which the edited paragraph
//     is checked): the medians, and the median and spread (lowest-highest) of
//     the rounds' on/off ratios, so that the machine's other work weighs on
//     both alike.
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

void TypeKeys(TSuperRichEdit& edit, int count) {
    for (int i = 0; i < count; ++i) {
        const QChar c = i % 6 == 5 ? QChar(u' ') : QChar(u'a' + (i * 7 % 26));
        const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - u'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &release);
        QApplication::processEvents();
    }
}

// One round of keys at a position, followed by the pause after which the
// edited paragraph is checked again. Every round comes to its place from
// the same other place (away), and a few keys typed there first, and a
// pause, are not counted: what a move of the caret sets off (the view
// scrolled, paragraphs laid out) would otherwise weigh on whichever round
// comes first at a place.
TTypingCost TypingRound(TSuperRichEdit& edit, int position, int away, int count) {
    edit.SetSelStart(away);
    WaitMs(100);
    edit.SetSelStart(position);
    TypeKeys(edit, 6);
    WaitMs(700);
    const double start = CpuMs();
    TypeKeys(edit, count);
    const double keys = CpuMs();
    WaitMs(700);
    return {(keys - start) / count, CpuMs() - keys};
}

// Live spelling switched on or off as the settings dialog does; switched on,
// it waits until the whole document was checked again, so that no background
// checking is counted in the keys that follow.
void SetLiveSpelling(TfrmMain& window, TSuperRichEdit& edit, bool on) {
    TSettings settings = window.Settings();
    if (settings.SpellAsYouType == on)
        return;
    settings.SpellAsYouType = on;
    window.ChangeSettings(settings);
    QElapsedTimer waited;
    waited.start();
    while (on && !AllChecked(edit) && waited.elapsed() < 600000)
        WaitMs(100);
    WaitMs(100);
}

struct TOnOff {
    std::vector<double> On, Off, Ratio, OnPause, OffPause;
    void Add(const TTypingCost& on, const TTypingCost& off) {
        On.push_back(on.PerChar);
        Off.push_back(off.PerChar);
        Ratio.push_back(on.PerChar / off.PerChar);
        OnPause.push_back(on.PerPause);
        OffPause.push_back(off.PerPause);
    }
    // "on/off = median ratio (lowest-highest)"
    QString Text() const {
        const auto [low, high] = std::minmax_element(Ratio.begin(), Ratio.end());
        return QStringLiteral("%1/%2 = %3 (%4-%5)")
            .arg(Median(On), 0, 'f', 3)
            .arg(Median(Off), 0, 'f', 3)
            .arg(Median(Ratio), 0, 'f', 2)
            .arg(*low, 0, 'f', 2)
            .arg(*high, 0, 'f', 2);
    }
};

constexpr int TypingRounds = 10; // even: each order as often
constexpr int KeysPerRound = 200;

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
    // On and off alternate, one right after the other, and which comes
    // first alternates too (whichever comes first costs a little more); at
    // the end and in the middle in opposite orders, so that live spelling is
    // switched on (and the document checked again) once per round.
    const int middle = edit.TextLength() / 2;
    const auto onAndOff = [&](TOnOff& costs, bool atTheEnd, bool onFirst) {
        TTypingCost cost[2];
        for (int i = 0; i < 2; ++i) {
            SetLiveSpelling(*window, edit, onFirst == (i == 0));
            cost[i] = atTheEnd ? TypingRound(edit, edit.TextLength(), middle, KeysPerRound)
                               : TypingRound(edit, middle, edit.TextLength(), KeysPerRound);
        }
        costs.Add(cost[onFirst ? 0 : 1], cost[onFirst ? 1 : 0]);
    };
    TOnOff atEnd;
    TOnOff inMiddle;
    for (int round = 0; round < TypingRounds; ++round) {
        const bool onFirst = round % 2 == 0;
        onAndOff(atEnd, true, onFirst);
        onAndOff(inMiddle, false, !onFirst);
    }

    std::printf("%s\t%.0f\t%.0f\t%.0f\t%.1f/%.1f\t%d\t%.1f\t%.1f\t%s\t%s\t%.1f/%.1f\n",
                qPrintable(QFileInfo(path).fileName()), firstScreenMs, wholeMs, wholeCpu, openStep,
                longestStep, marked, marksMb, rssGrowth, qPrintable(atEnd.Text()),
                qPrintable(inMiddle.Text()), Median(atEnd.OnPause), Median(atEnd.OffPause));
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
        "char at end on/off ms = ratio (spread)\tin middle on/off ms = ratio (spread)\t"
        "pause after keys on/off cpu ms",
        "targets: first screen <= 100 ms after the text, longest step <= 16 ms, marks <= 20 MB "
        "for 10 MB, a typed character on/off <= 1.1");
}
