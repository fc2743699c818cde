#include "statistics/StatisticsThread.h"

#include "base/HandOver.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

// What the thread shares with the queued calls it posts. The calls hold it,
// not the thread object, so a call that comes to run after the thread object
// is gone finds the stop flag set and does nothing. Standard locks rather than
// Qt's: a thread checker sees these (Qt's mutex is invisible to it).
struct TStatisticsThread::TShared {
    TSteps Steps;
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Stopping = false;
    // The main-thread step in progress: its number, whether it has run, and
    // the count step a fetch gave.
    quint64 Step = 0;
    bool StepDone = false;
    TCountStep Fetched;
};

namespace {

enum class TMainStep { Fetch, Publish };

// Runs one step on the main thread and waits for it; false when the thread was
// asked to end first (the step is then dropped).
bool RunOnMainThread(const std::shared_ptr<TStatisticsThread::TShared>& shared, TMainStep kind,
                     TStatisticsThread::TCountStep* fetched) {
    QCoreApplication* app = QCoreApplication::instance();
    quint64 step;
    {
        std::lock_guard lock(shared->Mutex);
        if (shared->Stopping || !app)
            return false;
        step = ++shared->Step;
        shared->StepDone = false;
        shared->Fetched = nullptr;
    }
    std::unique_lock handOver(HandOverLock());
    QMetaObject::invokeMethod(
        app,
        [shared, step, kind] {
            { std::lock_guard handedOver(HandOverLock()); }
            {
                std::lock_guard lock(shared->Mutex);
                if (shared->Stopping || shared->Step != step)
                    return;
            }
            TStatisticsThread::TCountStep result;
            // The thread learns of the end of the step however it ends; an
            // exception goes on to the application's error report.
            struct TDone {
                TStatisticsThread::TShared& Shared;
                quint64 Step;
                TStatisticsThread::TCountStep& Result;
                ~TDone() {
                    std::lock_guard lock(Shared.Mutex);
                    if (Shared.Step == Step) {
                        Shared.StepDone = true;
                        Shared.Fetched = std::move(Result);
                    }
                    Shared.Changed.notify_all();
                }
            } done{*shared, step, result};
            // The steps run without the mutex: one of them may call Stop().
            if (kind == TMainStep::Fetch) {
                RecountRequested = false;
                if (shared->Steps.Fetch)
                    result = shared->Steps.Fetch();
            } else if (shared->Steps.Publish) {
                shared->Steps.Publish();
            }
        },
        Qt::QueuedConnection);
    handOver.unlock();
    if (shared->Steps.StepQueued)
        shared->Steps.StepQueued();

    std::unique_lock lock(shared->Mutex);
    shared->Changed.wait(lock, [&] { return shared->StepDone || shared->Stopping; });
    if (shared->Stopping)
        return false;
    if (fetched)
        *fetched = std::move(shared->Fetched);
    shared->Fetched = nullptr;
    return true;
}

// Sleeps, ending early when the thread is asked to end; false then.
bool Sleep(TStatisticsThread::TShared& shared, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(shared.Mutex);
    shared.Changed.wait_until(lock, deadline, [&] { return shared.Stopping; });
    return !shared.Stopping;
}

} // namespace

TStatisticsThread::TStatisticsThread(TSteps steps) : FShared(std::make_shared<TShared>()) {
    FShared->Steps = std::move(steps);
    start();
}

TStatisticsThread::~TStatisticsThread() {
    Stop();
}

void TStatisticsThread::Stop() {
    {
        std::lock_guard lock(FShared->Mutex);
        FShared->Stopping = true;
        FShared->Changed.notify_all();
    }
    wait();
}

int TStatisticsThread::SleepMs(qint64 words) {
    // 200 ms plus 0.01 ms per word beyond 5000, the fraction cut off; capped
    // so that absurd counts still give a sleep that fits an int.
    constexpr qint64 Cap = 24LL * 60 * 60 * 1000;
    return int(std::min<qint64>(200 + std::max<qint64>(words - 5000, 0) / 100, Cap));
}

TStatisticsThread::TCountStep TStatisticsThread::CountTextStep(QString text) {
    return [text = std::move(text)] { CountText(TrimForCount(text)); };
}

TStatisticsThread::TCountStep TStatisticsThread::PublishCountsStep(const TTextCounts& counts) {
    return [counts] { PublishCounts(counts); };
}

void TStatisticsThread::run() {
    const std::shared_ptr<TShared> shared = FShared;
    for (;;) {
        bool counted = false;
        if (RecountRequested.load()) {
            TCountStep count;
            if (!RunOnMainThread(shared, TMainStep::Fetch, &count))
                return;
            if (count) {
                // A failed count leaves the last counts; the next request
                // counts again.
                try {
                    count();
                } catch (...) {
                    // Nothing may leave the thread's function.
                }
                counted = true;
                if (!RunOnMainThread(shared, TMainStep::Publish, nullptr))
                    return;
            }
        }
        // Read without the lock: a stale value changes one sleep only. A pass
        // that did not count (nothing to fetch yet) is cheap and comes back
        // after the shortest sleep.
        if (!Sleep(*shared, SleepMs(counted ? CurrentStatistics().Words : 0)))
            return;
    }
}
