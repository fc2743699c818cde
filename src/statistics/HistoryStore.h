#pragma once

// The writing history's file: an SQLite database of rows (day, document,
// words added, words removed, minutes writing). Every write ADDS to the rows
// already there, in one transaction, so that two programs writing the same
// file both count and neither loses the other's rows. Nothing here ever
// deletes a row.
//
// The file is in WAL mode: a reader never waits for a writer, and a commit
// does not wait for the disk (synchronous=NORMAL keeps the file consistent
// after a crash; at most the last commits before a power cut are lost).
//
// One thread at a time uses a store (the history's worker thread).

#include "statistics/HistoryFigures.h"

#include <QDate>
#include <QList>
#include <QString>

struct sqlite3;

// What one document gained on one day.
struct THistoryRow {
    QString Document; // its path; empty for untitled documents
    QDate Day;
    qint64 Added = 0;
    qint64 Removed = 0;
    int Minutes = 0;
};

// Why the store could not do what it was asked, or had to mend the file.
enum class THistoryFault {
    None,
    // The file was damaged: it was moved aside (Detail: where to) and a fresh
    // one made; the store goes on with the fresh file.
    Corrupt,
    // Written by a newer version (Detail: its schema version); left untouched.
    Newer,
    // Another program held the file locked for longer than the busy timeout.
    Locked,
    // The file or its folder cannot be written: read-only, full disk, not a
    // file (Detail: SQLite's message).
    Unwritable,
};

struct THistoryStatus {
    THistoryFault Fault = THistoryFault::None;
    QString Detail;
    // SQLite's primary result code of the failure (0 when none).
    int Code = 0;
    // The store can go on (None, or Corrupt after a fresh file was made).
    bool Usable() const { return Fault == THistoryFault::None || Fault == THistoryFault::Corrupt; }
};

class THistoryStore {
public:
    // The schema version this build writes (PRAGMA user_version).
    static constexpr int SchemaVersion = 1;

    // busyTimeoutMs: how long a write waits for another program's lock.
    explicit THistoryStore(QString path, int busyTimeoutMs = 5000);
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    const QString& Path() const { return FPath; }

    // Opens the file, making it (and its table) when missing. A damaged file
    // is moved aside and a fresh one made; a file of a newer version is
    // closed again untouched.
    THistoryStatus Open();
    bool IsOpen() const { return FDb != nullptr; }
    void Close();

    // Adds the rows to those stored, in one transaction; on success, days
    // receives the stored totals (every document) of each day the rows touch,
    // read in the same transaction. On failure nothing of the rows is stored,
    // unless the file was damaged: then it was moved aside and the rows went
    // into the fresh file (Corrupt).
    THistoryStatus Add(const QList<THistoryRow>& rows, QList<TWritingDay>* days = nullptr);

    // The stored totals of each day from first to last (either may be null:
    // unbounded) over every document, days without rows left out, in order.
    THistoryStatus ReadDays(QDate first, QDate last, QList<TWritingDay>& days);

    // The path a damaged file is moved to: path.corrupt-YYYYMMDD-HHMMSS (with
    // a number after it when that exists).
    static QString CorruptName(const QString& path, const QDateTime& now);

private:
    THistoryStatus OpenOnce();
    THistoryStatus AddOnce(const QList<THistoryRow>& rows, QList<TWritingDay>* days);
    THistoryStatus ReadOnce(QDate first, QDate last, QList<TWritingDay>& days);
    // Moves the damaged file (with its WAL and index files) aside and opens a
    // fresh one.
    THistoryStatus MoveAsideAndRecreate();
    // The fault an SQLite result code stands for.
    THistoryStatus Failure(int code) const;
    bool Exec(const char* sql, int* code);

    QString FPath;
    int FBusyTimeoutMs;
    sqlite3* FDb = nullptr;
};
