// The writing history: what is recorded per day and per session, and its
// SQLite file with every way that file can go wrong.
#include "statistics/WritingHistory.h"
#include "TestUtils.h"
#include "base/Clock.h"
#include "statistics/DocumentCounts.h"
#include "statistics/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// SetUp pins the clock to 10:00 on this day, so which day a change falls on does not depend on
// when the tests run.
const QDate Day1(2026, 3, 10);

// Builds a local time for the test clock; seconds default to zero.
QDateTime At(QDate day, int hour, int minute, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second));
}

// Runs SQL on a file of our own, outside the history; the test fails on an
// error.
class TRawDb {
public:
    // Opens or creates the file with a connection of its own, apart from the history's
    // connections.
    explicit TRawDb(const QString& path) {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &Db), SQLITE_OK);
    }
    ~TRawDb() { sqlite3_close(Db); }
    // Returns the SQLite result code unchecked, so the caller decides what to expect.
    int Exec(const char* sql) { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }
    // The first column of the first row as an integer, or -1 when the query returns no row.
    qint64 Value(const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
        qint64 v = -1;
        if (sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    }
    // The first column of the first row as text, or an empty string when there is no row.
    QString Text(const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
        QString v;
        if (sqlite3_step(s) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return v;
    }
    sqlite3* Db = nullptr;
};

class WritingHistoryTest : public ::testing::Test {
public:
    // TearDown hands a null time to the test clock so the pinned time does not carry into later
    // tests.
    void SetUp() override { Clock::SetNowForTesting(At(Day1, 10, 0)); }
    void TearDown() override { Clock::SetNowForTesting(QDateTime()); }

    // Lives in the temporary folder, which is removed with the fixture.
    QString DbPath() const { return Dir.filePath(QStringLiteral("history.sqlite")); }

    // The history loads its file asynchronously, so this waits for Loaded before handing it out.
    // The busy timeout is passed through; the lock test lowers it to 200 ms so a blocked write
    // gives up quickly.
    std::unique_ptr<TWritingHistory> Open(int busyTimeoutMs = 5000) {
        auto history = std::make_unique<TWritingHistory>(DbPath(), nullptr, busyTimeoutMs);
        EXPECT_EVENTUALLY(history->Loaded(), 5000);
        return history;
    }
    // The days stored in the file, as another start of the program reads them.
    QList<TWritingDay> StoredDays() {
        auto history = Open();
        return history->Days(QDate(), QDate());
    }
    // Flush only starts the write; Idle shows when it has finished, so reads after this see the
    // stored rows.
    static void Flush(TWritingHistory& history) {
        history.Flush();
        EXPECT_EVENTUALLY(history.Idle(), 10000);
    }
    // Typing: a change now and its count a moment later.
    static void Write(TWritingHistory& history, qint64 words) {
        history.TextChanged();
        history.WordsCounted(words);
    }

    QTemporaryDir Dir;
};

// Adds the date to each failure message so a wrong row can be told apart.
void ExpectDay(const TWritingDay& day, QDate date, qint64 added, qint64 removed, int minutes) {
    EXPECT_EQ(day.Day, date);
    EXPECT_EQ(day.Added, added) << date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(day.Removed, removed) << date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(day.Minutes, minutes) << date.toString(Qt::ISODate).toStdString();
}

} // namespace

// Trace: the first count of 100 is only a baseline. The change at 23:59:50 is counted at 105 after
// midnight, so +5 goes to the first day; at 00:01 the total drops to 103, booking 2 removed on the
// second day. Today is 0 - 2 = -2, the session is 5 - 2 = 3, and each day has one minute. The
// block closes this history before StoredDays reopens the file.
TEST_F(WritingHistoryTest, WordsGoToTheDayOfTheChangeAcrossMidnight) {
    const QDate day2 = Day1.addDays(1);
    {
        auto history = Open();
        history->DocumentEntered(QStringLiteral("/books/a.txt"));
        history->WordsCounted(100); // the baseline: nothing written
        EXPECT_EQ(history->Today().Words(), 0);

        Clock::SetNowForTesting(At(Day1, 23, 59, 50));
        history->TextChanged();
        // The count of a change made before midnight arrives after it.
        Clock::SetNowForTesting(At(day2, 0, 0, 1));
        history->WordsCounted(105);
        Clock::SetNowForTesting(At(day2, 0, 1, 0));
        Write(*history, 103); // two words deleted, after midnight
        Flush(*history);

        const QList<TWritingDay> days = history->Days(Day1, day2);
        ASSERT_EQ(days.size(), 2);
        ExpectDay(days[0], Day1, 5, 0, 1);
        ExpectDay(days[1], day2, 0, 2, 1);
        EXPECT_EQ(history->Today().Words(), -2);
        EXPECT_EQ(history->Session().Words, 3);
    }
    const QList<TWritingDay> stored = StoredDays();
    ASSERT_EQ(stored.size(), 2);
    ExpectDay(stored[0], Day1, 5, 0, 1);
    ExpectDay(stored[1], day2, 0, 2, 1);
}

