#include "MainWindowFixture.h"

#include "base/Clock.h"
#include "document/RecoveryCopies.h"
#include "editor/SlicedReadText.h"
#include "shell/FormRecovery.h"
#include "statistics/PanelStats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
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
        EXPECT_EVENTUALLY(!Window->Session().RecoveryReadBusy(), 10000);
        Window->Session().Recovery()->WaitIdle();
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
        EXPECT_TRUE(Questions.Dialogs.empty());
    }

    // How the writer meets the next recovery offer.
    enum class TAct {
        Open,    // "Open the recovered text"
        Discard, // "Discard the recovered text"
        Escape,  // Escape, once the offer takes answers
        Close,   // closes the offer's window
        Typing,  // goes on typing "Once upon" before and after the first second, then Escape
    };
    // Answers the next offer; its text and warning are kept in Offered and Warnings.
    void Answer(TAct act) {
        Questions.Dialogs.push_back([this, act](QDialog& dialog) -> int {
            auto* offer = qobject_cast<TfrmRecovery*>(&dialog);
            if (!offer) {
                ADD_FAILURE() << "not the recovery offer";
                return QDialog::Rejected;
            }
            Offered << offer->lblQuestion->text();
            Warnings << (offer->lblWarning->isHidden() ? QString() : offer->lblWarning->text());
            if (act == TAct::Open)
                return TfrmRecovery::Open;
            if (act == TAct::Discard)
                return TfrmRecovery::Discard;
            // The real dialog, driven by keys as the writer would.
            offer->show();
            const auto keys = [offer] {
                return offer->focusWidget() ? offer->focusWidget() : static_cast<QWidget*>(offer);
            };
            if (act == TAct::Typing) {
                QTest::keyClicks(keys(), "Once upon");
                QTest::keyClick(keys(), Qt::Key_Return);
                QTest::keyClick(keys(), Qt::Key_Escape);
                EXPECT_TRUE(offer->isVisible()) << "answered in its first second";
            }
            EXPECT_EVENTUALLY(offer->Armed(), 10000);
            if (act == TAct::Typing) {
                EXPECT_EQ(qobject_cast<QPushButton*>(keys()), nullptr);
                QTest::keyClicks(keys(), "Once upon a time");
                QTest::keyClick(keys(), Qt::Key_Return);
                EXPECT_TRUE(offer->isVisible()) << "typed keys answered it";
            }
            if (act == TAct::Close)
                offer->close();
            else
                QTest::keyClick(keys(), Qt::Key_Escape);
            EXPECT_FALSE(offer->isVisible());
            return offer->result();
        });
    }
    QStringList Offered;
    QStringList Warnings;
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
    // The document's key, of this run.
    EXPECT_TRUE(copies[0].Key.startsWith(RecoveryKeyForPath(Doc("story.txt")) + "-"));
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
    EXPECT_TRUE(w.Session().IsModified());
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
        Window->Session().Recovery()->WaitIdle();

        const QList<TRecoveryCopy> copies = Copies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(ReadRecoveryText(copies[0]), c.titled ? "Old. Unsaved" : " Unsaved");
        EXPECT_EQ(copies[0].DocumentPath, documentPath);
        EXPECT_TRUE(Window->Session().IsModified());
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
    w.Session().Recovery()->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(ReadBytes(Doc("story.txt")), "First second");

    // Titled: copies come and go again with the next changes and save.
    TypeAndTakeCopy(" third");
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(Copies()[0].DocumentPath, Doc("story.txt"));
    ASSERT_TRUE(w.SaveDocument());
    w.Session().Recovery()->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_TRUE(QDir(RecoveryFolder()).exists());
}

