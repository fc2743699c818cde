#pragma once

// The writing history: words added and removed per day and document, minutes
// writing per day, and the figures of this session.
//
// The window feeds it: the document's identity when another text replaces the
// editor's wholesale (open, reload, new, recovered), each change of the text
// (O(1): the time of the change, nothing counted), and each word count the
// counting reports. A count's difference to the last one is what was written;
// it belongs to the day of the first change it contains, so a count that
// arrives after midnight for a change made before it goes to the earlier day.
// The first count after the text was replaced wholesale only sets the baseline.
//
// What is recorded is kept in memory and handed to a worker thread at most
// once a minute and at Flush() (save, close, exit); the worker adds it to the
// SQLite file (THistoryStore). The main thread never touches the file: what
// was stored is held as per-day totals, read once at start and refreshed from
// the file after each write, so Days() never waits.
//
// When the file cannot be used (locked for long, full disk, read-only, a newer
// version) the history turns itself off for the session: Problem() tells it
// once, and what is written from then on stays in memory only. A damaged file
// is moved aside and a fresh one made, told once by Problem() as well.

#include "statistics/HistoryFigures.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

class QThread;
class QTimer;
class THistoryWorker;
struct THistoryRow;
struct THistoryStatus;

class TWritingHistory : public QObject {
    Q_OBJECT

public:
    // path: the database file; empty keeps the history in memory only.
    // busyTimeoutMs: how long a write waits for another program's lock
    // before the history turns itself off.
    explicit TWritingHistory(const QString& path, QObject* parent = nullptr,
                             int busyTimeoutMs = 5000);
    // Writes what is left and waits for the last write (Close()).
    ~TWritingHistory() override;

    // --- Fed by the window ---------------------------------------------------
    // The editor now holds another text (or the same one read again): it
    // counts under document (its path; empty for an untitled one). words:
    // its count when at hand, the baseline from which writing counts;
    // without it the baseline is the counter's as soon as it gives one, or
    // else the next count reported.
    void DocumentEntered(const QString& document, std::optional<qint64> words = std::nullopt);
    // The document was saved under another name: what follows counts under it.
    void DocumentRenamed(const QString& document);
    // The text changed (every keystroke): notes the time only.
    void TextChanged();
    // The counting reported the document's words.
    void WordsCounted(qint64 words);
    // Gives the document's word count at once, or nothing when that would be
    // slow (a large change still being read) or is left to the counting
    // thread. Used at a flush, at midnight and for the baseline after
    // DocumentEntered.
    void SetCounter(std::function<std::optional<qint64>()> counter);

    // Hands what was recorded to the worker now (save, close).
    void Flush();
    // Flushes and waits until the worker has written it and ended; the
    // history records nothing to the file afterwards.
    void Close();

    // --- Read by the screens -------------------------------------------------
    // Each day from first to last on which anything was recorded, over every
    // document (stored and not yet stored), in order; days without writing
    // are left out. An invalid first or last leaves that end open.
    QList<TWritingDay> Days(QDate first, QDate last) const;
    // Today (by Clock::Now()), zeros when nothing was written yet.
    TWritingDay Today() const;
    TSessionFigures Session() const;
    // False once the history turned itself off for the session.
    bool Recording() const { return !FOff; }
    // The days stored in the file have been read (shortly after start).
    bool Loaded() const { return FLoaded; }
    // Tests: no write is waiting for the worker.
    bool Idle() const { return FInFlight.isEmpty(); }

    // A pause longer than this does not count as writing time in the session.
    static constexpr qint64 MaxPauseMs = 2 * 60 * 1000;
    // Interval of the flushes while the program runs.
    static constexpr int FlushIntervalMs = 60 * 1000;

signals:
    // Today's or the session's figures changed (at most about once a second).
    void Changed();
    // A message for the writer: the file was damaged and set aside, or the
    // history turned itself off. Sent at most once for each.
    void Problem(const QString& message);

private:
    struct TDelta {
        qint64 Added = 0;
        qint64 Removed = 0;
        int Minutes = 0;
    };
    using TKey = QPair<QString, QDate>;

    void AddWords(QDate day, qint64 delta);
    // Asks the counter for the words and takes them as a count.
    bool PullCount();
    void TryBaseline();
    void ScheduleChanged();
    // From the worker (main thread).
    void Stored(int batch, const THistoryStatus& status, const QList<TWritingDay>& days);
    void DaysLoaded(const THistoryStatus& status, const QList<TWritingDay>& days);
    void Report(const THistoryStatus& status);
    static void Merge(QMap<QDate, TWritingDay>& into, QDate day, const TDelta& delta);

    std::function<std::optional<qint64>()> FCounter;
    QString FDocument;
    std::optional<qint64> FBaseline;

    // Changes not yet in a count: since when.
    bool FChangesPending = false;
    QDate FPendingDay;
    // The minute (since the epoch) of the last change, its day, and when.
    qint64 FLastMinute = std::numeric_limits<qint64>::min();
    QDate FLastMinuteDay;
    qint64 FLastChangeMs = 0;

    // Recorded, not yet handed to the worker.
    QMap<TKey, TDelta> FPending;
    // Handed to the worker, not yet reported written.
    QMap<int, QMap<TKey, TDelta>> FInFlight;
    int FNextBatch = 1;
    // The stored totals per day, as last read from the file.
    QMap<QDate, TWritingDay> FStored;
    bool FLoaded = false;
    bool FOff = false;
    bool FClosed = false;

    qint64 FSessionWords = 0;
    int FSessionMinutes = 0;

    QThread* FThread = nullptr;
    THistoryWorker* FWorker = nullptr;
    QTimer* FFlushTimer = nullptr;
    QTimer* FChangedTimer = nullptr;
    QTimer* FBaselineTimer = nullptr;
};