TEST_F(WritingHistoryTest, ChangesOnBothSidesOfMidnightSplitAtTheCounter) {
    // The counting is slow to come (the info bar hidden): the history asks
    // for the count itself when the day turns.
    QTextDocument doc(QStringLiteral("one two"));
    TDocumentCounts counts(&doc);
    auto history = Open();
    // WordsCounted is never called in this test, so every total the history books comes from this
    // counter.
    history->SetCounter([&counts]() -> std::optional<qint64> { return counts.Totals().Words; });
    history->DocumentEntered(QString());
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);

    // Trace: "one two" is 2 words; " three four" makes 4 but is not counted yet. When the first
    // change of the new day arrives, the counter already holds " five", so it reads 5 and the
    // first day gets 3; the flush then reads 6, giving the second day 1.
    Clock::SetNowForTesting(At(Day1, 23, 59, 0));
    cursor.insertText(QStringLiteral(" three four"));
    history->TextChanged();
    Clock::SetNowForTesting(At(Day1.addDays(1), 0, 0, 30));
    cursor.insertText(QStringLiteral(" five"));
    history->TextChanged();
    cursor.insertText(QStringLiteral(" six"));
    history->TextChanged();
    Flush(*history);

    const QList<TWritingDay> days = history->Days(QDate(), QDate());
    ASSERT_EQ(days.size(), 2);
    // The count taken at the turn of the day held the first change of the
    // new day as well.
    ExpectDay(days[0], Day1, 3, 0, 1);
    ExpectDay(days[1], Day1.addDays(1), 1, 0, 1);
}

// Trace from 3 words: typing gives 5 (+2), the paste 15 (+10, 12 added), Replace All 17 (+2, 14
// added); the undos drop to 15 and then 5, so 2 + 10 = 12 are removed and the net is 2.
TEST_F(WritingHistoryTest, PasteReplaceAllAndUndoCountLikeTypingAReloadAddsNothing) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("alpha beta alpha"));
    TDocumentCounts counts(&doc);
    auto history = Open();
    // Hands over the current count the way the editor's counting would.
    const auto counted = [&] { history->WordsCounted(counts.Totals().Words); };
    history->SetCounter([&counts]() -> std::optional<qint64> { return counts.Totals().Words; });
    history->DocumentEntered(QStringLiteral("/books/a.txt"));
    // Every edit, undos included, stamps a change time without the test calling TextChanged.
    QObject::connect(&doc, &QTextDocument::contentsChanged, history.get(),
                     &TWritingHistory::TextChanged);

    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" gamma delta")); // typing
    counted();
    EXPECT_EQ(history->Today().Added, 2);

    // A paste, at the start: an undo step of its own.
    QTextCursor(&doc).insertText(QStringLiteral("1 2 3 4 5 6 7 8 9 10 "));
    counted();
    EXPECT_EQ(history->Today().Added, 12);

    {
        // Replace All "alpha" by "a b": one undo step, two more words.
        QTextCursor all(&doc);
        all.beginEditBlock();
        for (QTextCursor found = doc.find(QStringLiteral("alpha")); !found.isNull();
             found = doc.find(QStringLiteral("alpha"), found))
            found.insertText(QStringLiteral("a b"));
        all.endEditBlock();
    }
    counted();
    EXPECT_EQ(history->Today().Added, 14);

    doc.undo(); // the Replace All
    counted();
    EXPECT_EQ(history->Today().Removed, 2);
    doc.undo(); // the paste
    counted();
    const TWritingDay today = history->Today();
    EXPECT_EQ(today.Added, 14);
    EXPECT_EQ(today.Removed, 12);
    EXPECT_EQ(today.Words(), 2);

    // The file read again (another program changed it): a different text,
    // nothing written.
    doc.setPlainText(QStringLiteral("a much longer text than before, read from the disk"));
    // Entering the document again makes the next count a new baseline, so the longer text read
    // from disk adds no words.
    history->DocumentEntered(QStringLiteral("/books/a.txt"));
    counted();
    // Another document opened: nothing written either, and typing in it
    // counts under its own name.
    doc.setPlainText(QStringLiteral("other"));
    history->DocumentEntered(QStringLiteral("/books/b.txt"));
    // "other" is the new baseline of 1 word; " words" then takes b.txt to 2, so the day goes from
    // 2 to 3.
    counted();
    EXPECT_EQ(history->Today().Words(), 2);
    cursor = QTextCursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" words"));
    counted();
    EXPECT_EQ(history->Today().Words(), 3);
    EXPECT_EQ(history->Session().Words, 3);
    // Close writes what is pending, so the raw reads below see both documents' rows.
    history->Close();

    TRawDb raw(DbPath());
    EXPECT_EQ(raw.Value("SELECT added - removed FROM days WHERE document = '/books/a.txt'"), 2);
    EXPECT_EQ(raw.Value("SELECT added FROM days WHERE document = '/books/b.txt'"), 1);
}

