#include "MainWindowFixture.h"
#include "shell/DocumentWatcher.h"
#include "statistics/PanelStats.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
QString ChangedQuestion(const QString& path) {
    return "The file \"" + path +
           "\" was changed by another program since it was opened or saved.\n\n"
           "Yes: save over it; the other program's changes are lost.\n"
           "No: save the text under another name.\n"
           "Cancel: do not save.";
}
QString ReloadQuestion(const QString& path) {
    return "The file \"" + path + "\" was changed by another program. Reload it?";
}
QString GoneMessage(const QString& path) {
    return "The file \"" + path +
           "\" was deleted or renamed by another program.\n\n"
           "The text is still here: save it to write the file again.";
}

// Another program saving in one step: a new file renamed over the old one.
void ReplaceByRename(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".new");
    WriteBytes(temp, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}
} // namespace

// The main window with a document open, counting the checks its watcher makes.
class DocumentOnDiskTest : public MainWindowTest {
public:
    TfrmMain& Open(const QByteArray& bytes) {
        WriteBytes(Doc("story.txt"), bytes);
        TfrmMain& w = Start({Doc("story.txt")});
        auto check = w.DocumentWatcher->OnCheck;
        w.DocumentWatcher->OnCheck = [this, check] {
            ++Checks;
            check();
        };
        return w;
    }
    // Waits for the watcher's next check after whatever happened since the last one.
    void WaitForCheck() {
        const int before = Checks;
        ASSERT_EVENTUALLY(Checks > before, 5000);
    }
    // Something happens in the document's folder (a new file), and the
    // watcher's check after it is waited for.
    void FolderEventAndCheck() {
        WriteBytes(Doc(QStringLiteral("unrelated%1.txt").arg(++Unrelated)), "x");
        WaitForCheck();
    }
    void TypeAtEnd(const QString& text) {
        Key(Qt::Key_End, Qt::ControlModifier);
        Type(text);
    }
    int Checks = 0;
    int Unrelated = 0;
};

TEST_F(DocumentOnDiskTest, SavingOverAnOutsideChangeAsks) {
    const QString doc = Doc("story.txt");
    const QString other = Doc("other.txt");
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        std::deque<TScriptedQuestions::FileAnswer> chooser;
        bool saved;
        QByteArray docBytes;   // the document's file afterwards
        QString editingFile;   // the document's name afterwards
        QByteArray otherBytes; // other.txt afterwards (empty: not there)
    } cases[] = {
        {"yes writes over it", QMessageBox::Yes, {}, true, "mine!", doc, {}},
        {"no saves elsewhere", QMessageBox::No, {{true, other}}, true, "theirs", other, "mine!"},
        {"no, then the chooser cancelled",
         QMessageBox::No,
         {{false, {}}},
         false,
         "theirs",
         doc,
         {}},
        {"cancel", QMessageBox::Cancel, {}, false, "theirs", doc, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(other);
        QFile::remove(doc + ".bak");
        TfrmMain& w = Open("mine");
        w.AppSettings.CreateBackup = true;
        TypeAtEnd("!");
        WriteBytes(doc, "theirs");
        Questions.Asked.clear();
        Questions.Buttons.push_back(c.answer);
        Questions.SaveFiles = c.chooser;
        Questions.FileTitles.clear();
        EXPECT_EQ(w.SaveDocument(), c.saved);
        EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
        EXPECT_TRUE(Questions.SaveFiles.empty());
        if (!c.chooser.empty()) {
            EXPECT_EQ(Questions.FileTitles, QStringList("Save as"));
        }
        EXPECT_EQ(ReadBytes(doc), c.docBytes);
        EXPECT_EQ(w.AppSettings.EditingFilename, c.editingFile);
        EXPECT_EQ(w.IsModified, !c.saved);
        EXPECT_EQ(QFileInfo::exists(other), !c.otherBytes.isEmpty());
        if (!c.otherBytes.isEmpty()) {
            EXPECT_EQ(ReadBytes(other), c.otherBytes);
        }
        // The backup keeps the other program's version when it was written over.
        if (c.answer == QMessageBox::Yes) {
            EXPECT_EQ(ReadBytes(doc + ".bak"), "theirs");
        } else {
            EXPECT_FALSE(QFileInfo::exists(doc + ".bak"));
        }
        // Once written, the next save asks nothing; unsaved, it asks again.
        TypeAtEnd("?");
        if (!c.saved)
            Questions.Buttons.push_back(QMessageBox::Cancel);
        const int asked = Questions.Asked.size();
        w.SaveDocument();
        EXPECT_EQ(Questions.Asked.size(), asked + (c.saved ? 0 : 1));
        Window.reset();
    }
}

