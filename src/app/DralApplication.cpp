#include "app/DralApplication.h"

#include "DralVersion.h"
#include "desktop/ErrorReport.h"

#include <QAbstractEventDispatcher>
#include <QIcon>

TDralApplication::TDralApplication(int& argc, char** argv) : QApplication(argc, argv) {
    FStallWatch.ConfigureFromEnvironment();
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
    // Lets the desktop match the window to the installed .desktop file and
    // icon; a portable copy draws its own logo.
    QGuiApplication::setDesktopFileName(QStringLiteral(DRAL_APP_ID));
}

void SetApplicationIcon() {
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(DRAL_APP_ID),
                                                 QIcon(QStringLiteral(":/logo/dral-logo.svg"))));
}