// A null document name is stored as the empty string in the days table.
TEST_F(WritingHistoryTest, AnUntitledDocumentCountsUnderAnEmptyName) {
    auto history = Open();
    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 4);
    history->Close();
    TRawDb raw(DbPath());
    EXPECT_EQ(raw.Value("SELECT added FROM days WHERE document = ''"), 4);
}

// Each step's total is 10 words above the last, so 50 words over 5 session minutes give 10 words
// per minute.
TEST_F(WritingHistoryTest, SessionMinutesLeaveOutPausesOverTwoMinutes) {
    auto history = Open();
    QSignalSpy changed(history.get(), &TWritingHistory::Changed);
    history->DocumentEntered(QString());
    history->WordsCounted(0);

    // One row per step: the time of the keys, the total counted after them, and the session
    // minutes expected afterwards.
    struct TStep {
        int Minute, Second;
        qint64 Words;
        int SessionMinutes;
    };
    // 10:00 and 10:01 each have changes; the pause to 10:03:25 is 1:55 long,
    // so 10:02 counts too; the pause to 10:10 is longer and does not.
    const TStep steps[] = {
        {0, 10, 10, 1}, {0, 50, 20, 1}, {1, 30, 30, 2}, {3, 25, 40, 4}, {10, 0, 50, 5},
    };
    for (const TStep& s : steps) {
        Clock::SetNowForTesting(At(Day1, 10, s.Minute, s.Second));
        // Many changes in the same second add up to one minute and no words; only WordsCounted
        // carries the total.
        for (int key = 0; key < 10; ++key) // keys of one word each, same second
            history->TextChanged();
        history->WordsCounted(s.Words);
        EXPECT_EQ(history->Session().Minutes, s.SessionMinutes) << s.Minute << ":" << s.Second;
    }
    const TSessionFigures session = history->Session();
    EXPECT_EQ(session.Words, 50);
    EXPECT_DOUBLE_EQ(session.WordsPerMinute, 10.0);
    // The day counts the minutes with a change: 10:00, 10:01, 10:03, 10:10.
    EXPECT_EQ(history->Today().Minutes, 4);

    // Told once for the lot, not for each of the fifty keys.
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(changed.count(), 1);
}

