#include "app/StallWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString NameOf(const char* className, const QString& objectName) {
    QString name = QString::fromLatin1(className);
    if (!objectName.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(objectName);
    return name;
}

// CPU time of the calling thread: a step that took long on the clock but
// little on the CPU was kept waiting (by the system, by the display server),
// not by work of its own.
double ThreadCpuMs() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString Ms(double ms) {
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

} // namespace

void TStallWatch::Configure(double thresholdMs, TReport report) {
    FThresholdMs = thresholdMs;
    FReport = std::move(report);
}

void TStallWatch::ConfigureFromEnvironment() {
    if (!qEnvironmentVariableIsSet("DRAL_STALL_WATCH"))
        return;
    bool ok = false;
    const double ms = qEnvironmentVariable("DRAL_STALL_WATCH").toDouble(&ok);
    Configure(ok && ms >= 0 ? ms : 16.0, [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}

void TStallWatch::Attach(QAbstractEventDispatcher* dispatcher) {
    if (!dispatcher)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     [this] { AboutToBlock(); });
}

int TStallWatch::Enter(const QObject* receiver, const QEvent* event) {
    if (!Enabled() || !OnMainThread())
        return 0;
    if (!FInStep)
        StartStep();
    if (FDepth++ == FTopDepth) {
        // Named now: the receiver may be gone once the event is handled.
        FCurrent = NameEvent(receiver, event);
        FCurrentTimer.start();
        return 2;
    }
    return 1;
}

void TStallWatch::Leave(int token) {
    if (token == 0 || FDepth == 0)
        return;
    --FDepth;
    if (token == 2 && FDepth == FTopDepth && FCurrentTimer.isValid()) {
        const double ms = double(FCurrentTimer.nsecsElapsed()) / 1e6;
        ++FTopEvents;
        if (ms > FLongestMs) {
            FLongestMs = ms;
            FLongest = FCurrent;
        }
        FCurrentTimer.invalidate();
    }
    if (FDepth < FTopDepth)
        FTopDepth = FDepth; // a nested loop ended: its events were the top
}

void TStallWatch::StartStep() {
    FInStep = true;
    FStep.start();
    FStepCpuMs = ThreadCpuMs();
    FTopDepth = FDepth;
    FCurrentTimer.invalidate();
    FLongest = {};
    FLongestMs = -1;
    FTopEvents = 0;
}

void TStallWatch::AboutToBlock() {
    if (!Enabled() || !OnMainThread() || !FInStep)
        return;
    FInStep = false;
    const bool start = !FWaitedBefore;
    FWaitedBefore = true;
    const double ms = double(FStep.nsecsElapsed()) / 1e6;
    if (ms <= FThresholdMs || !FReport)
        return;
    // An event that opened a nested loop is still being handled: its time so
    // far belongs to this step.
    if (FCurrentTimer.isValid()) {
        const double current = double(FCurrentTimer.nsecsElapsed()) / 1e6;
        ++FTopEvents;
        if (current > FLongestMs) {
            FLongestMs = current;
            FLongest = FCurrent;
        }
    }
    const double cpu = std::max(0.0, ThreadCpuMs() - FStepCpuMs);
    QString line = QStringLiteral("dral: stall ") + Ms(ms) + QStringLiteral(" (cpu ") + Ms(cpu) +
                   QStringLiteral("): ");
    if (start)
        line += QStringLiteral("start-up, before the event loop first waited; ");
    if (FTopEvents == 0) {
        // Only the end of an event that ran a nested loop, or the loop's own work.
        line += QStringLiteral("no event began in it");
    } else {
        line += Describe(FLongest) + u' ' + Ms(FLongestMs);
        if (FTopEvents > 1)
            line += QStringLiteral(", %1 more events").arg(FTopEvents - 1);
    }
    FReport(line);
}

TStallWatch::TEventName TStallWatch::NameEvent(const QObject* receiver, const QEvent* event) {
    // Class names live as long as the program; object names are shared, not copied.
    TEventName name;
    if (event)
        name.Type = int(event->type());
    if (receiver) {
        name.Class = receiver->metaObject()->className();
        name.Name = receiver->objectName();
        if (const QObject* parent = receiver->parent()) {
            name.ParentClass = parent->metaObject()->className();
            name.ParentName = parent->objectName();
        }
    }
    return name;
}

QString TStallWatch::Describe(const TEventName& name) {
    QString text;
    if (name.Type >= 0) {
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(name.Type);
        text = type ? QString::fromLatin1(type) : QString::number(name.Type);
    } else {
        text = QStringLiteral("event");
    }
    if (name.Class) {
        text += QStringLiteral(" to ") + NameOf(name.Class, name.Name);
        if (name.ParentClass)
            text += QStringLiteral(" (child of %1)").arg(NameOf(name.ParentClass, name.ParentName));
    }
    return text;
}
