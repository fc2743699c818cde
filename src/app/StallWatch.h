#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

class QAbstractEventDispatcher;
class QEvent;
class QObject;

// Finds the steps of the main thread that keep the window from answering. A
// step runs from the first event handled after the event loop waited to the
// loop waiting again (the loop's own "awake" signal is not used: some
// dispatchers send it after handling the events of an iteration); every
// step longer than a threshold is reported with what ran in it: the longest
// event handled at the top of the step (its type and receiver; a timer's
// event names the timer), and how many others, and the main thread's CPU time
// in the step (much less than the step's length: the thread was kept waiting,
// by the system or by a call that blocks, rather than working). A nested event loop (a modal
// dialog) that waits ends the step, so the time a dialog stays open is not a
// stall. Reports are lines like
//   dral: stall 41.2 ms (cpu 40.6 ms): KeyPress to QWidgetWindow "TfrmMainClassWindow" 40.8 ms,
//   1 more events
// (a key goes to the window, which hands it to the focus widget in a nested
// event; a receiver is named by the class its meta-object gives, so a class
// without Q_OBJECT shows as its Qt base).
class TStallWatch {
public:
    using TReport = std::function<void(const QString& line)>;

    // Off; Configure turns it on.
    TStallWatch() = default;
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

    // On with a threshold (ms) and where the lines go; a negative threshold
    // turns it off.
    void Configure(double thresholdMs, TReport report);
    // From the environment: on when DRAL_STALL_WATCH is set, its value the
    // threshold in milliseconds (16 when it holds no number); lines go to
    // standard error.
    void ConfigureFromEnvironment();
    bool Enabled() const { return FThresholdMs >= 0; }
    // Follows the main thread's event loop (its waiting for events).
    void Attach(QAbstractEventDispatcher* dispatcher);

    // Around the delivery of each event; only the main thread's count.
    // Enter gives what Leave needs back.
    int Enter(const QObject* receiver, const QEvent* event);
    void Leave(int token);
    // The event loop is about to wait: the step ends.
    void AboutToBlock();

private:
    // What Describe needs, taken without building any text: taken for every
    // event, described only for a step that is reported.
    struct TEventName {
        int Type = -1;               // -1: no event
        const char* Class = nullptr; // nullptr: no receiver
        QString Name;
        const char* ParentClass = nullptr;
        QString ParentName;
    };
    static TEventName NameEvent(const QObject* receiver, const QEvent* event);
    // "Timer to QTimer "autoSave" (child of TfrmMain)".
    static QString Describe(const TEventName& name);
    void StartStep();

    double FThresholdMs = -1;
    TReport FReport;
    bool FInStep = false;
    bool FWaitedBefore = false; // false: the step is the program's start
    QElapsedTimer FStep;
    double FStepCpuMs = 0; // the thread's CPU time when the step began
    int FDepth = 0;
    int FTopDepth = 0; // depth of the events at the top of the step
    // The event at the top of the step now being handled.
    TEventName FCurrent;
    QElapsedTimer FCurrentTimer;
    // The longest finished top event of the step, and how many there were.
    TEventName FLongest;
    double FLongestMs = -1;
    int FTopEvents = 0;
};