// Two histories write one file under the same document name. The clock moves 61 s each round, so
// every round is a new minute: 20 minutes each, 40 in all. Words are 20 × 3 = 60 plus 20 × 5 =
// 100, all added into the same day row. Both stay Recording, so the overlapping writes never
// failed on the lock within the 5000 ms timeout.
TEST_F(WritingHistoryTest, TwoWritersOnOneFileBothCount) {
    auto first = Open();
    auto second = Open();
    first->DocumentEntered(QStringLiteral("/books/a.txt"));
    second->DocumentEntered(QStringLiteral("/books/a.txt"));
    first->WordsCounted(0);
    second->WordsCounted(0);
    for (int round = 1; round <= 20; ++round) {
        Clock::AdvanceForTesting(61 * 1000);
        Write(*first, round * 3);
        Write(*second, round * 5);
        // Interleaved: one writes while the other's write may still run.
        first->Flush();
        second->Flush();
    }
    EXPECT_EVENTUALLY(first->Idle() && second->Idle(), 20000);
    first->Close();
    second->Close();
    EXPECT_TRUE(first->Recording());
    EXPECT_TRUE(second->Recording());

    const QList<TWritingDay> days = StoredDays();
    ASSERT_EQ(days.size(), 1);
    ExpectDay(days[0], Day1, 60 + 100, 0, 40);
}

TEST_F(WritingHistoryTest, ThreeProgramsWritingOneFileAtOnceAllCount) {
    // Creates the file before the helper processes start.
    Open()->Close(); // made before the others start, as the first program would
    // Two other programs, and this one, word by word, a write after each.
    std::vector<std::unique_ptr<QProcess>> others;
    for (const char* document : {"/books/a.txt", "/books/b.txt"}) {
        auto& p = others.emplace_back(std::make_unique<QProcess>());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A separate writer process, given the file, a document name and 200 words to write.
        p->start(QStringLiteral(DRAL_HISTORY_WRITER), {DbPath(), document, "200"});
        ASSERT_TRUE(p->waitForStarted());
    }
    auto history = Open();
    history->DocumentEntered(QStringLiteral("/books/a.txt"), 0);
    for (int i = 1; i <= 200; ++i) {
        history->TextChanged();
        history->WordsCounted(i);
        history->Flush();
    }
    history->Close();
    EXPECT_TRUE(history->Recording());
    for (auto& p : others) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    // Each program's words, on the days the real clock of each gave them.
    qint64 added = 0;
    for (const TWritingDay& day : StoredDays())
        added += day.Added;
    EXPECT_EQ(added, 600);
    TRawDb raw(DbPath());
    EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.Value("SELECT SUM(added) FROM days WHERE document = '/books/b.txt'"), 200);
}

// The file is filled with bytes that are not a database. The history must rename it to a name
// built from the test clock's time, report that name once, keep the old bytes, and go on recording
// into a new file.
TEST_F(WritingHistoryTest, ADamagedFileIsMovedAsideAndAFreshOneMade) {
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    WriteBytes(DbPath(), garbage);

    auto history = std::make_unique<TWritingHistory>(DbPath());
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    ASSERT_EQ(problems.count(), 1);
    const QString aside = QStringLiteral("history.sqlite.corrupt-20260310-100000");
    EXPECT_TRUE(problems[0][0].toString().contains(aside))
        << problems[0][0].toString().toStdString();
    EXPECT_EQ(ReadBytes(Dir.filePath(aside)), garbage); // kept, never deleted
    EXPECT_TRUE(history->Recording());

    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 7);
    history->Close();
    EXPECT_EQ(problems.count(), 1);
    const QList<TWritingDay> days = StoredDays();
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].Added, 7);
}

// A sound file is written first, then everything after its first 4096 bytes is overwritten with
// one repeated byte. The check requires the file to be larger than that, or nothing would be
// damaged. The damage is found on load, and the file is moved aside as before; the name is matched
// by pattern since its time part is not fixed here.
TEST_F(WritingHistoryTest, AFileDamagedInsideIsFoundWhenRead) {
    {
        auto history = Open();
        history->DocumentEntered(QString());
        history->WordsCounted(0);
        Write(*history, 3);
    }
    // The header stays sound; the pages after it are overwritten.
    QByteArray bytes = ReadBytes(DbPath());
    ASSERT_GT(bytes.size(), 4096);
    for (int i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    WriteBytes(DbPath(), bytes);

    auto history = std::make_unique<TWritingHistory>(DbPath());
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(history->Recording());
    const QStringList aside =
        QDir(Dir.path()).entryList({QStringLiteral("history.sqlite.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadBytes(Dir.filePath(aside[0])), bytes);
}

// user_version 2 marks the file as newer than this code; the history must not record, must leave
// the bytes as they were and must make no moved-aside copy, while the session's own figures still
// count the 9 words.
TEST_F(WritingHistoryTest, AFileOfANewerVersionIsLeftUntouched) {
    {
        TRawDb raw(DbPath());
        raw.Exec("CREATE TABLE future(x); INSERT INTO future VALUES(42); PRAGMA user_version = 2");
    }
    const QByteArray before = ReadBytes(DbPath());

    auto history = std::make_unique<TWritingHistory>(DbPath());
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("newer version")));
    EXPECT_FALSE(history->Recording());

    // The session's figures go on in memory.
    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 9);
    history->Flush();
    EXPECT_EQ(history->Today().Added, 9);
    history->Close();
    EXPECT_EQ(problems.count(), 1);
    EXPECT_EQ(ReadBytes(DbPath()), before);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"history.sqlite"});
}