TEST_F(DocumentOnDiskTest, SaveAsOntoTheChangedFileAsksToo) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    TypeAtEnd("!");
    WriteBytes(doc, "theirs");
    // The chooser's own question about replacing, then ours; No goes back to
    // the chooser, which is cancelled.
    Questions.SaveFiles = {{true, doc}, {false, {}}};
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::No};
    w.SaveDocumentAs();
    ASSERT_EQ(Questions.Asked.size(), 2);
    EXPECT_EQ(Questions.Asked[1], ChangedQuestion(doc));
    EXPECT_EQ(ReadBytes(doc), "theirs");
    EXPECT_TRUE(w.IsModified);

    Questions.SaveFiles = {{true, doc}};
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::Yes};
    w.SaveDocumentAs();
    EXPECT_EQ(ReadBytes(doc), "mine!");
    EXPECT_FALSE(w.IsModified);
}

TEST_F(DocumentOnDiskTest, OurOwnSavesAndTouchesAskNothing) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TypeAtEnd("!");
        ASSERT_TRUE(w.SaveDocument());
        WaitForCheck(); // the watcher saw our own save
    }
    // Save as to another file and back: each is ours.
    Questions.SaveFiles = {{true, Doc("copy.txt")}};
    w.SaveDocumentAs();
    WaitForCheck();
    Questions.SaveFiles = {{true, doc}};
    Questions.Buttons = {QMessageBox::Yes}; // the chooser's question about replacing
    w.SaveDocumentAs();
    WaitForCheck();
    // Touched by another program without a change.
    ShiftModified(doc, 60);
    WaitForCheck();
    TypeAtEnd("?");
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(ReadBytes(doc), "mine!!!?");
    EXPECT_FALSE(w.IsModified);
}

TEST_F(DocumentOnDiskTest, UnchangedDocumentIsOfferedTheOutsideChange) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("first line\nsecond line");
    Editor().SetSelStart(5);

    // No keeps the text, and the same change is not offered again.
    Questions.Buttons.push_back(QMessageBox::No);
    WriteBytes(doc, "changed outside");
    EXPECT_EVENTUALLY(Questions.Asked.size() == 1, 5000);
    EXPECT_EQ(Questions.Asked.value(0), ReloadQuestion(doc));
    EXPECT_EQ(Editor().ReadText(), "first line\r\nsecond line");
    FolderEventAndCheck();
    EXPECT_EQ(Questions.Asked.size(), 1);

    // The next change is; Yes reloads, the caret stays where it was.
    Questions.Buttons.push_back(QMessageBox::Yes);
    ReplaceByRename(doc, "changed outside\r\nagain");
    EXPECT_EVENTUALLY(Questions.Asked.size() == 2, 5000);
    EXPECT_EQ(Questions.Asked.value(1), ReloadQuestion(doc));
    EXPECT_EQ(Editor().ReadText(), "changed outside\r\nagain");
    EXPECT_EQ(w.FileLineEnding, tleDOS);
    EXPECT_FALSE(w.IsModified);
    EXPECT_EQ(Editor().SelStart(), 5);

    // The file replaced by a rename is still watched, and what was reloaded
    // is what a save checks against.
    Questions.Buttons.push_back(QMessageBox::Yes);
    WriteBytes(doc, "x");
    EXPECT_EVENTUALLY(Questions.Asked.size() == 3, 5000);
    EXPECT_EQ(Editor().ReadText(), "x");
    EXPECT_EQ(Editor().SelStart(), 1);
    TypeAtEnd("y");
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_EQ(Questions.Asked.size(), 3);
    EXPECT_EQ(ReadBytes(doc), "xy");
}

