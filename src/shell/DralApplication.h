#pragma once

#include "shell/StallWatch.h"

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

// The general error report: shows the message of the exception being handled.
// Called from a catch block.
void ReportException();