TEST_F(RecoveryWindowTest, TheOfferAtStartFollowsTheWritersChoiceOnly) {
    enum TFile { Untouched, Touched, SameBytes };
    const struct {
        const char* name;
        TFile file;
        bool asked;
        TAct act;
        const char* says; // how the offer ends
        bool kept;        // the copy is there for the next start
    } cases[] = {
        {"touched, kept with Escape", Touched, true, TAct::Escape,
         "The file is newer: it was changed after the copy was taken.", true},
        {"touched, typed keys answer nothing", Touched, true, TAct::Typing,
         "The file is newer: it was changed after the copy was taken.", true},
        {"rewritten with the same bytes", SameBytes, false, TAct::Escape, "", false},
        {"closed", Untouched, true, TAct::Close, "The copy is newer than the file.", true},
        {"explicit discard", Untouched, true, TAct::Discard, "The copy is newer than the file.",
         false},
        {"opened", Untouched, true, TAct::Open, "The copy is newer than the file.", true},
    };
    const QString story = Doc("story.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(RecoveryFolder()).removeRecursively();
        WriteBytes(story, "Saved.\n");
        Start({story});
        Window->GoToEnd();
        TypeAndTakeCopy("Lost in a crash.");
        EndWindow(); // as if killed
        ASSERT_EQ(Copies().size(), 1);
        const QDateTime copyTime = Copies()[0].Time;
        if (c.file != Untouched) {
            // After the crash, another program writes the file (or only touches it).
            if (c.file == SameBytes)
                WriteBytes(story, "Saved.\nLost in a crash.");
            QFile f(story);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(copyTime.addSecs(60), QFileDevice::FileModificationTime));
        }
        const QByteArray fileBefore = ReadBytes(story);

        Offered.clear();
        if (c.asked)
            Answer(c.act);
        TfrmMain& w = Start({story});
        w.Session().Recovery()->WaitIdle();
        ASSERT_EQ(Offered.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(Offered[0].startsWith("A recovery copy of \"" + story + "\" from "))
                << Offered[0].toStdString();
            EXPECT_TRUE(Offered[0].endsWith(QString::fromUtf8(c.says))) << Offered[0].toStdString();
            EXPECT_EQ(Warnings[0], QString());
        }
        EXPECT_EQ(ReadBytes(story), fileBefore);
        if (c.act == TAct::Open && c.asked) {
            // The copy's text as the document, unsaved; the copy stays until a save.
            EXPECT_EQ(Editor().ReadText(), "Saved.\r\nLost in a crash.");
            EXPECT_TRUE(w.Session().IsModified());
        } else {
            EXPECT_EQ(Editor().ReadText(), QString::fromUtf8(fileBefore).replace("\n", "\r\n"));
            EXPECT_FALSE(w.Session().IsModified());
        }
        EXPECT_EQ(Copies().size(), c.kept ? 1 : 0);
        EndWindow();

        // The next start offers a kept copy again, and nothing else.
        Offered.clear();
        if (c.kept)
            Answer(TAct::Discard);
        Start({story});
        Window->Session().Recovery()->WaitIdle();
        EXPECT_EQ(Offered.size(), c.kept ? 1 : 0);
        EXPECT_TRUE(Copies().isEmpty());
        EndWindow();
    }
}

TEST_F(RecoveryWindowTest, AKeptCopySurvivesEditingAndSavingTheDocument) {
    const QString story = Doc("story.txt");
    WriteBytes(story, "Saved.");
    Start({story});
    Window->GoToEnd();
    TypeAndTakeCopy(" Crashed text.");
    EndWindow();

    // Kept for later; the writer edits the file and saves it, more than
    // three copies long.
    Answer(TAct::Escape);
    TfrmMain& w = Start({story});
    w.GoToEnd();
    for (int n = 0; n < RecoveryCopiesKept + 1; ++n)
        TypeAndTakeCopy(" New.");
    ASSERT_TRUE(w.SaveDocument());
    w.Session().Recovery()->WaitIdle();
    const QList<TRecoveryCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadRecoveryText(copies[0]), "Saved. Crashed text.");
    EndWindow();

    // Still offered at the next start.
    Offered.clear();
    Answer(TAct::Open);
    Start({story});
    ASSERT_EQ(Offered.size(), 1);
    EXPECT_EQ(Editor().ReadText(), "Saved. Crashed text.");
}

