/*
 * Routes every event through notify. When the stall watch is enabled, each delivery is enclosed by
 * its Enter and Leave calls, linked by a token. Deliver catches any exception, reports it and
 * returns true, so the event counts as handled and the loop goes on. ReportException rethrows the
 * exception being handled to pick its message by type.
 */
#include "shell/DralApplication.h"

#include "DralVersion.h"
#include "base/Errors.h"
#include "shell/Questions.h"

#include <QAbstractEventDispatcher>

TDralApplication::TDralApplication(int& argc, char** argv) : QApplication(argc, argv) {
    FStallWatch.ConfigureFromEnvironment();
    // The watch reads its settings before it is attached to the event dispatcher.
    FStallWatch.Attach(QAbstractEventDispatcher::instance());
}

bool TDralApplication::notify(QObject* receiver, QEvent* event) {
    if (!FStallWatch.Enabled())
        return Deliver(receiver, event);
    const int token = FStallWatch.Enter(receiver, event);
    const bool result = Deliver(receiver, event);
    FStallWatch.Leave(token);
    return result;
}

bool TDralApplication::Deliver(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException();
        return true;
    }
}

void SetUpApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Dral"));
    // No display name: the toolkit appends it to every window title, and the
    // caption is already the whole title ("Dral - story.txt").
    QCoreApplication::setApplicationVersion(QStringLiteral(DRAL_VERSION));
}

void ReportException() {
    try {
        // Rethrowing needs an exception in flight, so this works only when called from inside a
        // catch block.
        throw;
    } catch (const EDralError& e) {
        ShowError(e.Message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error."));
    }
}
