/*
 * Tests the statistics thread's cycle of steps: once RecountRequested is set, Fetch runs on the
 * main thread and returns a count step, the thread itself runs that count step, and Publish runs
 * back on the main thread. The fixture records how often and on which thread each step ran.
 * StepQueued releases a semaphore each time a step waits for the main thread, so a test can know a
 * step is pending without serving events. RecountRequested, the published counts and the page
 * evaluator are shared globals, so SetUp and TearDown reset them around every test.
 */
#include "statistics/StatisticsThread.h"
#include "TestUtils.h"
#include "editor/SuperRichEdit.h"
#include "statistics/DocumentCounts.h"
#include "statistics/Statistics.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TCountStep = TStatisticsThread::TCountStep;

class StatisticsThread : public ::testing::Test {
protected:
    // Every test starts with no page evaluator, empty published counts and no pending request, so
    // statistics from an earlier test cannot satisfy a later test's checks.
    void SetUp() override {
        SetPageEvaluator(nullptr);
        PublishCounts({});
        RecountRequested = false;
    }
    // Cleared so that a request left set cannot make a thread in the next test start counting at
    // once.
    void TearDown() override { RecountRequested = false; }

    // Steps that count what they are asked and note where they ran.
    TStatisticsThread::TSteps CountingSteps(QString text) {
        // The on-main-thread flags are ANDed on each call, so one call from another thread makes
        // the check fail for good. Fetch also records whether the request flag was still set when
        // it ran. The count step it returns captures the text by value and counts it, trimmed, on
        // whichever thread runs it.
        return {
            .Fetch =
                [this, text] {
                    ++Fetches;
                    FetchedOnMain = FetchedOnMain && QThread::currentThread() == MainThread;
                    RequestSeenByFetch = RecountRequested.load();
                    return TCountStep([this, text] {
                        CountThread = QThread::currentThread();
                        ++Counts;
                        CountText(TrimForCount(text));
                    });
                },
            .Publish =
                [this] {
                    ++Publishes;
                    PublishedOnMain = PublishedOnMain && QThread::currentThread() == MainThread;
                },
            .StepQueued = [this] { Queued.release(); },
        };
    }

    // Taken when the fixture is built, on the thread that runs the test body; the steps are
    // checked against it.
    QThread* const MainThread = QThread::currentThread();
    int Fetches = 0;
    int Publishes = 0;
    // Atomic because the counting thread writes these while the test thread reads them.
    std::atomic<int> Counts{0};
    std::atomic<QThread*> CountThread{nullptr};
    bool FetchedOnMain = true;
    bool PublishedOnMain = true;
    bool RequestSeenByFetch = true;
    // Released once for each step queued for the main thread; tests acquire it to learn that a
    // step is waiting.
    QSemaphore Queued;
};

} // namespace