// Another connection holds the write lock. With a 200 ms busy timeout the history's write fails
// quickly, reports one problem, and stops recording; later writes add no second report. Added ends
// at 8 because the totals went 0, 5, 8. After the rollback nothing is found in the file.
TEST_F(WritingHistoryTest, AFileLockedByAnotherProgramTurnsTheHistoryOff) {
    Open()->Close(); // the file exists
    TRawDb other(DbPath());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK); // holds the write lock

    auto history = Open(200);
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 5);
    history->Flush();
    ASSERT_EVENTUALLY(problems.count() == 1, 5000);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("locked")));
    EXPECT_FALSE(history->Recording());
    // What was not stored still shows for the session.
    EXPECT_EVENTUALLY(history->Idle(), 5000);
    EXPECT_EQ(history->Today().Added, 5);
    Write(*history, 8);
    history->Flush();
    history->Close();
    EXPECT_EQ(problems.count(), 1);
    EXPECT_EQ(history->Today().Added, 8);

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    EXPECT_TRUE(StoredDays().isEmpty());
}

// A file stands where the folder should be, so the history file cannot be opened or made; the
// exact message shown to the user is checked.
TEST_F(WritingHistoryTest, AFileThatCannotBeMadeTurnsTheHistoryOff) {
    // Its folder is a file.
    WriteBytes(Dir.filePath(QStringLiteral("config")), "not a folder");
    auto history = std::make_unique<TWritingHistory>(Dir.filePath("config/history.sqlite"));
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    ASSERT_EQ(problems.count(), 1);
    EXPECT_EQ(problems[0][0].toString(),
              "The writing history cannot be written (it cannot be opened or made in its "
              "folder). Writing is not recorded until Dral starts again.");
    EXPECT_FALSE(history->Recording());
}

// A history with 2 words is written first, then the folder is mounted read-only; the test is
// skipped where that mount cannot be made. The mount object stays alive until the test ends. The
// write fails with one report, the 6 words stay in memory, and the file is unchanged.
TEST_F(WritingHistoryTest, AReadOnlyFolderTurnsTheHistoryOff) {
    const QString folder = Dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/history.sqlite");
    {
        TWritingHistory made(path);
        made.DocumentEntered(QString());
        made.WordsCounted(0);
        Write(made, 2);
    }
    const QByteArray before = ReadBytes(path);
    const auto mount = TMount::ReadOnly(folder);
    if (!mount)
        GTEST_SKIP() << "cannot mount a read-only folder here";

    auto history = std::make_unique<TWritingHistory>(path);
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 6);
    history->Flush();
    ASSERT_EVENTUALLY(problems.count() == 1, 5000);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("cannot be written")))
        << problems[0][0].toString().toStdString();
    EXPECT_FALSE(history->Recording());
    EXPECT_EVENTUALLY(history->Idle(), 5000);
    // A file in WAL mode cannot even be read where its index cannot be made:
    // the session's own writing still shows.
    EXPECT_EQ(history->Today().Added, 6);
    history->Close();
    EXPECT_EQ(problems.count(), 1);
    EXPECT_EQ(ReadBytes(path), before);
}