TEST_F(DocumentOnDiskTest, WithUnsavedChangesOnlyTheSaveAsks) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    TypeAtEnd("!");
    WriteBytes(doc, "theirs");
    WaitForCheck();
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "mine!");
    // Closing asks to save; the save asks about the change.
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::Cancel};
    EXPECT_FALSE(w.close());
    EXPECT_EQ(Questions.Asked, QStringList({"Save changes before closing?", ChangedQuestion(doc)}));
    EXPECT_EQ(ReadBytes(doc), "theirs");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(DocumentOnDiskTest, DeletedOrRenamedAwayIsToldOnceAndTheSaveWritesItAgain) {
    const QString doc = Doc("story.txt");
    const QString moved = Doc("moved.txt");
    const struct {
        const char* name;
        bool modified;
        std::function<void()> outside;
    } cases[] = {
        {"deleted", false, [&] { ASSERT_TRUE(QFile::remove(doc)); }},
        {"deleted with unsaved changes", true, [&] { ASSERT_TRUE(QFile::remove(doc)); }},
        {"renamed away", false, [&] { ASSERT_TRUE(QFile::rename(doc, moved)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(moved);
        Questions.Asked.clear();
        TfrmMain& w = Open("mine");
        if (c.modified)
            TypeAtEnd("!");
        const QString text = Editor().ReadText();
        Questions.Buttons.push_back(QMessageBox::Ok);
        c.outside();
        EXPECT_EVENTUALLY(Questions.Asked.size() == 1, 5000);
        EXPECT_EQ(Questions.Asked.value(0), GoneMessage(doc));
        EXPECT_EQ(Editor().ReadText(), text);
        EXPECT_TRUE(w.IsModified);
        EXPECT_EQ(w.windowTitle(), "Dral - story.txt");
        // Told once.
        FolderEventAndCheck();
        EXPECT_EQ(Questions.Asked.size(), 1);
        // Closing asks; the save writes the file again.
        Questions.Buttons.push_back(QMessageBox::Yes);
        EXPECT_TRUE(w.close());
        EXPECT_EQ(Questions.Asked.size(), 2);
        EXPECT_EQ(ReadBytes(doc), text.toUtf8());
        if (QFileInfo::exists(moved)) {
            EXPECT_EQ(ReadBytes(moved), "mine");
        }
        Window.reset();
    }
}

TEST_F(DocumentOnDiskTest, ReplacedByAFolderIsToldAndTheSaveFailsLoudly) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    Questions.Buttons.push_back(QMessageBox::Ok);
    ASSERT_TRUE(QFile::remove(doc));
    ASSERT_TRUE(QDir().mkdir(doc));
    EXPECT_EVENTUALLY(Questions.Asked.size() == 1, 5000);
    EXPECT_EQ(Questions.Asked.value(0), GoneMessage(doc));
    Questions.Buttons.push_back(QMessageBox::Ok);
    EXPECT_FALSE(w.SaveDocument());
    ASSERT_EQ(Questions.Asked.size(), 2);
    EXPECT_TRUE(Questions.Asked[1].startsWith("Cannot create file \"" + doc))
        << Questions.Asked[1].toStdString();
    EXPECT_TRUE(w.IsModified);
    EXPECT_EQ(Editor().ReadText(), "mine");
}

TEST_F(DocumentOnDiskTest, AutoSaveNeverAsksAndLeavesTheDocumentModified) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    w.AppSettings.AutoAfterParagraphsActive = true;
    w.AppSettings.AutoAfterParagraphs = 1;
    TypeAtEnd("!");
    WriteBytes(doc, "theirs");
    // The timer's tick and the Enter presses: nothing asked, nothing written.
    w.tmrAutoSaveTimer();
    Key(Qt::Key_Return);
    Type("x");
    Key(Qt::Key_Return);
    EXPECT_EQ(Editor().ReadText(), "mine!\r\nx\r\n");
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(ReadBytes(doc), "theirs");
    EXPECT_TRUE(w.IsModified);
    EXPECT_EQ(w.pnlStats->Important(), "Not saved automatically: another program changed the file");

    // The writer's own save asks; once written over, the auto-save works again.
    Questions.Buttons.push_back(QMessageBox::Yes);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\n");
    Type("more");
    w.tmrAutoSaveTimer();
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\nmore");
    EXPECT_FALSE(w.IsModified);

    // A file deleted meanwhile is written again by the auto-save: nothing is lost.
    Questions.Buttons.push_back(QMessageBox::Ok);
    ASSERT_TRUE(QFile::remove(doc));
    EXPECT_EVENTUALLY(Questions.Asked.size() == 2, 5000);
    w.tmrAutoSaveTimer();
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\nmore");
    EXPECT_EQ(Questions.Asked.size(), 2);
}

TEST_F(DocumentOnDiskTest, NothingIsAskedWhileADialogIsOpen) {
    const QString doc = Doc("story.txt");
    Open("mine");
    // The file changes while the File format dialog is open: the offer waits
    // until the dialog is closed.
    Questions.Dialogs.push_back([&](QDialog&) {
        WriteBytes(doc, "theirs");
        WaitForCheck();
        WaitForCheck(); // checked again, still waiting
        EXPECT_TRUE(Questions.Asked.isEmpty());
        return int(QDialog::Rejected);
    });
    Questions.Buttons.push_back(QMessageBox::Yes);
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(Questions.Dialogs.empty());
    EXPECT_EVENTUALLY(Questions.Asked.size() == 1, 5000);
    EXPECT_EQ(Questions.Asked.value(0), ReloadQuestion(doc));
    EXPECT_EQ(Editor().ReadText(), "theirs");
}

TEST_F(DocumentOnDiskTest, NewDocumentForgetsTheFile) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    w.NewDocument();
    EXPECT_EQ(w.DocumentWatcher->FileName(), QString());
    WriteBytes(doc, "theirs");
    Type("new");
    Questions.SaveFiles = {{true, Doc("new.txt")}};
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(ReadBytes(Doc("new.txt")), "new");
    EXPECT_EQ(w.DocumentWatcher->FileName(), Doc("new.txt"));
}
