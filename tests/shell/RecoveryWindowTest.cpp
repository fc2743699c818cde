#include "MainWindowFixture.h"

#include "base/Clock.h"
#include "shell/RecoveryCopies.h"
#include "shell/SlicedReadText.h"
#include "statistics/PanelStats.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr qint64 Minute = 60 * 1000;

class RecoveryWindowTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        Clock::SetNowForTesting(QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        Clock::SetNowForTesting(QDateTime());
    }

    QString RecoveryFolder() const { return Folder.Path("recovery"); }
    QList<TRecoveryCopy> Copies() const { return ListRecoveryCopies(RecoveryFolder()); }

    // A tick of the recovery timer after `ms` more milliseconds; waits until
    // a copy it started is written.
    void Tick(qint64 ms = 0) {
        Clock::AdvanceForTesting(ms);
        Window->tmrRecoveryTimer();
        EXPECT_EVENTUALLY(!Window->RecoveryReader->Busy(), 10000);
        Window->Recovery->WaitIdle();
    }
    // Types, then lets the recovery timer see the change and the pause after it.
    void TypeAndTakeCopy(const QString& text) {
        Type(text);
        Tick();
        Tick(2 * Minute + 5000);
    }
    // Ends the window as a crash would leave things: no question, no save.
    void EndWindow() {
        Window.reset();
        EXPECT_TRUE(Questions.Buttons.empty());
    }
};

TEST_F(RecoveryWindowTest, ACopyIsTakenEveryFewMinutesWhileThereAreUnsavedChanges) {
    WriteBytes(Doc("story.txt"), "Saved text.");
    TfrmMain& w = Start({Doc("story.txt")});

    // Unmodified: never a copy, and no timer running.
    Tick(10 * Minute);
    Tick(10 * Minute);
    EXPECT_TRUE(Copies().isEmpty());
    auto* timer = w.findChild<QTimer*>(QStringLiteral("recovery"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    w.GoToEnd();
    Type(" More");
    EXPECT_TRUE(timer->isActive());
    Tick(); // the writer has not paused yet
    EXPECT_TRUE(Copies().isEmpty());
    Tick(3000);
    QList<TRecoveryCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadRecoveryText(copies[0]), "Saved text. More");
    EXPECT_EQ(copies[0].DocumentPath, Doc("story.txt"));
    EXPECT_EQ(copies[0].Key, RecoveryKeyForPath(Doc("story.txt")));
    EXPECT_EQ(copies[0].Time, Clock::Now());

    // The next copy waits for the interval...
    Type(" And more");
    Tick();
    Tick(3000);
    EXPECT_EQ(Copies().size(), 1);
    // ...and for a pause.
    Clock::AdvanceForTesting(2 * Minute);
    Type("!");
    Tick();
    EXPECT_EQ(Copies().size(), 1);
    Tick(3000);
    copies = Copies();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(ReadRecoveryText(copies[0]), "Saved text. More And more!");

    // Nothing changed since the last copy: no other.
    Tick(10 * Minute);
    EXPECT_EQ(Copies().size(), 2);
    EXPECT_TRUE(w.IsModified);
    EXPECT_EQ(ReadBytes(Doc("story.txt")), "Saved text.");
}

TEST_F(RecoveryWindowTest, AFailedSaveWritesACopyAtOnce) {
    // A folder that is a file: no write into it can succeed, not even as root.
    WriteBytes(Doc("blocked"), "a file");
    const struct {
        const char* name;
        bool titled;
    } cases[] = {{"untitled", false}, {"titled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(RecoveryFolder()).removeRecursively();
        QString documentPath;
        if (c.titled) {
            QDir().mkpath(Doc("gone"));
            documentPath = Doc("gone/story.txt");
            WriteBytes(documentPath, "Old.");
            Start({documentPath});
            // The document's folder is replaced by a file while it is open.
            ASSERT_TRUE(QDir(Doc("gone")).removeRecursively());
            WriteBytes(Doc("gone"), "a file");
        } else {
            Start();
            Questions.SaveFiles.push_back({true, Doc("blocked/story.txt")});
        }
        Window->GoToEnd();
        Type(" Unsaved");
        Questions.Buttons.push_back(QMessageBox::Ok); // the error message
        EXPECT_FALSE(Window->SaveDocument());
        Window->Recovery->WaitIdle();

        const QList<TRecoveryCopy> copies = Copies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(ReadRecoveryText(copies[0]), c.titled ? "Old. Unsaved" : " Unsaved");
        EXPECT_EQ(copies[0].DocumentPath, documentPath);
        EXPECT_TRUE(Window->IsModified);
        EndWindow();
        QFile::remove(Doc("gone"));
    }
}

TEST_F(RecoveryWindowTest, ASuccessfulSaveRemovesTheCopies) {
    // Untitled, then saved under a name: the copies of both go.
    TfrmMain& w = Start();
    TypeAndTakeCopy("First");
    TypeAndTakeCopy(" second");
    ASSERT_EQ(Copies().size(), 2);
    Questions.SaveFiles.push_back({true, Doc("story.txt")});
    ASSERT_TRUE(w.SaveDocument());
    w.Recovery->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(ReadBytes(Doc("story.txt")), "First second");

    // Titled: copies come and go again with the next changes and save.
    TypeAndTakeCopy(" third");
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(Copies()[0].DocumentPath, Doc("story.txt"));
    ASSERT_TRUE(w.SaveDocument());
    w.Recovery->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_TRUE(QDir(RecoveryFolder()).exists());
}

TEST_F(RecoveryWindowTest, ACopyNewerThanItsFileIsOfferedAtStart) {
    const QString story = Doc("story.txt");
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "yes" : "no");
        WriteBytes(story, "Saved.\n");
        Start({story});
        Window->GoToEnd();
        TypeAndTakeCopy("Lost in a crash.");
        EndWindow();
        ASSERT_EQ(Copies().size(), 1);

        // The next start opens the file and offers the copy back.
        Questions.Buttons.push_back(accept ? QMessageBox::Yes : QMessageBox::No);
        Questions.Asked.clear();
        TfrmMain& w = Start({story});
        ASSERT_EQ(Questions.Asked.size(), 1);
        EXPECT_TRUE(Questions.Asked[0].startsWith("A recovery copy of \"" + story + "\" from "));
        EXPECT_TRUE(Questions.Asked[0].endsWith(" is newer than the file. Open it?"));
        EXPECT_EQ(ReadBytes(story), "Saved.\n");
        EXPECT_FALSE(w.IsUntitled);
        EXPECT_EQ(w.AppSettings.EditingFilename, story);
        w.Recovery->WaitIdle();
        if (accept) {
            // The copy's text as the document, unsaved; the copy stays until a save.
            EXPECT_EQ(Editor().ReadText(), "Saved.\r\nLost in a crash.");
            EXPECT_TRUE(w.IsModified);
            EXPECT_EQ(Copies().size(), 1);
            ASSERT_TRUE(w.SaveDocument());
            w.Recovery->WaitIdle();
            EXPECT_EQ(ReadBytes(story), "Saved.\nLost in a crash.");
        } else {
            EXPECT_EQ(Editor().ReadText(), "Saved.\r\n");
            EXPECT_FALSE(w.IsModified);
        }
        EXPECT_TRUE(Copies().isEmpty());
        EndWindow();
        // Only once: nothing is offered at the following start.
        Questions.Asked.clear();
        Start({story});
        EXPECT_TRUE(Questions.Asked.isEmpty());
        EndWindow();
    }
}

