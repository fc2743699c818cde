/*
 * Tests TDocumentSession with a fixture that plays the window: the host callbacks read and set the
 * fixture's file name and text, record every question and error, and take answers and save names
 * from queues. Each test calls Make to build a session, Open to load a file as the window would,
 * and Change to type, with the clock fixed in SetUp and cleared in TearDown. The tests cover
 * saving untitled and titled documents, saving over a file changed on disk, an auto-save that
 * never asks, recovery copies taken at pauses, reports of changes on disk, and large files whose
 * first part is decoded before the rest.
 */
#include "document/DocumentSession.h"
#include "TestUtils.h"
#include "base/Clock.h"
#include "base/Windows1252.h"
#include "document/RecoveryCopies.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {

using TAnswer = TDocumentHost::TAnswer;

// A session with the window played by the test: the text, the name and the
// answers are the test's, and every question asked is recorded.
class DocumentSessionTest : public ::testing::Test {
public:
    void SetUp() override {
        // A fixed clock lets the recovery test move time by exact milliseconds with
        // AdvanceForTesting; TearDown clears it again with an invalid QDateTime.
        Clock::SetNowForTesting(QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override {
        // Stopped before it is destroyed; tests that make several sessions in a loop stop each one
        // themselves before Make replaces it.
        if (Session)
            Session->Stop();
        Session.reset();
        Clock::SetNowForTesting(QDateTime());
    }

    // Builds a new session on each call and replaces any earlier one; withRecovery gives it a
    // recovery folder inside the test folder, otherwise an empty path gives none. The Important
    // spy is made anew with it, so its count starts at zero for every session.
    TDocumentSession& Make(bool withRecovery = false) {
        TDocumentHost host;
        host.FileName = [this] { return FileName; };
        host.SetFileName = [this](const QString& name) { FileName = name; };
        host.ReadText = [this] { return Text; };
        // The sliced read is held rather than run: its callback waits in PendingRead until a test
        // calls it with the text, and SlicedReadBusy is true while it waits.
        host.StartSlicedRead = [this](std::function<void(QString)> done) {
            PendingRead = std::move(done);
        };
        host.CancelSlicedRead = [this] { PendingRead = nullptr; };
        host.SlicedReadBusy = [this] { return bool(PendingRead); };
        // Answers are taken from the front of the queue in order; a question with nothing queued
        // fails the test and is answered Cancel.
        host.Ask = [this](const QString& question, TAnswer) {
            Asked << question;
            EXPECT_FALSE(Answers.empty()) << question.toStdString();
            if (Answers.empty())
                return TAnswer::Cancel;
            const TAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        // An empty SaveNames queue plays a cancelled chooser and returns false; the chooser's
        // title is recorded in Asked like a question.
        host.AskSaveFileName = [this](const QString& title, QString& name) {
            Asked << title;
            if (SaveNames.empty())
                return false;
            name = SaveNames.front();
            SaveNames.pop_front();
            return true;
        };
        host.ShowError = [this](const QString& message) { Errors << message; };
        // A nonzero count plays a question already on screen, which the auto-save and the disk
        // check must not interrupt.
        host.OpenQuestions = [this] { return OpenQuestions; };
        host.Options = [] { return TDocumentOptions{}; };
        Session = std::make_unique<TDocumentSession>(
            std::move(host), withRecovery ? Folder.Path("recovery") : QString());
        Important = std::make_unique<QSignalSpy>(Session.get(), &TDocumentSession::Important);
        return *Session;
    }
    // Opens a file as the window does: read, then the document.
    void Open(const QString& path) {
        // FileName is set before Loaded so the host reports the path; Text is set after, from the
        // file's bytes as UTF-8 with each LF turned into CR LF.
        FileName = path;
        Session->Loaded(path, TDocumentSession::ReadFile(path));
        Text = QString::fromUtf8(ReadBytes(path)).replace("\n", "\r\n");
    }
    // The writer types: the text changes.
    void Change(const QString& text) {
        // Text is set before TextChanged so the session reads the new text when it asks the host.
        Text = text;
        Session->TextChanged();
    }

    TProgramFolder Folder;
    std::unique_ptr<TDocumentSession> Session;
    std::unique_ptr<QSignalSpy> Important;
    QString FileName;
    QString Text;
    std::function<void(QString)> PendingRead;
    std::deque<TAnswer> Answers;
    std::deque<QString> SaveNames;
    QStringList Asked;
    QStringList Errors;
    int OpenQuestions = 0;
};

TEST_F(DocumentSessionTest, SavesAnUntitledDocumentUnderTheNameChosen) {
    TDocumentSession& s = Make();
    s.NewUntitled(teUTF8, tleDOS);
    QSignalSpy saved(&s, &TDocumentSession::Saved);
    EXPECT_TRUE(s.IsUntitled());
    EXPECT_TRUE(s.TextChanged()); // the first change makes it modified
    EXPECT_FALSE(s.TextChanged());
    Text = "one\r\ntwo";

    EXPECT_FALSE(s.Save()); // the chooser cancelled
    EXPECT_TRUE(s.IsModified());
    SaveNames = {Folder.Path("story.txt")};
    EXPECT_TRUE(s.Save());
    // Both saves asked the chooser, each titled Save; the first got no name back.
    EXPECT_EQ(Asked, QStringList({"Save", "Save"}));
    EXPECT_EQ(ReadBytes(Folder.Path("story.txt")), "one\r\ntwo");
    EXPECT_EQ(FileName, Folder.Path("story.txt"));
    EXPECT_FALSE(s.IsModified());
    EXPECT_FALSE(s.IsUntitled());
    EXPECT_EQ(saved.count(), 1);
    // DiskKnown records what the session knows of the file on disk, here the path just saved to.
    EXPECT_EQ(s.DiskKnown().Path, Folder.Path("story.txt"));

    // A titled document is saved under its name without a question.
    Change("one\r\ntwo\r\nthree");
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(ReadBytes(Folder.Path("story.txt")), "one\r\ntwo\r\nthree");
    // Still two: the titled save asked nothing.
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DocumentSessionTest, ASaveOverAFileChangedOnDiskAsksFirst) {
    // In each case another program writes the file after the writer's change. Yes writes over it;
    // No asks for another name and writes there, leaving theirs; Cancel writes nothing; the
    // auto-save asks nothing, writes nothing and raises one Important signal instead.
    const struct {
        const char* name;
        bool automatic;
        std::deque<TAnswer> answers;
        QByteArray storyAfter;
        bool copyWritten;
    } cases[] = {
        {"yes: written over", false, {TAnswer::Yes}, "mine", false},
        {"no: saved elsewhere", false, {TAnswer::No}, "theirs", true},
        {"cancel: not saved", false, {TAnswer::Cancel}, "theirs", false},
        {"auto-save: nothing asked, not saved", true, {}, "theirs", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Folder.Path("story.txt"), "first");
        QFile::remove(Folder.Path("copy.txt"));
        TDocumentSession& s = Make();
        Open(Folder.Path("story.txt"));
        Change("mine");
        WriteBytes(Folder.Path("story.txt"), "theirs"); // another program
        Answers = c.answers;
        SaveNames = {Folder.Path("copy.txt")};
        Asked.clear();

        const bool saved = c.automatic ? s.AutoSave() : s.Save();
        // A save counts as done when either the story or the copy got the text.
        EXPECT_EQ(saved, c.storyAfter == "mine" || c.copyWritten);
        EXPECT_EQ(ReadBytes(Folder.Path("story.txt")), c.storyAfter);
        EXPECT_EQ(QFile::exists(Folder.Path("copy.txt")), c.copyWritten);
        EXPECT_EQ(s.IsModified(), !saved);
        // None for the auto-save; the conflict question and then the chooser for No; the conflict
        // question alone otherwise.
        EXPECT_EQ(Asked.size(), c.automatic ? 0 : c.copyWritten ? 2 : 1);
        EXPECT_EQ(Important->count(), c.automatic ? 1 : 0);
        EXPECT_TRUE(Answers.empty());
        // Stopped here because the next Make replaces this session.
        Session->Stop();
    }
}

TEST_F(DocumentSessionTest, TheAutoSaveAsksNothing) {
    // In every case something keeps the tick from saving; told says whether the session also
    // raises Important to say why, which it does for unrepresentable characters and for an
    // unwritable file but not when untitled or behind a question.
    const struct {
        const char* name;
        std::function<void(TDocumentSession&)> prepare;
        bool told; // in the info bar
    } cases[] = {
        {"untitled", [](TDocumentSession& s) { s.NewUntitled(teUTF8, tleUnix); }, false},
        {"a question open", [this](TDocumentSession&) { OpenQuestions = 1; }, false},
        {"characters ANSI cannot hold",
         [this](TDocumentSession& s) {
             s.SetFormat(teANSI, tleUnix);
             // A character outside Windows-1252, so an ANSI save would lose it.
             Text = QString::fromUtf8("\u4e00");
         },
         true},
        {"the file cannot be written",
         [this](TDocumentSession&) {
             QFile::remove(Folder.Path("story.txt"));
             // A folder under the file's name makes the write fail.
             ASSERT_TRUE(QDir().mkdir(Folder.Path("story.txt")));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder left by the previous case is removed before the file is written again.
        QDir(Folder.Path("story.txt")).removeRecursively();
        WriteBytes(Folder.Path("story.txt"), "first");
        OpenQuestions = 0;
        TDocumentSession& s = Make();
        Open(Folder.Path("story.txt"));
        Change("second");
        c.prepare(s);
        s.TextChanged();
        s.AutoSaveTick();
        EXPECT_TRUE(s.IsModified());
        EXPECT_TRUE(Asked.isEmpty());
        EXPECT_TRUE(Errors.isEmpty());
        EXPECT_EQ(Important->count(), c.told ? 1 : 0);
        Session->Stop();
    }
    // And with nothing in the way, the tick saves.
    QDir(Folder.Path("story.txt")).removeRecursively();
    WriteBytes(Folder.Path("story.txt"), "first");
    TDocumentSession& s = Make();
    // StartAutoSave takes minutes: 2 gives an interval of 120000 ms, and 0 stops the timer.
    s.StartAutoSave(2);
    QTimer* timer = s.findChild<QTimer*>("autoSave");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2 * 60000);
    Open(Folder.Path("story.txt"));
    Change("second");
    // AutoSaveTick is called directly, without waiting for the timer.
    s.AutoSaveTick();
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(ReadBytes(Folder.Path("story.txt")), "second");
    s.StartAutoSave(0);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(DocumentSessionTest, ARecoveryCopyIsTakenAtAPauseAndGoesWithTheSave) {
    WriteBytes(Folder.Path("story.txt"), "first");
    TDocumentSession& s = Make(true);
    Open(Folder.Path("story.txt"));
    const auto copies = [&] { return ListRecoveryCopies(Folder.Path("recovery")); };
    // Moves the clock, runs the recovery check, completes any sliced read it started with the
    // current text, then waits for the recovery writer, so copies() sees the result.
    const auto tick = [&](qint64 ms) {
        Clock::AdvanceForTesting(ms);
        s.RecoveryTick();
        if (PendingRead)
            std::exchange(PendingRead, nullptr)(Text);
        s.Recovery()->WaitIdle();
    };

    Change("second");
    tick(0);
    tick(1000); // still typing: no pause of two seconds yet
    EXPECT_TRUE(copies().isEmpty());
    // Now 2500 ms after the change (0 + 1000 + 1500), past the two-second pause, so one copy is
    // written.
    tick(1500);
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(ReadRecoveryText(copies()[0]), "second");
    EXPECT_EQ(copies()[0].DocumentPath, Folder.Path("story.txt"));

    // The next one after 30 seconds at the earliest, and again at a pause.
    Change("third");
    tick(0);
    // A pause of 5000 ms, but the last copy is only 5 s old, so it is not replaced yet.
    tick(5000);
    EXPECT_EQ(ReadRecoveryText(copies()[0]), "second");
    // 35 s after the last copy and well past the pause: the copy now holds the new text.
    tick(30000);
    EXPECT_EQ(ReadRecoveryText(copies()[0]), "third");

    // Saved: the copies go.
    EXPECT_TRUE(s.Save());
    // WaitIdle lets the recovery writer remove the copies before they are listed.
    s.Recovery()->WaitIdle();
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(DocumentSessionTest, ChangesOnDiskAreToldOnceAndAGoneFileLeavesTheTextModified) {
    WriteBytes(Folder.Path("story.txt"), "first");
    TDocumentSession& s = Make();
    QSignalSpy caption(&s, &TDocumentSession::CaptionChanged);
    Open(Folder.Path("story.txt"));
    // Just opened: nothing differs on disk, so nothing is told.
    s.CheckOnDisk();
    EXPECT_EQ(Important->count(), 0);

    WriteBytes(Folder.Path("story.txt"), "theirs");
    OpenQuestions = 1; // never over a question
    s.CheckOnDisk();
    EXPECT_EQ(Important->count(), 0);
    OpenQuestions = 0;
    // Two checks, one message: a change on disk is told only once.
    s.CheckOnDisk();
    s.CheckOnDisk();
    ASSERT_EQ(Important->count(), 1);
    // The change is told without touching the text, so it stays unmodified and the caption is not
    // changed.
    EXPECT_TRUE(Important->at(0).at(0).toString().contains("open it again"));
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(caption.count(), 0);

    // The file gone: the text becomes modified, which changes the caption once, the loss is told
    // as a second message, and nothing is asked.
    QFile::remove(Folder.Path("story.txt"));
    s.CheckOnDisk();
    s.CheckOnDisk();
    EXPECT_EQ(Important->count(), 2);
    EXPECT_TRUE(s.IsModified());
    EXPECT_EQ(caption.count(), 1);
    EXPECT_TRUE(Asked.isEmpty());
}

} // namespace

namespace {

// A file past the size decoded at once: UTF-8 lines, and one byte at the
// very end that no UTF-8 has, so that only the whole of it tells it is ANSI.
QByteArray LargeFileLateAnsi() {
    QByteArray bytes;
    // Twice the size decoded at once, so a first part can be cut long before the last line.
    while (bytes.size() < 2 * DecodeAsideFromBytes)
        bytes += QStringLiteral("Une phrase écrite un soir, puis une autre.\n").toUtf8();
    return bytes + "caf\xE9\n";
}

TEST_F(DocumentSessionTest, ALargeFileIsDecodedAsideAndItsRestSettlesTheFormatAndTheHash) {
    const QByteArray bytes = LargeFileLateAnsi();
    WriteBytes(Folder.Path("long.txt"), bytes);
    TDocumentSession& s = Make();
    FileName = Folder.Path("long.txt");
    // With 1000 first characters, ReadFile returns a decoded first part and a Rest still to read;
    // the lambda gets the whole decoded document, and what it returns comes back as Inspected,
    // here its last five characters.
    TDocumentSession::TReadFile file = TDocumentSession::ReadFile(
        FileName, 1000, [](const TDecodedDocument& whole) { return whole.Text.right(5); });
    ASSERT_TRUE(file.Rest);
    // Only the first part, and it looks like UTF-8.
    EXPECT_EQ(file.Document.Encoding, teUTF8);
    // At least the characters asked for, under half the file, and cut at a line end.
    EXPECT_GE(file.Document.Text.size(), 1000);
    EXPECT_LT(file.Document.Text.size(), bytes.size() / 2);
    EXPECT_TRUE(file.Document.Text.endsWith(u'\n'));

    int opened = 0;
    QString inspected, whole;
    QObject::connect(&s, &TDocumentSession::Opened, &s, [&](const TFileDecoding::TResult& rest) {
        ++opened;
        inspected = rest.Inspected;
        whole = rest.Document.Text;
    });
    // Loaded starts decoding the rest; Opening stays true until Opened is emitted.
    s.Loaded(FileName, file);
    file = {};
    EXPECT_TRUE(s.Opening());
    EXPECT_EVENTUALLY(opened == 1, 10000);
    EXPECT_FALSE(s.Opening());
    // The whole file, with its final E9, settles the encoding as ANSI, and the hash kept is of all
    // the bytes, not of the first part.
    EXPECT_EQ(s.Encoding(), teANSI);
    EXPECT_EQ(whole, DecodeWindows1252(bytes));
    EXPECT_EQ(inspected, QStringLiteral("caf\u00E9\n"));
    EXPECT_EQ(s.DiskKnown().ContentHash, HashContent(bytes));
    EXPECT_FALSE(s.IsModified());
}

TEST_F(DocumentSessionTest, AHeldOpeningReadsTheRestWhenLetGoOrWhenItIsNeeded) {
    for (const bool needed : {false, true}) {
        SCOPED_TRACE(needed ? "needed" : "let go");
        QByteArray bytes = LargeFileLateAnsi();
        FileName = Folder.Path("long.txt");
        WriteBytes(FileName, bytes);
        TDocumentSession& s = Make();
        int opened = 0;
        QString whole;
        QObject::connect(&s, &TDocumentSession::Opened, &s,
                         [&](const TFileDecoding::TResult& rest) {
                             ++opened;
                             whole = rest.Document.Text;
                         });
        // The hold keeps Loaded from starting the rest's read, so Started is still false.
        s.HoldOpening(true);
        const TDocumentSession::TReadFile read = TDocumentSession::ReadFile(FileName, 1000);
        ASSERT_TRUE(read.Rest);
        s.Loaded(FileName, read);
        EXPECT_FALSE(read.Rest->Started());
        // The rest is not read yet: a change to it, in place, is what it reads.
        bytes.chop(5);
        bytes += "cafe\n";
        QFile file(FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(bytes.size() - 5));
        ASSERT_EQ(file.write("cafe\n"), 5);
        file.close();
        EXPECT_TRUE(s.Opening());
        // FinishOpening reads the rest at once; releasing the hold starts it in the background
        // instead.
        if (needed) {
            EXPECT_TRUE(s.FinishOpening());
        } else {
            s.HoldOpening(false);
            EXPECT_EVENTUALLY(opened == 1, 10000);
        }
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(s.Opening());
        // UTF-8 because the rest was read after the change.
        EXPECT_EQ(s.Encoding(), teUTF8);
        EXPECT_EQ(whole, QString::fromUtf8(bytes));
    }
}

TEST_F(DocumentSessionTest, AFileTouchedWhileItsRestIsDecodedIsNoChange) {
    const QByteArray bytes = LargeFileLateAnsi();
    WriteBytes(Folder.Path("long.txt"), bytes);
    TDocumentSession& s = Make();
    FileName = Folder.Path("long.txt");
    int opened = 0;
    QObject::connect(&s, &TDocumentSession::Opened, &s, [&] { ++opened; });
    s.Loaded(FileName, TDocumentSession::ReadFile(FileName, 1000));
    ASSERT_TRUE(s.Opening());
    // Another time stamp, the same bytes: the check waits for their hash.
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The modification time moves a minute ahead while the bytes stay the same.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    // The check needs the hash of the whole, so it finishes the opening first: Opened has fired
    // once when it returns, and equal bytes mean nothing is told and the text stays unmodified.
    s.CheckOnDisk();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Important->count(), 0);
    EXPECT_FALSE(s.IsModified());
    // Events handled afterwards emit no second Opened.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1); // told once
}

TEST_F(DocumentSessionTest, ASaveWhileTheRestIsReadWritesNothingWhenItTurnsOutNoText) {
    QByteArray bytes = LargeFileLateAnsi();
    // A zero byte nine tenths of the way in, far past the first part, so only the rest's read
    // finds the file is not text.
    bytes.insert(bytes.size() * 9 / 10, '\0');
    WriteBytes(Folder.Path("long.txt"), bytes);
    TDocumentSession& s = Make();
    FileName = Folder.Path("long.txt");
    Text = QStringLiteral("the first part only\r\n");
    QString error;
    QObject::connect(&s, &TDocumentSession::Opened, &s,
                     [&](const TFileDecoding::TResult& rest) { error = rest.Error; });
    s.Loaded(FileName, TDocumentSession::ReadFile(FileName, 1000));
    ASSERT_TRUE(s.Opening());
    // Marked modified so that Save has something to write.
    s.SetModified(true);
    // The save needs the rest first; its failure arrives through Opened with the error, the save
    // returns false, and the file keeps all its bytes with no question asked.
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(error.endsWith("It is not a text file.")) << error.toStdString();
    EXPECT_EQ(ReadBytes(FileName), bytes);
    EXPECT_TRUE(Asked.isEmpty());
}

} // namespace
