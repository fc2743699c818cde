// The main window's writing history: what typing, pasting, undoing, saving
// and reading a document again record in history.sqlite beside the
// configuration file, and how a history that cannot be used is told while the
// document is saved as ever.
#include "MainWindowFixture.h"
#include "base/Clock.h"
#include "statistics/WritingHistory.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <sqlite3.h>

namespace {

// Drives the main window with a fixed clock and checks what its writing history counts for the
// day, in memory and as a fresh TWritingHistory later reads history.sqlite back from disk. Loading
// and writing happen in the background, so the tests poll with EXPECT_EVENTUALLY and wait for Idle
// before reading the file. A damaged, newer or locked history is reported in the info bar, while
// every save of the document still succeeds.
const QDate Today(2026, 5, 4);

class HistoryWindowTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The fixed time makes Today the day StoredWords asks for, and it gives the damaged
        // history's moved copy the exact name that test looks for.
        Clock::SetNowForTesting(QDateTime(Today, QTime(9, 30)));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // An empty QDateTime is passed to undo the time fixed in SetUp.
        Clock::SetNowForTesting(QDateTime());
    }
    const TWritingHistory& History() { return Window->WritingHistory(); }
    QString HistoryPath() const { return Doc(QStringLiteral("history.sqlite")); }
    // The words stored for the day, as the next start reads them.
    qint64 StoredWords() {
        // A second history object on the same file sees only what the window has written to disk,
        // not its in-memory counts; it returns 0 when the file has no row for the day.
        TWritingHistory history(HistoryPath());
        EXPECT_EVENTUALLY(history.Loaded(), 5000);
        const QList<TWritingDay> days = history.Days(Today, Today);
        return days.isEmpty() ? 0 : days.first().Words();
    }
    // Opens story.txt with the text and goes to its end.
    QString StartWithStory(const QByteArray& text) {
        const QString doc = Doc(QStringLiteral("story.txt"));
        WriteBytes(doc, text);
        Start({doc});
        Key(Qt::Key_End, Qt::ControlModifier);
        return doc;
    }
};

} // namespace

TEST_F(HistoryWindowTest, TypingPastingAndUndoingAreRecordedAReadAgainAddsNothing) {
    const QString doc = StartWithStory("one two three");
    // Waiting for the load first makes sure the typed words are counted.
    ASSERT_EVENTUALLY(History().Loaded(), 5000);

    Type(" four five");
    EXPECT_EVENTUALLY(History().Today().Words() == 2, 5000);
    // A paste at the start: an undo step of its own.
    Key(Qt::Key_Home, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("six seven eight "));
    Window->PasteReformatted();
    EXPECT_EVENTUALLY(History().Today().Words() == 5, 5000);
    // The paste adds three words (2 + 3 = 5); undoing it removes them, so Added stays 5, Removed
    // becomes 3, and the net is 5 - 3 = 2.
    Window->UndoEdit();
    EXPECT_EVENTUALLY(History().Today().Words() == 2, 5000);
    EXPECT_EQ(History().Today().Added, 5);
    EXPECT_EQ(History().Today().Removed, 3);
    ASSERT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(doc), "one two three four five");
    // Saving wrote the history.
    EXPECT_EVENTUALLY(History().Idle(), 5000);
    EXPECT_EQ(StoredWords(), 2);

    // The file read again, longer than before: nothing written.
    WriteBytes(doc, "one two three four five and a few more words from elsewhere");
    // Reading the file again takes its nine new words as the baseline, so only " end" counts: 2 +
    // 1 = 3 for the day, and the session shows 3 as well.
    Window->OpenDocument(doc);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" end");
    EXPECT_EVENTUALLY(History().Today().Words() == 3, 5000);
    EXPECT_EQ(History().Session().Words, 3);
    ASSERT_TRUE(Window->SaveDocument());
    Window.reset(); // the end of the program writes what is left
    EXPECT_EQ(StoredWords(), 3);

    // Exactly one row is expected, and its document column holds the document's full path.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryPath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT document FROM days", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), doc);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(HistoryWindowTest, WithTheInfoBarHiddenTheWordsAreCountedAtTheEnd) {
    const QString doc = StartWithStory("one two three");
    ChangeSettings([](TSettings& s) { s.InfoVisible = false; });
    // With no counting in the background, words are only counted at the save (3) and at the close
    // (" seven", giving 4).
    ASSERT_FALSE(Window->BackgroundCounting());
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" four five six");
    ASSERT_TRUE(Window->SaveDocument());
    EXPECT_EQ(History().Today().Words(), 3);
    Type(" seven");
    Window->MarkUnmodified();
    Window.reset();
    EXPECT_EQ(StoredWords(), 4);
}

TEST_F(HistoryWindowTest, ADamagedHistoryIsToldInTheInfoBarAndTheDocumentIsSaved) {
    // Bytes that are not a database: they are moved aside unchanged, and a new history records the
    // one word typed after.
    WriteBytes(HistoryPath(), QByteArray(5000, 'x'));
    const QString doc = StartWithStory("one");
    EXPECT_EVENTUALLY(InfoBar().Important().contains("history.sqlite.corrupt-20260504-093000"),
                      5000);
    EXPECT_EQ(ReadBytes(Doc("history.sqlite.corrupt-20260504-093000")), QByteArray(5000, 'x'));
    Type(" two");
    ASSERT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(doc), "one two");
    Window.reset();
    EXPECT_EQ(StoredWords(), 1);
}

TEST_F(HistoryWindowTest, AHistoryOfANewerVersionIsToldOnceAndLeftAlone) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(HistoryPath().toUtf8().constData(), &db), SQLITE_OK);
        // A user_version above the known schema; the file is then compared byte for byte to show
        // that it was never written.
        sqlite3_exec(db, "CREATE TABLE later(x); PRAGMA user_version = 7", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    const QByteArray before = ReadBytes(HistoryPath());
    const QString doc = StartWithStory("one");
    EXPECT_EVENTUALLY(InfoBar().Important().contains("newer version"), 5000);
    Type(" two three");
    ASSERT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(doc), "one two three");
    EXPECT_EVENTUALLY(History().Today().Words() == 2, 5000); // the session still shows it
    Window.reset();
    EXPECT_EQ(ReadBytes(HistoryPath()), before);
}

TEST_F(HistoryWindowTest, AHistoryLockedByAnotherProgramIsToldAndTheDocumentIsSaved) {
    { TWritingHistory made(HistoryPath()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryPath().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE holds the write lock, so the window can neither write nor record.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const QString doc = StartWithStory("one");
    Type(" two");
    EXPECT_EVENTUALLY(History().Today().Words() == 1, 5000);
    ASSERT_TRUE(Window->SaveDocument()); // the save does not wait for the history
    EXPECT_EQ(ReadBytes(doc), "one two");
    EXPECT_EVENTUALLY(InfoBar().Important().contains("locked"), 15000);
    EXPECT_FALSE(History().Recording());
    Type(" three");
    ASSERT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(doc), "one two three");
    Window.reset();

    // Only after the rollback can the day be read, and 0 shows that nothing from this run reached
    // the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(StoredWords(), 0);
}