TEST_F(RecoveryWindowTest, ACopyOfAnUntitledDocumentIsOfferedAtStart) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "open" : "discard");
        Start();
        TypeAndTakeCopy("Never saved.");
        EndWindow();

        Offered.clear();
        Answer(accept ? TAct::Open : TAct::Discard);
        TfrmMain& w = Start();
        ASSERT_EQ(Offered.size(), 1);
        EXPECT_TRUE(Offered[0].startsWith("A recovery copy of an unnamed document from "));
        EXPECT_TRUE(w.Session().IsUntitled());
        EXPECT_EQ(Editor().ReadText(), accept ? "Never saved." : "");
        EXPECT_EQ(w.Session().IsModified(), accept);
        w.Session().Recovery()->WaitIdle();
        EXPECT_EQ(Copies().size(), accept ? 1 : 0);
        if (accept) {
            // Later copies of the recovered text go on under the same document.
            w.GoToEnd();
            TypeAndTakeCopy(" Still not.");
            const QList<TRecoveryCopy> copies = Copies();
            ASSERT_EQ(copies.size(), 2);
            EXPECT_EQ(copies[0].Key, copies[1].Key);
            EXPECT_EQ(ReadRecoveryText(copies[0]), "Never saved. Still not.");
            // Discarded at the next start, they are gone.
            EndWindow();
            Answer(TAct::Discard);
            Start();
            Window->Session().Recovery()->WaitIdle();
            EXPECT_TRUE(Copies().isEmpty());
        }
        EndWindow();
    }
}

TEST_F(RecoveryWindowTest, ADamagedCopyIsOfferedWithAWarningAndKept) {
    const QString story = Doc("story.txt");
    WriteBytes(story, "Saved.");
    Start({story});
    Window->GoToEnd();
    TypeAndTakeCopy(QStringLiteral(" Crashed"));
    // The last character cut in two, as a full disk would leave it.
    Window->Session().Recovery()->WaitIdle();
    EndWindow();
    const QString file = Copies().value(0).FileName;
    QByteArray bytes = ReadBytes(file);
    bytes.chop(1);
    bytes += "\xC3"; // the first byte of a two-byte character
    WriteBytes(file, bytes);

    Offered.clear();
    Answer(TAct::Open);
    TfrmMain& w = Start({story});
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].startsWith("Warning: this recovery copy is incomplete:"));
    EXPECT_EQ(Editor().ReadText(), "Saved. Crashe");
    EXPECT_TRUE(w.Session().IsModified());
    w.Session().Recovery()->WaitIdle();
    EXPECT_EQ(Copies().size(), 1);
}

TEST_F(RecoveryWindowTest, AnExplicitNoToSavingRemovesTheCopies) {
    const QString story = Doc("story.txt");
    const struct {
        const char* name;
        bool close; // the close question, else the one before a new document
    } cases[] = {{"closing", true}, {"new document", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(story, "Saved.");
        TfrmMain& w = Start({story});
        w.GoToEnd();
        TypeAndTakeCopy(" Unwanted.");
        ASSERT_EQ(Copies().size(), 1);
        Type(" More unwanted."); // a change not yet copied
        Questions.Buttons.push_back(QMessageBox::No);
        if (c.close)
            EXPECT_TRUE(w.close());
        else
            w.NewDocument();
        Tick(10 * Minute);
        w.Session().Recovery()->WaitIdle();
        EXPECT_TRUE(Copies().isEmpty());
        EndWindow();
        EXPECT_TRUE(Copies().isEmpty());
        // Nothing is offered at the next start.
        Start({story});
        EndWindow();
        EXPECT_EQ(ReadBytes(story), "Saved.");
    }
}

TEST_F(RecoveryWindowTest, TheFirstCopyIsTakenAtTheFirstPauseAfterOpeningOrSaving) {
    const QString story = Doc("story.txt");
    WriteBytes(story, "Saved.");
    TfrmMain& w = Start({story});
    w.GoToEnd();
    Type(" a");
    Tick();
    EXPECT_TRUE(Copies().isEmpty()); // no pause yet
    Tick(2000);
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(ReadRecoveryText(Copies()[0]), "Saved. a");

    // Then at most one copy in 30 seconds, each at a pause.
    Type(" b");
    Tick();
    Tick(25000);
    EXPECT_EQ(Copies().size(), 1);
    Type(" c");
    Tick(5000);
    EXPECT_EQ(Copies().size(), 1);
    Tick(2000);
    ASSERT_EQ(Copies().size(), 2);
    EXPECT_EQ(ReadRecoveryText(Copies()[0]), "Saved. a b c");

    // After a save, the first pause again.
    ASSERT_TRUE(w.SaveDocument());
    w.Session().Recovery()->WaitIdle();
    ASSERT_TRUE(Copies().isEmpty());
    Type(" d");
    Tick();
    Tick(2000);
    ASSERT_EQ(Copies().size(), 1);
    EXPECT_EQ(ReadRecoveryText(Copies()[0]), "Saved. a b c d");
}

// A question that tells whether the window stood behind it, full screen.
class TWindowBehindQuestions : public TScriptedQuestions {
public:
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        WindowBehind << (QuestionsParent() && QuestionsParent()->isVisible() &&
                         QuestionsParent()->isFullScreen());
        return TScriptedQuestions::Ask(icon, text, buttons, defaultButton);
    }
    QList<bool> WindowBehind;
};

