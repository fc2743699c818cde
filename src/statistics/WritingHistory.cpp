/*
 * Records how much is written per document and per day, and keeps the figures of the running
 * session. TextChanged only notes the minute and marks changes as pending. Word counts, from
 * WordsCounted or pulled from the counter, become added and removed deltas in FPending under the
 * current document and the day of the first pending change. Flush moves FPending into FInFlight
 * under a batch number and posts the rows to a worker on its own thread, which writes them to the
 * SQLite store; its reply comes back to Stored, which either refreshes FStored from the file or
 * returns the batch to FPending. Days adds stored totals, batches in flight and pending deltas
 * together, and Close has to end the worker thread before the object goes away.
 */
#include "statistics/WritingHistory.h"

#include "base/Clock.h"
#include "base/PostJob.h"
#include "statistics/HistoryStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>

// Lives on the history's thread and owns the file there. Once a write failed
// for good it touches the file no more: later batches fail at once with the
// same status, so that a locked file does not hold each of them for the busy
// timeout.
class THistoryWorker : public QObject {
public:
    THistoryWorker(const QString& path, int busyTimeoutMs) : Store(path, busyTimeoutMs) {}
    THistoryStore Store;
    // Set only by Fail with an unusable status. Once it is set, every later batch gets this status
    // back without Store.Add being called.
    std::optional<THistoryStatus> Failed;

    // A usable status leaves the store open. An unusable one is kept and the store is closed, so
    // the file is not touched again this session.
    void Fail(const THistoryStatus& status) {
        if (!status.Usable()) {
            Failed = status;
            Store.Close();
        }
    }
};

TWritingHistory::TWritingHistory(const QString& path, QObject* parent, int busyTimeoutMs)
    : QObject(parent), FFlushTimer(new QTimer(this)), FChangedTimer(new QTimer(this)),
      FBaselineTimer(new QTimer(this)) {
    // The Changed notification is coalesced: the first ScheduleChanged starts this one-second
    // single shot, and later calls while it runs add nothing, so Changed comes at most about once
    // a second.
    FChangedTimer->setSingleShot(true);
    FChangedTimer->setInterval(1000);
    connect(FChangedTimer, &QTimer::timeout, this, &TWritingHistory::Changed);
    FFlushTimer->setInterval(FlushIntervalMs);
    connect(FFlushTimer, &QTimer::timeout, this, &TWritingHistory::Flush);
    // Runs from construction on, even with no file: Flush then still pulls a pending count each
    // minute but hands nothing on.
    FFlushTimer->start();
    // Polls for a baseline every 100 ms. It is started only by TryBaseline, and only while no
    // baseline is known.
    FBaselineTimer->setInterval(100);
    connect(FBaselineTimer, &QTimer::timeout, this, &TWritingHistory::TryBaseline);

    // With no path there is no thread or worker. There is nothing to read, so the history counts
    // as loaded at once, and everything recorded stays in FPending for the session.
    if (path.isEmpty()) {
        FLoaded = true;
        return;
    }
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("WritingHistory"));
    FWorker = new THistoryWorker(path, busyTimeoutMs);
    // The worker is moved to the thread before it starts, so that the jobs posted to it run there,
    // in the order they were posted; Close relies on that order.
    FWorker->moveToThread(FThread);
    FThread->start();
    THistoryWorker* worker = FWorker;
    // The first job opens the store and reads every day: invalid dates at both ends leave the
    // range open. The result reaches the main thread through DaysLoaded.
    PostJob(worker, [this, worker] {
        THistoryStatus status = worker->Store.Open();
        QList<TWritingDay> days;
        if (status.Usable()) {
            // A damaged file found while reading is set aside the same way.
            const THistoryStatus read = worker->Store.ReadDays(QDate(), QDate(), days);
            // Only a read that finds a fault replaces the status of opening. A fault-free read
            // keeps what Open reported, for example a damaged file that was set aside.
            if (read.Fault != THistoryFault::None)
                status = read;
        }
        // An unusable status closes the store here, before any batch from Flush can reach it.
        worker->Fail(status);
        // Posted back to this object, so DaysLoaded runs on the main thread. Close delivers such
        // replies before the object goes away.
        PostJob(this, [this, status, days] { DaysLoaded(status, days); });
    });
}

