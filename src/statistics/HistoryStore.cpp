/*
 * Keeps per-day, per-document counts in an SQLite file, adding each write onto what is already
 * stored and reading back per-day sums over all documents. Open, Add and ReadDays each make one
 * attempt through OpenOnce, AddOnce or ReadOnce. When that attempt reports Corrupt, they call
 * MoveAsideAndRecreate, which renames the file and its -wal and -shm companions and opens a fresh
 * one. Failure turns every SQLite result code into a THistoryFault, so callers only ever see
 * THistoryStatus. The connection FDb is the shared state: AddOnce and ReadOnce open it lazily when
 * it is null, and OpenOnce closes it on each of its failure paths.
 */
#include "statistics/HistoryStore.h"

#include "base/Clock.h"

#include <QFile>
#include <QSet>
#include <sqlite3.h>

namespace {

// Days are stored as ISO dates: they sort as they read.
QByteArray DayKey(QDate day) {
    return day.toString(Qt::ISODate).toLatin1();
}

// Text that is not in ISO form gives an invalid QDate, and ReadOnce drops such rows.
QDate DayOf(const unsigned char* text) {
    return QDate::fromString(QString::fromLatin1(reinterpret_cast<const char*>(text)), Qt::ISODate);
}

// The primary key (day, document) keeps one row per document per day, and Upsert's ON CONFLICT
// clause needs it as its target.
const char* const CreateSchema = "CREATE TABLE IF NOT EXISTS days("
                                 " day TEXT NOT NULL,"
                                 " document TEXT NOT NULL,"
                                 " added INTEGER NOT NULL DEFAULT 0,"
                                 " removed INTEGER NOT NULL DEFAULT 0,"
                                 " minutes INTEGER NOT NULL DEFAULT 0,"
                                 " PRIMARY KEY(day, document)) WITHOUT ROWID";

// excluded is the row that failed to insert, so its counts are added to the stored ones: writing
// (day X, document A, added 10) twice leaves added at 20.
const char* const Upsert =
    "INSERT INTO days(day, document, added, removed, minutes) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(day, document) DO UPDATE SET added = added + excluded.added,"
    " removed = removed + excluded.removed, minutes = minutes + excluded.minutes";

// The bounds are bound as ISO text and compared as strings, which matches date order.
const char* const SelectDays = "SELECT day, SUM(added), SUM(removed), SUM(minutes) FROM days"
                               " WHERE day BETWEEN ?1 AND ?2 GROUP BY day ORDER BY day";

// A prepared statement, finalised however the scope is left.
class TStatement {
public:
    // When preparing fails, S stays null and Code holds the error, so callers check Code before
    // touching S; sqlite3_finalize accepts a null statement and does nothing.
    TStatement(sqlite3* db, const char* sql) {
        Code = sqlite3_prepare_v2(db, sql, -1, &S, nullptr);
    }
    ~TStatement() { sqlite3_finalize(S); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt* S = nullptr;
    int Code;
};

} // namespace

THistoryStore::THistoryStore(QString path, int busyTimeoutMs)
    : FPath(std::move(path)), FBusyTimeoutMs(busyTimeoutMs) {}

THistoryStore::~THistoryStore() {
    Close();
}

void THistoryStore::Close() {
    if (FDb) {
        sqlite3_close_v2(FDb);
        // Resetting to null lets Close run again harmlessly, and it is how AddOnce and ReadOnce
        // know they must open first.
        FDb = nullptr;
    }
}

QString THistoryStore::CorruptName(const QString& path, const QDateTime& now) {
    const QString base =
        path + QStringLiteral(".corrupt-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // The loop tries base, then base-2, base-3 and so on, and skips a name when either it or its
    // -wal exists, because MoveAsideAndRecreate also renames the WAL to target plus "-wal".
    for (int n = 2; QFile::exists(name) || QFile::exists(name + QStringLiteral("-wal")); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool THistoryStore::Exec(const char* sql, int* code) {
    *code = sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr);
    // The code is stored through the pointer so that, after a chain of && calls, the caller can
    // pass the first failing code to Failure.
    return *code == SQLITE_OK;
}

THistoryStatus THistoryStore::Failure(int code) const {
    // Masking with 0xff drops the extended bits that OpenOnce switches on, so for example every
    // SQLITE_BUSY_* variant lands on Locked and every I/O error lands on Unwritable.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return {};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {THistoryFault::Corrupt, {}};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {THistoryFault::Locked, {}};
    default: {
        // The connection's message tells more (which file, why) when it is
        // about this failure.
        QString detail = QString::fromUtf8(sqlite3_errstr(code));
        if (FDb && sqlite3_extended_errcode(FDb) == code)
            detail = QString::fromUtf8(sqlite3_errmsg(FDb));
        // Only this branch fills Code; the Corrupt and Locked results leave it at 0.
        return {THistoryFault::Unwritable, detail, code & 0xff};
    }
    }
}

THistoryStatus THistoryStore::Open() {
    THistoryStatus status = OpenOnce();
    // One retry only: on success, MoveAsideAndRecreate itself returns Corrupt with the new path of
    // the damaged file.
    if (status.Fault == THistoryFault::Corrupt)
        return MoveAsideAndRecreate();
    return status;
}

THistoryStatus THistoryStore::OpenOnce() {
    // Closing first means that opening again, after a failure or during recreation, never leaves
    // an earlier connection behind.
    Close();
    int code = sqlite3_open_v2(FPath.toUtf8().constData(), &FDb,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        const THistoryStatus status = Failure(code);
        // sqlite3_open_v2 can return a handle even when it fails, so it is closed here too.
        Close();
        return status;
    }
    // Extended codes must be on so that Failure can compare sqlite3_extended_errcode with the code
    // it is given.
    sqlite3_extended_result_codes(FDb, 1);
    // Lock waits, BEGIN IMMEDIATE among them, retry for up to FBusyTimeoutMs before SQLITE_BUSY
    // comes back as Locked.
    sqlite3_busy_timeout(FDb, FBusyTimeoutMs);

    // The version first: a newer file is left exactly as it is, not even
    // switched to another journal mode.
    const auto readVersion = [this](int& version) {
        TStatement read(FDb, "PRAGMA user_version");
        if (read.Code != SQLITE_OK)
            return read.Code;
        const int step = sqlite3_step(read.S);
        if (step != SQLITE_ROW)
            return step;
        version = sqlite3_column_int(read.S, 0);
        return SQLITE_OK;
    };
    int version = 0;
    // A CORRUPT or NOTADB code here maps to Corrupt, which makes Open move the file aside.
    if (code = readVersion(version); code != SQLITE_OK) {
        const THistoryStatus status = Failure(code);
        Close();
        return status;
    }
    if (version > SchemaVersion) {
        Close();
        return {THistoryFault::Newer, QString::number(version)};
    }
    bool ok = Exec("PRAGMA journal_mode=WAL", &code) && Exec("PRAGMA synchronous=NORMAL", &code);
    if (ok && version < SchemaVersion) {
        // Two programs may make the file at once: the second finds it made.
        ok = Exec("BEGIN IMMEDIATE", &code);
        if (ok) {
            ok = (code = readVersion(version)) == SQLITE_OK;
            if (ok && version < SchemaVersion)
                ok = Exec(CreateSchema, &code) && Exec("PRAGMA user_version = 1", &code);
            if (ok)
                ok = Exec("COMMIT", &code);
            if (!ok)
                sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // A file whose header is sound may still have a damaged schema.
    if (ok) {
        TStatement probe(FDb, "SELECT 1 FROM days LIMIT 1");
        code = probe.Code == SQLITE_OK ? sqlite3_step(probe.S) : probe.Code;
        // Stepping forces the schema to be parsed and the table to be read; SQLITE_DONE means an
        // empty table, which is still sound.
        ok = code == SQLITE_ROW || code == SQLITE_DONE;
        if (code == SQLITE_ERROR) // no table "days" in a file that says it has one
            code = SQLITE_CORRUPT;
    }
    if (!ok) {
        const THistoryStatus status = Failure(code);
        Close();
        return status;
    }
    return {};
}

THistoryStatus THistoryStore::MoveAsideAndRecreate() {
    Close();
    const QString target = CorruptName(FPath, Clock::Now());
    // The WAL belongs to the damaged file: left beside a fresh file it would
    // be read into it.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The main file, -wal and -shm are renamed in that order, and any missing one is skipped.
        // A failed rename stops with Unwritable, and renames already done are not undone.
        if (QFile::exists(FPath + suffix) && !QFile::rename(FPath + suffix, target + suffix))
            return {THistoryFault::Unwritable,
                    QStringLiteral("cannot move %1 aside").arg(FPath + suffix)};
    }
    const THistoryStatus fresh = OpenOnce();
    // A fresh file that still reports Corrupt is turned into Unwritable, so Open and Add, which
    // retry only on Corrupt, stop there; Locked, Newer and Unwritable pass through as they are.
    if (!fresh.Usable() || fresh.Fault == THistoryFault::Corrupt)
        return fresh.Fault == THistoryFault::Corrupt
                   ? THistoryStatus{THistoryFault::Unwritable,
                                    QStringLiteral("database disk image is malformed")}
                   : fresh;
    return {THistoryFault::Corrupt, target};
}

THistoryStatus THistoryStore::Add(const QList<THistoryRow>& rows, QList<TWritingDay>* days) {
    THistoryStatus status = AddOnce(rows, days);
    if (status.Fault != THistoryFault::Corrupt)
        return status;
    const THistoryStatus moved = MoveAsideAndRecreate();
    if (!moved.Usable())
        return moved;
    status = AddOnce(rows, days);
    // After a successful second attempt, moved is returned, a Corrupt status carrying the damaged
    // file's new path, so the caller learns the file was replaced while its rows are in the fresh
    // one.
    return status.Fault == THistoryFault::None ? moved : status;
}

THistoryStatus THistoryStore::AddOnce(const QList<THistoryRow>& rows, QList<TWritingDay>* days) {
    // Cleared first, so that days is empty on every failure path.
    if (days)
        days->clear();
    if (!FDb) {
        if (const THistoryStatus status = OpenOnce(); status.Fault != THistoryFault::None)
            return status;
    }
    int code = SQLITE_OK;
    // The write lock is taken before anything is read, so the totals read back below cannot change
    // before COMMIT.
    if (!Exec("BEGIN IMMEDIATE", &code))
        return Failure(code);
    // Rolling back before mapping the code means a failure partway through leaves none of the rows
    // stored.
    const auto fail = [this](int failed) {
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return Failure(failed);
    };
    QSet<QDate> touched;
    {
        // One statement serves every row: it is reset after each step and rebound each time, and
        // SQLITE_TRANSIENT makes SQLite copy the bytes because day and document are destroyed at
        // the end of each iteration.
        TStatement upsert(FDb, Upsert);
        if (upsert.Code != SQLITE_OK)
            return fail(upsert.Code);
        for (const THistoryRow& row : rows) {
            const QByteArray day = DayKey(row.Day);
            const QByteArray document = row.Document.toUtf8();
            sqlite3_bind_text(upsert.S, 1, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert.S, 2, document.constData(), int(document.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert.S, 3, row.Added);
            sqlite3_bind_int64(upsert.S, 4, row.Removed);
            sqlite3_bind_int64(upsert.S, 5, row.Minutes);
            if (code = sqlite3_step(upsert.S); code != SQLITE_DONE)
                return fail(code);
            sqlite3_reset(upsert.S);
            // A set, so a day that several rows share is read back only once.
            touched.insert(row.Day);
        }
    }
    if (days) {
        // The days as stored now, another program's rows included.
        QList<QDate> ordered(touched.begin(), touched.end());
        // QSet has no order, so the days are sorted to come oldest first, as ReadDays returns
        // them.
        std::sort(ordered.begin(), ordered.end());
        for (const QDate day : ordered) {
            QList<TWritingDay> one;
            // The read uses the same connection inside the open transaction, so it sees the rows
            // committed before the lock plus the ones just added.
            if (const THistoryStatus status = ReadOnce(day, day, one);
                status.Fault != THistoryFault::None) {
                sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
                return status;
            }
            days->append(one);
        }
    }
    if (!Exec("COMMIT", &code)) {
        // Cleared so the caller never sees totals that were not committed.
        if (days)
            days->clear();
        return fail(code);
    }
    return {};
}

THistoryStatus THistoryStore::ReadDays(QDate first, QDate last, QList<TWritingDay>& days) {
    THistoryStatus status = ReadOnce(first, last, days);
    if (status.Fault == THistoryFault::Corrupt) {
        // The fresh file is empty, so nothing is read again; the result is the recreation status.
        days.clear();
        return MoveAsideAndRecreate();
    }
    return status;
}

THistoryStatus THistoryStore::ReadOnce(QDate first, QDate last, QList<TWritingDay>& days) {
    days.clear();
    if (!FDb) {
        if (const THistoryStatus status = OpenOnce(); status.Fault != THistoryFault::None)
            return status;
    }
    TStatement select(FDb, SelectDays);
    if (select.Code != SQLITE_OK)
        return Failure(select.Code);
    // A null bound becomes a string outside every ISO date: "0000-00-00" sorts below every stored
    // day and "9999-99-99" above, so leaving first null reads from the earliest day.
    const QByteArray from = first.isValid() ? DayKey(first) : QByteArray("0000-00-00");
    const QByteArray to = last.isValid() ? DayKey(last) : QByteArray("9999-99-99");
    sqlite3_bind_text(select.S, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(select.S, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    int code;
    while ((code = sqlite3_step(select.S)) == SQLITE_ROW) {
        TWritingDay day;
        day.Day = DayOf(sqlite3_column_text(select.S, 0));
        day.Added = sqlite3_column_int64(select.S, 1);
        day.Removed = sqlite3_column_int64(select.S, 2);
        day.Minutes = int(sqlite3_column_int64(select.S, 3));
        // A day whose text does not parse is skipped, not reported as an error.
        if (day.Day.isValid())
            days.append(day);
    }
    // Any step result other than DONE, BUSY included, discards the rows already collected.
    if (code != SQLITE_DONE) {
        days.clear();
        return Failure(code);
    }
    return {};
}