TEST_F(RecoveryWindowTest, MessagesOfTheStartShowOverTheWindowInTheMiddleOfTheScreen) {
    Start();
    TypeAndTakeCopy("Never saved.");
    EndWindow();
    // Mixed line ends: the document's warning at start.
    const QString story = Doc("story.txt");
    WriteBytes(story, "a\r\nb\nc");

    TWindowBehindQuestions questions;
    questions.Buttons.push_back(QMessageBox::Ok);
    bool windowBehind = false;
    QPoint offerCentre;
    questions.Dialogs.push_back([&](QDialog& dialog) {
        QWidget* window = QuestionsParent();
        windowBehind = window && window->isVisible() && window->isFullScreen();
        dialog.show();
        offerCentre = dialog.frameGeometry().center();
        dialog.hide();
        return int(TfrmRecovery::Keep);
    });
    Window =
        std::make_unique<TfrmMain>(QStringList{story}, nullptr, TfrmMain::TShow::FullScreenAtOnce);
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.WindowBehind, QList<bool>({true}));
    EXPECT_TRUE(questions.Dialogs.empty());
    EXPECT_TRUE(windowBehind);
    const QPoint screenCentre = Window->screen()->geometry().center();
    EXPECT_LE((offerCentre - screenCentre).manhattanLength(), 2)
        << offerCentre.x() << "," << offerCentre.y();
    Window.reset();
}

TEST_F(RecoveryWindowTest, TheOfferTakesNoTypedKeyAsAnAnswer) {
    TfrmRecovery offer;
    offer.SetOffer("A recovery copy", false);
    // No mnemonics, no default button; discarding says what it does.
    EXPECT_EQ(offer.btnDiscard->text(), "Discard the recovered text");
    for (QPushButton* button : {offer.btnOpen, offer.btnKeep, offer.btnDiscard}) {
        EXPECT_FALSE(button->text().contains(u'&')) << button->text().toStdString();
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    offer.show();
    // In its first second nothing answers it, not even a click.
    QTest::mouseClick(offer.btnDiscard, Qt::LeftButton);
    QTest::keyClick(&offer, Qt::Key_Escape);
    offer.close();
    EXPECT_TRUE(offer.isVisible());
    EXPECT_EVENTUALLY(offer.Armed(), 10000);
    for (const char* text : {"n", "N", "y", "d", "o", " ", "Once upon"}) {
        QTest::keyClicks(offer.focusWidget() ? offer.focusWidget() : &offer, text);
        QTest::keyClicks(&offer, text, Qt::AltModifier);
        EXPECT_TRUE(offer.isVisible()) << text;
    }
    QTest::mouseClick(offer.btnDiscard, Qt::LeftButton);
    EXPECT_FALSE(offer.isVisible());
    EXPECT_EQ(offer.result(), TfrmRecovery::Discard);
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
    w.Session().Recovery()->WaitIdle();
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(ReadBytes(story), "Mine. More. More. More. More. More.");
}

TEST_F(RecoveryWindowTest, ACopyThatCannotBeWrittenIsToldInTheInfoBar) {
    // A file where the recovery folder would be.
    WriteBytes(RecoveryFolder(), "in the way");
    Start();
    TypeAndTakeCopy("Text");
    EXPECT_EVENTUALLY(InfoBar().Important().startsWith("Cannot write a recovery copy."), 5000);
    EXPECT_EQ(ReadBytes(RecoveryFolder()), "in the way");
}

} // namespace
