#pragma once

#include "app/StallWatch.h"

#include <QApplication>

// The application object. An exception that escapes an event handler ends
// here: it is shown in a message box and the program goes on. With
// DRAL_STALL_WATCH set, long steps of the main thread are reported.
class TDralApplication : public QApplication {
    Q_OBJECT
public:
    TDralApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    TStallWatch& StallWatch() { return FStallWatch; }

private:
    bool Deliver(QObject* receiver, QEvent* event);
    TStallWatch FStallWatch;
};

// The application's identity, as the program's entry sets it (the tests' main
// calls it too): its name and version. No display name is set: the toolkit
// would append it to every window title ("Dral - story.txt — Dral").
void SetUpApplication();
// The windows' icon: the desktop's theme's, else the program's own logo.
// Looking it up and drawing it takes a while: the program sets it once its
// window shows.
void SetApplicationIcon();