// 200 ms up to 5099 words, then one more ms for each full 100 words above 5000: 5100 gives 201,
// 10000 gives 200 + 50 = 250, 100000 gives 200 + 950 = 1150. A negative count gets the floor, and
// the largest int gives 200 + 21474786 with no overflow.
TEST(StatisticsThreadSleep, GrowsByAMillisecondPer100WordsAbove5000) {
    const struct {
        qint64 Words;
        int Ms;
    } cases[] = {{0, 200},      {5000, 200},     {5099, 200}, {5100, 201},
                 {10'000, 250}, {100'000, 1150}, {-3, 200},   {2'147'483'647, 21'474'986}};
    for (const auto& c : cases)
        EXPECT_EQ(TStatisticsThread::SleepMs(c.Words), c.Ms) << c.Words << " words";
}

// The expected 12 characters are the 7 of "one two" plus the 5 of "three", so line breaks are not
// counted, and the empty line between adds no paragraph, giving 2.
TEST_F(StatisticsThread, CountsOnItsOwnThreadAfterARequestAndPublishesOnTheMainThread) {
    RecountRequested = true;
    TStatisticsThread thread(CountingSteps(QStringLiteral("  one two\r\n\r\nthree  ")));
    EXPECT_EVENTUALLY(Publishes == 1, 5000);
    EXPECT_EQ(Fetches, 1);
    EXPECT_EQ(Counts, 1);
    EXPECT_TRUE(FetchedOnMain);
    EXPECT_TRUE(PublishedOnMain);
    EXPECT_FALSE(RequestSeenByFetch) << "the request is cleared before the text is read";
    // The TStatisticsThread object is itself the QThread on which count steps run.
    EXPECT_EQ(CountThread.load(), &thread);
    const TTextStatistics s = CurrentStatistics();
    EXPECT_EQ(s.Words, 3);
    EXPECT_EQ(s.Paragraphs, 2);
    EXPECT_EQ(s.Characters, 12);
    thread.Stop();
    EXPECT_TRUE(thread.isFinished());
}

// The first count blocks until the test has set a new request, so the request arrives while a
// count is running. Exactly one more fetch follows, its "one two" count (2 words) is the one left
// current, and the flag ends cleared.
TEST_F(StatisticsThread, AChangeDuringACountLeadsToOneMoreCount) {
    QSemaphore countStarted, countMayEnd;
    TStatisticsThread::TSteps steps;
    steps.Fetch = [&] {
        const int pass = ++Fetches;
        return TCountStep([&, pass] {
            if (pass == 1) {
                countStarted.release();
                countMayEnd.acquire();
                CountText(QStringLiteral("one"));
            } else {
                CountText(QStringLiteral("one two"));
            }
        });
    };
    steps.Publish = [&] { ++Publishes; };
    RecountRequested = true;
    TStatisticsThread thread(steps);
    // Waiting until the first count is inside its step makes the next request fall during the
    // count rather than before the first fetch.
    ASSERT_EVENTUALLY(countStarted.available() == 1, 5000);
    RecountRequested = true; // typed while the first count runs
    countMayEnd.release();
    EXPECT_EVENTUALLY(Publishes == 2, 5000);
    EXPECT_EQ(Fetches, 2);
    EXPECT_EQ(CurrentStatistics().Words, 2);
    EXPECT_FALSE(RecountRequested.load());
}

TEST_F(StatisticsThread, StopWhileAFetchIsQueuedDropsIt) {
    RecountRequested = true;
    auto thread = std::make_unique<TStatisticsThread>(CountingSteps(QStringLiteral("a b")));
    // The main thread serves no events here, so the fetch stays queued.
    ASSERT_TRUE(Queued.tryAcquire(1, 5000));
    // Nothing served main-thread events before Stop, so the fetch was still queued; the
    // processEvents calls after Stop and after destruction deliver anything left over, and zero
    // fetches show it was dropped.
    thread->Stop();
    EXPECT_TRUE(thread->isFinished());
    QCoreApplication::processEvents();
    thread.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(Fetches, 0) << "a dropped step never runs";
    EXPECT_EQ(Counts, 0);
    EXPECT_TRUE(RecountRequested.load()) << "the request waits for the next thread";
}

TEST_F(StatisticsThread, StopWhileAPublishIsQueuedDropsIt) {
    RecountRequested = true;
    auto thread = std::make_unique<TStatisticsThread>(CountingSteps(QStringLiteral("a b c")));
    ASSERT_TRUE(Queued.tryAcquire(1, 5000));
    // Delivers only queued method calls, which runs the pending fetch without serving other
    // events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the fetch runs
    ASSERT_EQ(Fetches, 1);
    // Counted, and the publish step queued behind it.
    ASSERT_TRUE(Queued.tryAcquire(1, 5000));
    EXPECT_EQ(Counts, 1);
    thread->Stop();
    EXPECT_TRUE(thread->isFinished());
    QCoreApplication::processEvents();
    thread.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(Publishes, 0);
    // The counts are current after the count step alone, even though the Publish callback was
    // dropped.
    EXPECT_EQ(CurrentStatistics().Words, 3);
}

// Stop is called from a step running on the main thread, so it must not wait for that same step to
// end. When Stop runs inside Fetch, the returned step never leads to a publish.
TEST_F(StatisticsThread, StopFromInsideAStepDoesNotWaitForItself) {
    for (bool inFetch : {true, false}) {
        std::unique_ptr<TStatisticsThread> thread;
        int fetches = 0, publishes = 0;
        TStatisticsThread::TSteps steps;
        steps.Fetch = [&] {
            ++fetches;
            if (inFetch)
                thread->Stop(); // as hiding the info bar from a step would
            return TStatisticsThread::CountTextStep(QStringLiteral("x"));
        };
        steps.Publish = [&] {
            ++publishes;
            thread->Stop();
        };
        RecountRequested = true;
        thread = std::make_unique<TStatisticsThread>(steps);
        EXPECT_EVENTUALLY(thread->isFinished(), 5000) << (inFetch ? "fetch" : "publish");
        EXPECT_EQ(fetches, 1);
        EXPECT_EQ(publishes, inFetch ? 0 : 1);
    }
}

// After 2,000,000,000 words SleepMs gives (2,000,000,000 - 5000) / 100 + 200 = 20,000,150 ms, over
// five hours; Stop must break that sleep within 5 s.
TEST_F(StatisticsThread, StopDuringTheLongSleepOfAHugeDocumentReturnsAtOnce) {
    TStatisticsThread::TSteps steps;
    TTextCounts huge;
    huge.Words = 2'000'000'000; // the sleep after this count lasts hours
    steps.Fetch = [&] { return TStatisticsThread::PublishCountsStep(huge); };
    steps.Publish = [&] { ++Publishes; };
    RecountRequested = true;
    TStatisticsThread thread(steps);
    ASSERT_EVENTUALLY(Publishes == 1, 5000);
    QElapsedTimer elapsed;
    elapsed.start();
    thread.Stop();
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(thread.isFinished());
}

// Each thread is destroyed right after being built, with and without a pending request;
// processEvents afterwards delivers any step queued before destruction, and zero fetches and
// publishes show none ran.
TEST_F(StatisticsThread, DestroyingRightAfterTheStartIsClean) {
    for (int i = 0; i < 50; ++i) {
        RecountRequested = i % 2 == 0;
        TStatisticsThread thread(CountingSteps(QStringLiteral("word")));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Fetches, 0);
    EXPECT_EQ(Publishes, 0);
}

// The first count throws; a publish still follows, and the next request is served with a count of
// 3 words, so the exception did not end the thread.
TEST_F(StatisticsThread, AFailedCountDoesNotEndTheThread) {
    TStatisticsThread::TSteps steps;
    steps.Fetch = [&] {
        return TCountStep([&] {
            if (++Counts == 1)
                throw std::runtime_error("count failed");
            CountText(QStringLiteral("after the failure"));
        });
    };
    steps.Publish = [&] { ++Publishes; };
    RecountRequested = true;
    TStatisticsThread thread(steps);
    ASSERT_EVENTUALLY(Publishes == 1, 5000);
    RecountRequested = true;
    EXPECT_EVENTUALLY(Publishes == 2, 5000);
    EXPECT_EQ(CurrentStatistics().Words, 3);
}

TEST_F(StatisticsThread, KeepsTheEditorsCountsThroughTheDocumentCounts) {
    TSuperRichEdit edit;
    edit.SetText(QStringLiteral("The first words."));
    TDocumentCounts counts(edit.document());
    // With 2048 as the slice size, the 5000-line text further down is read in many slices between
    // events rather than all at once.
    counts.SetSliceSize(2048);
    TStatisticsThread::TSteps steps;
    steps.Fetch = [&] { return counts.FetchStep(); };
    steps.Publish = [&] { ++Publishes; };
    RecountRequested = true;
    TStatisticsThread thread(steps);
    EXPECT_EVENTUALLY(CurrentStatistics().Words == 3, 5000);

    edit.SetSelStart(edit.TextLength());
    QTest::keyClicks(&edit, QStringLiteral(" And more"));
    RecountRequested = true; // as the main window's change handler does
    EXPECT_EVENTUALLY(CurrentStatistics().Words == 5, 5000);

    // A document far larger than a slice: read between events, then counted.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("Paragraph %1 has five words.\n").arg(i);
    edit.SetText(text);
    RecountRequested = true;
    // 5000 lines of five words give 25,000 words; the trailing line break adds no sixth paragraph
    // to the 5000.
    EXPECT_EVENTUALLY(CurrentStatistics().Words == 25'000, 10000);
    EXPECT_EQ(CurrentStatistics().Paragraphs, 5000);
    thread.Stop();
}
