#pragma once

// The statistics thread: recounts the document whenever RecountRequested is
// set, so that typing never waits for a count.
//
// Each pass that finds a request runs three steps: the fetch step on the main
// thread (RecountRequested is cleared just before it; it reads what is to be
// counted and gives the count step), the count step on this thread (CountText
// or PublishCounts, both under StatisticsLock), and the publish step on the
// main thread (the info bar's refresh). After every pass the thread sleeps:
// 200 ms, and for documents above 5000 words one millisecond more per 100
// words beyond them, so that large documents are recounted less often.
//
// Main-thread steps are queued calls. Once Stop() was called a queued step
// does nothing when it comes to run, and the thread no longer waits for it, so
// stopping never waits on the main thread, even from inside a step.

#include "statistics/Statistics.h"

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class TStatisticsThread final : public QThread {
    Q_OBJECT

public:
    // Runs on the statistics thread: counts and publishes the counts.
    using TCountStep = std::function<void()>;

    struct TSteps {
        // Main thread, for each request: gives the count step, or an empty
        // step when there is nothing to count this time (no publish follows).
        std::function<TCountStep()> Fetch;
        // Main thread, after each count: shows the new counts.
        std::function<void()> Publish;
        // Statistics thread, each time a main-thread step has been queued and
        // before the thread waits for it; optional (tests stop the thread
        // while a step is queued).
        std::function<void()> StepQueued;
    };

    // Starts the thread at once. Needs the application object; steps run on
    // the thread that owns it.
    explicit TStatisticsThread(TSteps steps);
    // Stops the thread and waits for its end.
    ~TStatisticsThread() override;

    // Main thread: asks the thread to end and waits until it has ended. A
    // queued step is dropped; a sleep ends at once. Safe to call more than
    // once, and from inside a step.
    void Stop();

    // The sleep after a pass that counted, for a document of that many words.
    static int SleepMs(qint64 words);

    // Count steps: the whole of text (trimmed here), or counts made elsewhere.
    static TCountStep CountTextStep(QString text);
    static TCountStep PublishCountsStep(const TTextCounts& counts);

    // Internal: what the thread shares with the steps it queues.
    struct TShared;

protected:
    void run() override;

private:
    std::shared_ptr<TShared> FShared;
};