TWritingHistory::~TWritingHistory() {
    // Close returns at once when it already ran, so an explicit Close followed by the destructor
    // is harmless.
    Close();
}

// ------------------------------------------------------------------ Feeding

void TWritingHistory::SetCounter(std::function<std::optional<qint64>()> counter) {
    FCounter = std::move(counter);
}

void TWritingHistory::DocumentEntered(const QString& document, std::optional<qint64> words) {
    // Rows already recorded stay under the previous document's key.
    FDocument = document;
    // The new text's own count is a baseline, not writing, so any changes still pending are
    // dropped with it.
    FBaseline = words;
    FChangesPending = false;
    TryBaseline();
}

void TWritingHistory::DocumentRenamed(const QString& document) {
    // Only the key of later rows changes. The baseline and pending changes carry on, so a save
    // under a new name counts nothing extra.
    FDocument = document;
}

void TWritingHistory::TryBaseline() {
    // Called from DocumentEntered and on each tick of the baseline timer. When the counter gives
    // nothing yet, the next tick tries again.
    if (!FBaseline && FCounter) {
        if (const std::optional<qint64> words = FCounter()) {
            FBaseline = *words;
            FChangesPending = false;
        }
    }
    // Until a count comes (a large text is still being read).
    if (FBaseline || FClosed)
        FBaselineTimer->stop();
    else if (!FBaselineTimer->isActive())
        FBaselineTimer->start();
}

// On every keystroke: the clock is read, and only a new minute does more.
void TWritingHistory::TextChanged() {
    // The local time (and so the day) is dear to work out: once a minute.
    const qint64 ms = Clock::NowMSecsSinceEpoch();
    // Example: a change at 125000 ms since the epoch falls in minute 2. Further changes in that
    // minute skip the block below.
    const qint64 minute = ms / 60000;
    if (minute != FLastMinute) {
        const QDate day = Clock::Now().date();
        // Each minute with at least one change adds one minute to that day's row for the current
        // document.
        FPending[TKey(FDocument, day)].Minutes += 1;
        // A pause of up to two minutes is writing time; a longer one (or a
        // clock set back) is not.
        const qint64 pause = ms - FLastChangeMs;
        // Example: a last change at 100 min 59 s and one now at 102 min 1 s are 62 s apart, within
        // MaxPauseMs, so minute 102 adds 2. A gap of more than two minutes, the first change (the
        // sentinel minimum), or a clock set back adds only 1.
        if (FLastMinute != std::numeric_limits<qint64>::min() && minute > FLastMinute &&
            pause <= MaxPauseMs)
            FSessionMinutes += int(minute - FLastMinute);
        else
            FSessionMinutes += 1;
        FLastMinute = minute;
        // Midnight always starts a new minute, so this day is right for every change that follows.
        FLastMinuteDay = day;
        ScheduleChanged();
    }
    FLastChangeMs = ms;
    // The first change since the last count fixes the day its count will be credited to.
    if (!FChangesPending) {
        FChangesPending = true;
        FPendingDay = FLastMinuteDay;
    } else if (FPendingDay != FLastMinuteDay) {
        // A new day while the day before has changes not yet counted: they
        // are counted now, for that day, where the counter allows.
        PullCount();
        // WordsCounted has just cleared the pending flag, so it is set again for the new day. If
        // the counter gave nothing, the earlier day's changes end up counted on the new day.
        FChangesPending = true;
        FPendingDay = FLastMinuteDay;
    }
}

void TWritingHistory::WordsCounted(qint64 words) {
    // The first count after the text was replaced wholesale only sets the baseline, and it ends
    // the polling.
    if (!FBaseline) {
        FBaseline = words;
        FChangesPending = false;
        FBaselineTimer->stop();
        return;
    }
    // Example: baseline 500 and count 520 make +20 added; then a count of 490 makes -30, which is
    // recorded as 30 removed.
    const qint64 delta = words - *FBaseline;
    FBaseline = words;
    // A count with no change since the last one goes to today.
    const QDate day = FChangesPending ? FPendingDay : Clock::Now().date();
    FChangesPending = false;
    // A count that did not change records nothing and does not schedule Changed.
    if (delta != 0)
        AddWords(day, delta);
}

