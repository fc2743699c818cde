#include "app/StallWatch.h"
#include "TestUtils.h"
#include "app/DralApplication.h"
#include "editor/SuperRichEdit.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Keeps the thread busy, as a slow handler does.
void BusyFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

// The step's length and its CPU time from a report line.
bool ParseStall(const QString& line, double& wallMs, double& cpuMs) {
    static const QRegularExpression pattern(
        QStringLiteral("^dral: stall ([0-9.]+) ms \\(cpu ([0-9.]+) ms\\): "));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    wallMs = match.captured(1).toDouble();
    cpuMs = match.captured(2).toDouble();
    return true;
}

} // namespace

TEST(StallWatch, ReportsALongStepWithItsLongestEvent) {
    QStringList lines;
    TStallWatch watch;
    watch.Configure(10, [&](const QString& line) { lines << line; });
    QObject parent;
    parent.setObjectName("window");
    QObject worker(&parent);
    worker.setObjectName("worker");
    QEvent timer(QEvent::Timer), paint(QEvent::Paint);

    // A short step: nothing.
    watch.Leave(watch.Enter(&worker, &paint));
    watch.AboutToBlock();
    EXPECT_TRUE(lines.isEmpty());

    // A long one: the longest event of its top level, nested ones inside it.
    const int outer = watch.Enter(&worker, &timer);
    watch.Leave(watch.Enter(&parent, &paint)); // nested: part of the timer's time
    BusyFor(25);
    watch.Leave(outer);
    watch.Leave(watch.Enter(&parent, &paint));
    watch.AboutToBlock();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("dral: stall ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(": Timer to QObject \"worker\" (child of QObject \"window\") "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" ms, 1 more events")) << lines[0].toStdString();
    double wall = 0, cpu = -1;
    ASSERT_TRUE(ParseStall(lines[0], wall, cpu)) << lines[0].toStdString();
    EXPECT_GE(wall, 25);
    EXPECT_GT(cpu, 0); // it worked
    EXPECT_LE(cpu, wall + 1);

    // A step that waits on a blocking call is long on the clock, not on the CPU.
    lines.clear();
    const int blocked = watch.Enter(&worker, &timer);
    QThread::msleep(40);
    watch.Leave(blocked);
    watch.AboutToBlock();
    ASSERT_EQ(lines.size(), 1);
    ASSERT_TRUE(ParseStall(lines[0], wall, cpu)) << lines[0].toStdString();
    EXPECT_GE(wall, 40);
    EXPECT_LT(cpu, 20) << lines[0].toStdString();

    // Off: nothing at all.
    lines.clear();
    watch.Configure(-1, {});
    watch.Leave(watch.Enter(&worker, &timer));
    BusyFor(15);
    watch.AboutToBlock();
    EXPECT_TRUE(lines.isEmpty());
}

TEST(StallWatch, NamesTheEditorByItsOwnClass) {
    // The editor's own events name it, not the toolkit's base class.
    QStringList lines;
    TStallWatch watch;
    watch.Configure(10, [&](const QString& line) { lines << line; });
    QWidget window;
    TSuperRichEdit editor(&window);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    const int token = watch.Enter(&editor, &key);
    BusyFor(15);
    watch.Leave(token);
    watch.AboutToBlock();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("KeyPress to TSuperRichEdit (child of QWidget) "))
        << lines[0].toStdString();
}

TEST(StallWatch, FollowsTheApplicationsEventLoop) {
    auto* app = qobject_cast<TDralApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // A running event loop that waits for events, as the program's does.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QStringList lines;
    app->StallWatch().Configure(10, [&](const QString& line) {
        lines << line;
        loop.quit();
    });

    QTimer slow;
    slow.setObjectName("slowTimer");
    slow.setSingleShot(true);
    QObject::connect(&slow, &QTimer::timeout, [] { BusyFor(30); });
    slow.start(0);
    guard.start(5000);
    loop.exec();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("Timer to QTimer \"slowTimer\"")) << lines[0].toStdString();

    // A nested loop that waits (a modal dialog) is no stall, however long.
    lines.clear();
    QTimer::singleShot(0, [&] {
        QEventLoop nested;
        QTimer::singleShot(300, &nested, &QEventLoop::quit);
        nested.exec();
        // The outer loop waits again before it ends, closing this step.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    guard.start(5000);
    loop.exec();
    EXPECT_TRUE(lines.isEmpty()) << lines.value(0).toStdString();
    app->StallWatch().Configure(-1, {});
}