TEST_F(RecoveryWindowTest, ACopyOfAnUntitledDocumentIsOfferedAtStart) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "yes" : "no");
        Start();
        TypeAndTakeCopy("Never saved.");
        EndWindow();

        Questions.Buttons.push_back(accept ? QMessageBox::Yes : QMessageBox::No);
        Questions.Asked.clear();
        TfrmMain& w = Start();
        ASSERT_EQ(Questions.Asked.size(), 1);
        EXPECT_TRUE(Questions.Asked[0].startsWith("A recovery copy of an unnamed document from "));
        EXPECT_TRUE(w.IsUntitled);
        EXPECT_EQ(Editor().ReadText(), accept ? "Never saved." : "");
        EXPECT_EQ(w.IsModified, accept);
        w.Recovery->WaitIdle();
        EXPECT_EQ(Copies().size(), accept ? 1 : 0);
        if (accept) {
            // Later copies of the recovered text go on under the same document.
            w.GoToEnd();
            TypeAndTakeCopy(" Still not.");
            const QList<TRecoveryCopy> copies = Copies();
            ASSERT_EQ(copies.size(), 2);
            EXPECT_EQ(copies[0].Key, copies[1].Key);
            EXPECT_EQ(ReadRecoveryText(copies[0]), "Never saved. Still not.");
            // Declined at the next start, they are gone.
            EndWindow();
            Questions.Buttons.push_back(QMessageBox::No);
            Start();
            Window->Recovery->WaitIdle();
            EXPECT_TRUE(Copies().isEmpty());
        }
        EndWindow();
    }
}

TEST_F(RecoveryWindowTest, ACopyOlderThanItsFileIsNotOfferedAndIsRemoved) {
    const QString story = Doc("story.txt");
    WriteBytes(story, "Saved.\n");
    Clock::SetNowForTesting(QDateTime::currentDateTimeUtc().addDays(-1));
    Start({story});
    TypeAndTakeCopy(" Older.");
    EndWindow();
    ASSERT_EQ(Copies().size(), 1);

    Start({story}); // no question waits: one asked would fail the test
    Window->Recovery->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(Editor().ReadText(), "Saved.\r\n");
}

TEST_F(RecoveryWindowTest, ADocumentInTheRecoveryFolderIsNeverWrittenByACopy) {
    QDir().mkpath(RecoveryFolder());
    const QString story = RecoveryFolder() + "/story.txt";
    WriteBytes(story, "Mine.");
    TfrmMain& w = Start({story});
    Window->GoToEnd();
    for (int n = 0; n < 5; ++n) {
        TypeAndTakeCopy(" More.");
        EXPECT_EQ(ReadBytes(story), "Mine.");
    }
    EXPECT_EQ(Copies().size(), RecoveryCopiesKept);
    ASSERT_TRUE(w.SaveDocument());
    w.Recovery->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(ReadBytes(story), "Mine. More. More. More. More. More.");
}

TEST_F(RecoveryWindowTest, ACopyThatCannotBeWrittenIsToldInTheInfoBar) {
    // A file where the recovery folder would be.
    WriteBytes(RecoveryFolder(), "in the way");
    TfrmMain& w = Start();
    TypeAndTakeCopy("Text");
    EXPECT_EVENTUALLY(w.pnlStats->Important().startsWith("Cannot write a recovery copy."), 5000);
    EXPECT_EQ(ReadBytes(RecoveryFolder()), "in the way");
}

} // namespace