// Returns false when there is no counter or it declines. The pending flag then stays set, so a
// later count covers those changes.
bool TWritingHistory::PullCount() {
    if (!FCounter)
        return false;
    const std::optional<qint64> words = FCounter();
    if (!words)
        return false;
    WordsCounted(*words);
    return true;
}

void TWritingHistory::AddWords(QDate day, qint64 delta) {
    // Keyed by the document current at counting time. Removed is kept positive, while the
    // session's words are the net sum.
    TDelta& row = FPending[TKey(FDocument, day)];
    if (delta > 0)
        row.Added += delta;
    else
        row.Removed -= delta;
    FSessionWords += delta;
    ScheduleChanged();
}

void TWritingHistory::ScheduleChanged() {
    if (!FChangedTimer->isActive())
        FChangedTimer->start();
}

// ------------------------------------------------------------------ Storing

void TWritingHistory::Flush() {
    // Pulls a count first, so that changes not yet counted go into this batch.
    if (FChangesPending)
        PullCount();
    // When the history is off or has no file, records stay in FPending, where Days and the session
    // figures still see them.
    if (FPending.isEmpty() || FOff || !FWorker)
        return;
    // Batch numbers count up from 1. Stored uses the number to find the deltas that were sent.
    const int batch = FNextBatch++;
    QList<THistoryRow> rows;
    rows.reserve(FPending.size());
    for (auto it = FPending.cbegin(); it != FPending.cend(); ++it)
        rows.append({it.key().first, it.key().second, it.value().Added, it.value().Removed,
                     it.value().Minutes});
    // FPending is left empty; the batch waits in FInFlight until Stored takes it out.
    FInFlight.insert(batch, std::exchange(FPending, {}));
    THistoryWorker* worker = FWorker;
    // The worker pointer is captured, so the job reads no member of this object from the worker
    // thread; rows is captured by value.
    PostJob(worker, [this, worker, batch, rows] {
        QList<TWritingDay> days;
        THistoryStatus status;
        // After a failure, the status is repeated without touching the file.
        if (worker->Failed)
            status = *worker->Failed;
        else
            status = worker->Store.Add(rows, &days);
        // Add also fills days with per-day totals read back from the file, which become FStored.
        worker->Fail(status);
        PostJob(this, [this, batch, status, days] { Stored(batch, status, days); });
    });
}

void TWritingHistory::Close() {
    if (FClosed)
        return;
    // The timer is stopped first so that no timed flush comes after the last one.
    FFlushTimer->stop();
    Flush();
    FClosed = true;
    // TryBaseline never starts the timer again once FClosed is set.
    FBaselineTimer->stop();
    if (!FWorker)
        return;
    // After every write posted before it.
    PostJob(FWorker, [] { QThread::currentThread()->quit(); });
    FThread->wait();
    // What the worker reported meanwhile.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    delete FWorker; // closes the file; its thread has ended
    FWorker = nullptr;
    delete FThread;
    FThread = nullptr;
}

void TWritingHistory::DaysLoaded(const THistoryStatus& status, const QList<TWritingDay>& days) {
    // Replaced wholesale. A failed open or read gives no days, but the history still counts as
    // loaded so that screens stop waiting.
    FStored.clear();
    for (const TWritingDay& day : days)
        FStored.insert(day.Day, day);
    FLoaded = true;
    Report(status);
    ScheduleChanged();
}

void TWritingHistory::Stored(int batch, const THistoryStatus& status,
                             const QList<TWritingDay>& days) {
    // Takes the batch out of FInFlight in the same call that either refreshes FStored or returns
    // the batch to FPending, so Days never counts it twice.
    QMap<TKey, TDelta> flight = FInFlight.take(batch);
    if (status.Usable()) {
        // A fresh file after a damaged one holds only what was just written.
        if (status.Fault == THistoryFault::Corrupt)
            FStored.clear();
        // The days are totals read from the file, not deltas, so each one replaces its entry
        // instead of being added to it.
        for (const TWritingDay& day : days)
            FStored.insert(day.Day, day);
    } else {
        // Not stored: kept for the session's figures.
        for (auto it = flight.cbegin(); it != flight.cend(); ++it) {
            // Added back onto anything recorded since, so Days and the figures still include it.
            TDelta& row = FPending[it.key()];
            row.Added += it.value().Added;
            row.Removed += it.value().Removed;
            row.Minutes += it.value().Minutes;
        }
    }
    Report(status);
    ScheduleChanged();
}