// On a 64k disk, 1000 rows with names of over 200 characters cannot all fit. Each document starts
// at 0 and gets 1 word, so today's 1000 words show that no word was lost from memory when the disk
// filled.
TEST_F(WritingHistoryTest, AFullDiskTurnsTheHistoryOff) {
    const QString folder = Dir.filePath(QStringLiteral("small"));
    const auto mount = TMount::SmallDisk(folder, QStringLiteral("64k"));
    if (!mount)
        GTEST_SKIP() << "cannot mount a small disk here";
    auto history = std::make_unique<TWritingHistory>(folder + QStringLiteral("/history.sqlite"));
    QSignalSpy problems(history.get(), &TWritingHistory::Problem);
    ASSERT_EVENTUALLY(history->Loaded(), 5000);
    ASSERT_TRUE(history->Recording());
    // More rows than the disk holds.
    const QString longName(200, QLatin1Char('x'));
    for (int i = 0; i < 1000; ++i) {
        history->DocumentEntered(longName + QString::number(i));
        history->WordsCounted(0);
        Write(*history, 1);
    }
    history->Flush();
    ASSERT_EVENTUALLY(problems.count() == 1, 5000);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("(the disk is full)")))
        << problems[0][0].toString().toStdString();
    EXPECT_FALSE(history->Recording());
    EXPECT_EVENTUALLY(history->Idle(), 5000);
    EXPECT_EQ(history->Today().Added, 1000);
    history->Close();
}

// Trace: 10 words at 10:00. Three days back, 14 adds 4 there; ten days ahead, 15 adds 1; back on
// the first day at 11:00, 20 adds 5. The first day thus has 10 + 5 = 15 in two minutes, and
// reading returns the days in date order.
TEST_F(WritingHistoryTest, AClockThatJumpsAddsToTheDayItSaysAndLosesNoRows) {
    auto history = Open();
    history->DocumentEntered(QString());
    history->WordsCounted(0);
    Write(*history, 10);
    Flush(*history);

    Clock::SetNowForTesting(At(Day1.addDays(-3), 9, 0)); // set back by days
    Write(*history, 14);
    Flush(*history);
    Clock::SetNowForTesting(At(Day1.addDays(10), 9, 0)); // and forward
    Write(*history, 15);
    Clock::SetNowForTesting(At(Day1, 11, 0)); // back to the first day
    Write(*history, 20);
    history->Close();

    const QList<TWritingDay> days = StoredDays();
    ASSERT_EQ(days.size(), 3);
    ExpectDay(days[0], Day1.addDays(-3), 4, 0, 1);
    ExpectDay(days[1], Day1, 15, 0, 2);
    ExpectDay(days[2], Day1.addDays(10), 1, 0, 1);
}

// Rows with the same document and day are summed, and touched gets per-day totals across
// documents: the first day has a 5 + 3 = 8 added, 1 removed, 3 minutes, and two days were touched.
// Adding 2, 2, 1 to "a" brings that day to 10, 3, 4. The file's user_version must equal the
// store's schema version.
TEST_F(WritingHistoryTest, TheStoreAddsToRowsAndReadsDayTotals) {
    THistoryStore store(DbPath());
    ASSERT_EQ(store.Open().Fault, THistoryFault::None);
    QList<TWritingDay> touched;
    ASSERT_EQ(
        store
            .Add({{"a", Day1, 5, 1, 2}, {"b", Day1, 3, 0, 1}, {"a", Day1.addDays(1), 1, 0, 1}},
                 &touched)
            .Fault,
        THistoryFault::None);
    ASSERT_EQ(touched.size(), 2);
    ExpectDay(touched[0], Day1, 8, 1, 3);
    ASSERT_EQ(store.Add({{"a", Day1, 2, 2, 1}}).Fault, THistoryFault::None);

    QList<TWritingDay> days;
    ASSERT_EQ(store.ReadDays(Day1, Day1, days).Fault, THistoryFault::None);
    ASSERT_EQ(days.size(), 1);
    ExpectDay(days[0], Day1, 10, 3, 4);
    ASSERT_EQ(store.ReadDays(QDate(), QDate(), days).Fault, THistoryFault::None);
    EXPECT_EQ(days.size(), 2);
    TRawDb raw(DbPath());
    EXPECT_EQ(raw.Value("PRAGMA user_version"), THistoryStore::SchemaVersion);
}