void TWritingHistory::Report(const THistoryStatus& status) {
    // Corrupt only tells the writer and keeps recording. Every other fault turns the history off,
    // with one message the first time.
    switch (status.Fault) {
    case THistoryFault::None:
        return;
    case THistoryFault::Corrupt:
        emit Problem(tr("The writing history was damaged. It was kept as %1 and a new one "
                        "was begun.")
                         .arg(QFileInfo(status.Detail).fileName()));
        return;
    default:
        break;
    }
    if (FOff)
        return;
    FOff = true;
    switch (status.Fault) {
    case THistoryFault::Newer:
        emit Problem(tr("The writing history was written by a newer version of Dral and is "
                        "left as it is. Writing is not recorded until Dral starts again."));
        break;
    case THistoryFault::Locked:
        emit Problem(tr("The writing history is locked by another program. Writing is not "
                        "recorded until Dral starts again."));
        break;
    default: {
        // The usual reasons in the writer's language; SQLite's own words for
        // the rare ones.
        QString reason = status.Detail;
        // Common SQLite result codes get a plain reason; any other code shows the status detail as
        // given.
        if (status.Code == SQLITE_FULL)
            reason = tr("the disk is full");
        else if (status.Code == SQLITE_READONLY || status.Code == SQLITE_PERM)
            reason = tr("it is read-only");
        else if (status.Code == SQLITE_CANTOPEN)
            reason = tr("it cannot be opened or made in its folder");
        emit Problem(tr("The writing history cannot be written (%1). Writing is not recorded "
                        "until Dral starts again.")
                         .arg(reason));
        break;
    }
    }
}

// ------------------------------------------------------------------ Reading

void TWritingHistory::Merge(QMap<QDate, TWritingDay>& into, QDate day, const TDelta& delta) {
    // Creates a zeroed day on first use, then sums. Rows of every document on the same day add up
    // to one day.
    TWritingDay& d = into[day];
    d.Day = day;
    d.Added += delta.Added;
    d.Removed += delta.Removed;
    d.Minutes += delta.Minutes;
}

QList<TWritingDay> TWritingHistory::Days(QDate first, QDate last) const {
    // An invalid date leaves that end open.
    const auto inRange = [&](QDate day) {
        return (!first.isValid() || day >= first) && (!last.isValid() || day <= last);
    };
    QMap<QDate, TWritingDay> days;
    // lowerBound jumps to the first stored day on or after first. Since the map is sorted, the
    // loop stops at the first day past last.
    auto it = first.isValid() ? FStored.lowerBound(first) : FStored.cbegin();
    for (; it != FStored.cend() && inRange(it.key()); ++it)
        days.insert(it.key(), it.value());
    const auto add = [&](const QMap<TKey, TDelta>& rows) {
        for (auto r = rows.cbegin(); r != rows.cend(); ++r)
            if (inRange(r.key().second))
                Merge(days, r.key().second, r.value());
    };
    // Batches in flight are not yet in FStored, and pending rows are in neither, so both are added
    // on top.
    for (const QMap<TKey, TDelta>& flight : FInFlight)
        add(flight);
    add(FPending);
    // The map's values come in date order, which gives the ascending list the header promises.
    return days.values();
}

TWritingDay TWritingHistory::Today() const {
    const QDate today = Clock::Now().date();
    // Both ends are today, so the list holds at most one day.
    const QList<TWritingDay> days = Days(today, today);
    if (!days.isEmpty())
        return days.first();
    TWritingDay day;
    day.Day = today;
    return day;
}

TSessionFigures TWritingHistory::Session() const {
    TSessionFigures figures;
    figures.Words = FSessionWords;
    figures.Minutes = FSessionMinutes;
    // Example: 300 words in 12 minutes give 25 per minute. With no minutes the rate is 0 rather
    // than a division by zero, and net words can be negative.
    figures.WordsPerMinute = FSessionMinutes > 0 ? double(FSessionWords) / FSessionMinutes : 0;
    return figures;
}
