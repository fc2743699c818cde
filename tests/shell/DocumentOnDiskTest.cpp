/*
 * Drives the main window against a document file that other programs change, delete, rename,
 * relink or replace while it is open, and checks what the window asks, what it tells in the info
 * bar and what it writes. The fixture wraps the watcher's OnCheck hook to count its checks. A test
 * can then wait until the watcher has looked at the disk after an outside change before it asserts
 * that nothing was asked or told. The helpers in the anonymous namespace build the exact question
 * and notice texts that the tests compare whole, so any change to that wording must be made here
 * too. Tests that loop over cases reset the scripted answers and the window between cases.
 */
#include "MainWindowFixture.h"
#include "document/DocumentWatcher.h"
#include "statistics/PanelStats.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The expected box for a save when the file on disk differs from what was last opened or saved; it
// is compared whole, so every character counts.
QString ChangedQuestion(const QString& path) {
    return "The file \"" + path +
           "\" was changed by another program since it was opened or saved.\n\n"
           "Yes: save over it; the other program's changes are lost.\n"
           "No: save the text under another name.\n"
           "Cancel: do not save.";
}
// The target appears as a full path, as the tests pass Doc("chapter2.txt"), even though the link
// itself stores only the relative name.
QString ReplacedQuestion(const QString& path, const QString& target) {
    return "The name \"" + path + "\" now leads to another file, \"" + target +
           "\": another program made it a link since the document was opened or saved.\n\n"
           "Yes: save over it; the name becomes a file of its own again, holding this text, and "
           "\"" +
           target +
           "\" is left as it is.\n"
           "No: save the text under another name.\n"
           "Cancel: do not save.";
}
// What the info bar says of changes by other programs.
QString ChangedNotice(const QString& path) {
    return "The file \"" + path +
           "\" was changed by another program; open it again to see the change.";
}
// The variant for a document with unsaved changes: it points at the save instead of at opening the
// file again.
QString ChangedWhileModifiedNotice(const QString& path) {
    return "The file \"" + path +
           "\" was changed by another program; a save asks before writing over it.";
}
// Used both for a file that was deleted or renamed away and for a name that now holds a folder.
QString GoneNotice(const QString& path) {
    return "The file \"" + path +
           "\" was deleted or renamed by another program; the text is still here, and a save "
           "writes the file again.";
}

// Another program saving in one step: a new file renamed over the old one.
void ReplaceByRename(const QString& path, const QByteArray& bytes) {
    // rename() replaces the existing name in one step, so the opened file is never truncated or
    // rewritten; the name simply holds a different file afterwards, and the .new file is used up
    // by the rename.
    const QString temp = path + QStringLiteral(".new");
    WriteBytes(temp, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()),
              0);
}
} // namespace

// The main window with a document open, counting the checks its watcher makes.
class DocumentOnDiskTest : public MainWindowTest {
public:
    // Writes story.txt before starting, so each call, also inside a case loop, opens a fresh copy.
    // The previous OnCheck is captured by value and called after the count goes up, so the window
    // still reacts to every check while the test counts them.
    TfrmMain& Open(const QByteArray& bytes) {
        WriteBytes(Doc("story.txt"), bytes);
        TfrmMain& w = Start({Doc("story.txt")});
        auto check = w.Session().Watcher()->OnCheck;
        w.Session().Watcher()->OnCheck = [this, check] {
            ++Checks;
            check();
        };
        return w;
    }
    // Waits for the watcher's next check after whatever happened since the last one.
    void WaitForCheck() {
        // Compares with the count at the time of the call, so a check that ran earlier cannot
        // satisfy the wait; Checks only ever grows.
        const int before = Checks;
        ASSERT_EVENTUALLY(Checks > before, 5000);
    }
    // Something happens in the document's folder (a new file), and the
    // watcher's check after it is waited for.
    void FolderEventAndCheck() {
        // The counter makes each name new (unrelated1.txt, unrelated2.txt, ...), so each call
        // creates a file rather than rewriting one the watcher has already seen.
        WriteBytes(Doc(QStringLiteral("unrelated%1.txt").arg(++Unrelated)), "x");
        WaitForCheck();
    }
    void TypeAtEnd(const QString& text) {
        // Ctrl+End goes to the end of the whole text, not just of the current line, so the typed
        // text is always appended.
        Key(Qt::Key_End, Qt::ControlModifier);
        Type(text);
    }
    // Checks seen since Open installed the counting hook; it is not reset between cases, which
    // does no harm because waits compare only against a snapshot.
    int Checks = 0;
    int Unrelated = 0;
};

TEST_F(DocumentOnDiskTest, SavingOverAnOutsideChangeAsks) {
    const QString doc = Doc("story.txt");
    const QString other = Doc("other.txt");
    // Each case answers the changed-file question differently; chooser holds the scripted Save As
    // answers, which are used in order.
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
    // Each case removes other.txt and the backup from the previous case, reopens story.txt holding
    // mine, and resets the window at the end, so no case sees another's files or answers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(other);
        QFile::remove(doc + ".bak");
        TfrmMain& w = Open("mine");
        // Backups are on, so the Yes case can show that the backup is taken from the other
        // program's version on disk.
        ChangeSettings([&](TSettings& s) { s.CreateBackup = true; });
        TypeAtEnd("!");
        // Written after opening and after the edit: the disk now holds theirs while the editor
        // holds mine!.
        WriteBytes(doc, "theirs");
        // Clears the scripted state, so the checks below see only this case's questions and
        // chooser titles.
        Questions.Asked.clear();
        Questions.Buttons.push_back(c.answer);
        Questions.SaveFiles = c.chooser;
        Questions.FileTitles.clear();
        EXPECT_EQ(w.SaveDocument(), c.saved);
        // Exactly one question in every case: the Save As chooser in the No cases is recorded in
        // FileTitles, not in Asked.
        EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
        // Every scripted chooser answer was used, so No really reached the chooser.
        EXPECT_TRUE(Questions.SaveFiles.empty());
        if (!c.chooser.empty()) {
            EXPECT_EQ(Questions.FileTitles, QStringList("Save as"));
        }
        EXPECT_EQ(ReadBytes(doc), c.docBytes);
        EXPECT_EQ(w.Settings().EditingFilename, c.editingFile);
        EXPECT_EQ(w.Session().IsModified(), !c.saved);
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
        // Unsaved cases are asked again, so a Cancel is queued for that question. In the cancel
        // case, asked is 1 before this save and 2 after it; saved cases stay at 1.
        if (!c.saved)
            Questions.Buttons.push_back(QMessageBox::Cancel);
        const int asked = Questions.Asked.size();
        w.SaveDocument();
        EXPECT_EQ(Questions.Asked.size(), asked + (c.saved ? 0 : 1));
        // Closes the window before the next case reopens the file.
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
    // The first Yes answers the chooser's replace question and No answers the changed-file
    // question; the chooser's second answer then cancels.
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::No};
    w.SaveDocumentAs();
    // Asked[0] is the chooser's replace question and Asked[1] is the changed-file question.
    ASSERT_EQ(Questions.Asked.size(), 2);
    EXPECT_EQ(Questions.Asked[1], ChangedQuestion(doc));
    EXPECT_EQ(ReadBytes(doc), "theirs");
    EXPECT_TRUE(w.Session().IsModified());

    Questions.SaveFiles = {{true, doc}};
    // One chooser answer this time; the two Yes answer the replace question and then the
    // changed-file question, so the file is written.
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::Yes};
    w.SaveDocumentAs();
    EXPECT_EQ(ReadBytes(doc), "mine!");
    EXPECT_FALSE(w.Session().IsModified());
}

TEST_F(DocumentOnDiskTest, OurOwnSavesAndTouchesAskNothing) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TypeAtEnd("!");
        // Each save is followed by a watcher check, so the watcher has seen our own write before
        // the next one; if it took that write for an outside change, the final save would ask.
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
    // ShiftModified above moved the time stamp by 60 without changing the bytes; after this check
    // the save below must still ask nothing.
    WaitForCheck();
    TypeAtEnd("?");
    EXPECT_TRUE(w.SaveDocument());
    // The one question is the chooser's replace question from the Save As back to story.txt.
    EXPECT_EQ(Questions.Asked.size(), 1);
    // Three ! from the loop and the ? just typed; the Save As round trip added no text.
    EXPECT_EQ(ReadBytes(doc), "mine!!!?");
    EXPECT_FALSE(w.Session().IsModified());
}

TEST_F(DocumentOnDiskTest, OutsideChangesAreToldInTheInfoBarWithoutABox) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("first line\nsecond line");
    // Puts the caret inside the first line; the text check below shows that the outside change did
    // not replace the editor's text.
    Editor().SetSelStart(5);

    // Nothing takes the keyboard: the writer may be typing.
    WriteBytes(doc, "changed outside");
    EXPECT_EVENTUALLY(InfoBar().Important() == ChangedNotice(doc), 5000);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    // The editor reports \r\n line ends although the file held \n.
    EXPECT_EQ(Editor().ReadText(), "first line\r\nsecond line");
    EXPECT_FALSE(w.Session().IsModified());
    // Told once for each change.
    w.ShowImportant("other news");
    // The notice was replaced by other news; a later check of the same changed file must not show
    // the change again.
    FolderEventAndCheck();
    EXPECT_EQ(InfoBar().Important(), "other news");

    // The next change is told, also while the text has unsaved changes.
    TypeAtEnd("!");
    // This time the file is replaced by rename rather than rewritten, and the editor has unsaved
    // changes.
    ReplaceByRename(doc, "changed outside\r\nagain");
    EXPECT_EVENTUALLY(InfoBar().Important() == ChangedWhileModifiedNotice(doc), 5000);
    EXPECT_TRUE(Questions.Asked.isEmpty());

    // The writer's save asks; once written, the file is watched as ours.
    Questions.Buttons.push_back(QMessageBox::Yes);
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
    // The editor's text is written with \n line ends; the outside text is gone from the file.
    EXPECT_EQ(ReadBytes(doc), "first line\nsecond line!");
    // After this check the watcher knows our save, so the next save must not ask and the question
    // count stays at 1.
    WaitForCheck();
    TypeAtEnd("?");
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_EQ(Questions.Asked.size(), 1);
}

TEST_F(DocumentOnDiskTest, ANameMadeALinkIsNeverWrittenThrough) {
    const QString doc = Doc("story.txt");
    const QString chapter2 = Doc("chapter2.txt");
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool saved;
    } cases[] = {
        {"yes replaces the link", QMessageBox::Yes, true},
        {"cancel", QMessageBox::Cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous case left at the name, a regular file after Yes or a link
        // after Cancel, so Open writes a fresh story.txt.
        QFile::remove(doc);
        Questions.Asked.clear();
        // Restores the link target's text for each case.
        WriteBytes(chapter2, "Chapter two.");
        TfrmMain& w = Open("mine");
        ChangeSettings([&](TSettings& s) { s.CreateBackup = true; });
        TypeAtEnd("!");
        // rm story.txt; ln -s chapter2.txt story.txt
        ASSERT_TRUE(QFile::remove(doc));
        // The link stores a relative target, which is resolved in the link's own folder.
        ASSERT_TRUE(QFile::link("chapter2.txt", doc));
        // The auto-save neither asks nor writes.
        w.tmrAutoSaveTimer();
        EXPECT_TRUE(Questions.Asked.isEmpty()) << Questions.Asked.join("|").toStdString();
        EXPECT_EQ(InfoBar().Important(),
                  "Not saved automatically: the name now leads to another file, \"" + chapter2 +
                      "\"");
        Questions.Buttons.push_back(c.answer);
        EXPECT_EQ(w.SaveDocument(), c.saved);
        EXPECT_EQ(Questions.Asked, QStringList(ReplacedQuestion(doc, chapter2)));
        EXPECT_EQ(ReadBytes(chapter2), "Chapter two.");
        // No backup is made beside the target: the save never touches chapter2.txt.
        EXPECT_FALSE(QFileInfo::exists(chapter2 + ".bak"));
        // Yes leaves a regular file at the name; Cancel leaves the link in place.
        EXPECT_EQ(QFileInfo(doc).isSymLink(), !c.saved);
        EXPECT_EQ(ReadBytes(doc), c.saved ? "mine!" : "Chapter two.");
        EXPECT_EQ(w.Session().IsModified(), !c.saved);
        Window.reset();
        QFile::remove(doc + ".bak");
    }
}

TEST_F(DocumentOnDiskTest, ADocumentOpenedThroughALinkIsWrittenThroughIt) {
    const QString chapter2 = Doc("chapter2.txt");
    const QString link = Doc("link.txt");
    WriteBytes(chapter2, "Chapter two.");
    ASSERT_TRUE(QFile::link("chapter2.txt", link));
    // Unlike a name that becomes a link after opening, a link that was already there at opening is
    // followed: the save asks nothing, keeps the link and writes its target.
    TfrmMain& w = Start({link});
    TypeAtEnd("!");
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(chapter2), "Chapter two.!");
}

TEST_F(DocumentOnDiskTest, ASameSizeRewriteWithItsTimeStampSetBackIsSeen) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    TypeAtEnd("!");
    // Edited in place by another program, then touch -r with the old stamp.
    struct stat before {};
    // Keeps the original access and modification times.
    ASSERT_EQ(::stat(QFile::encodeName(doc).constData(), &before), 0);
    // MINE has the same four-byte length as mine, so the size does not change either.
    WriteBytes(doc, "MINE");
    // utimensat takes the access time first and then the modification time; flags 0 follows links.
    // Size and time stamp now match what the window saw at opening, yet the save is expected to
    // ask.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(doc).constData(), times, 0), 0);
    Questions.Buttons.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(w.SaveDocument());
    EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
    EXPECT_EQ(ReadBytes(doc), "MINE");
}

TEST_F(DocumentOnDiskTest, AnAutoSaveNeverAsksAboutCharactersAnsiCannotHold) {
    const QString doc = Doc("story.txt");
    // The next line checks that this single non-ASCII byte made the document open as ANSI.
    TfrmMain& w = Open("caf\xe9");
    ASSERT_EQ(w.Session().Encoding(), teANSI);
    ChangeSettings([&](TSettings& s) {
        // An auto-save after each paragraph, so the Return below triggers one.
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 1;
    });
    Key(Qt::Key_End, Qt::ControlModifier);
    // Types an arrow through a key event that carries only text; the expected notice shows that
    // ANSI cannot hold it.
    QTest::sendKeyEvent(QTest::KeyAction::Click, &Editor(), Qt::Key_unknown, u"\u2192"_qs,
                        Qt::NoModifier);
    Key(Qt::Key_Return);
    Type("Next");
    w.tmrAutoSaveTimer();
    EXPECT_TRUE(Questions.Asked.isEmpty());
    // Neither the Return nor the timer wrote the file.
    EXPECT_EQ(ReadBytes(doc), "caf\xe9");
    EXPECT_EQ(InfoBar().Important(),
              "Not saved automatically: the text has characters that ANSI cannot hold; press "
              "Ctrl+S to choose how to save it");
    EXPECT_EQ(Editor().ReadText(), u"café→\r\nNext"_qs);
    EXPECT_TRUE(w.Session().IsModified());
    // The writer's own save asks.
    Questions.Buttons.push_back(QMessageBox::Yes);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].startsWith("The text contains characters that cannot be saved"));
    // After Yes, the file is written in UTF-8 with \n line ends.
    EXPECT_EQ(ReadBytes(doc), u"café→\nNext"_qs.toUtf8());
}

TEST_F(DocumentOnDiskTest, WithUnsavedChangesOnlyTheSaveAsks) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    TypeAtEnd("!");
    WriteBytes(doc, "theirs");
    // A check after the outside change has run, so the lack of a question below is not just
    // because the watcher has not looked yet.
    WaitForCheck();
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "mine!");
    // Closing asks to save; the save asks about the change.
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::Cancel};
    // Yes to saving before closing, then Cancel to the changed-file question: the close is
    // refused, and the file keeps theirs.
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
        // The outside action; the lambdas capture doc and moved by reference, and both outlive the
        // loop.
        std::function<void()> outside;
    } cases[] = {
        {"deleted", false, [&] { ASSERT_TRUE(QFile::remove(doc)); }},
        {"deleted with unsaved changes", true, [&] { ASSERT_TRUE(QFile::remove(doc)); }},
        {"renamed away", false, [&] { ASSERT_TRUE(QFile::rename(doc, moved)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // moved.txt from the rename case must not carry over into the next case.
        QFile::remove(moved);
        Questions.Asked.clear();
        TfrmMain& w = Open("mine");
        if (c.modified)
            TypeAtEnd("!");
        const QString text = Editor().ReadText();
        c.outside();
        EXPECT_EVENTUALLY(InfoBar().Important() == GoneNotice(doc), 5000);
        EXPECT_TRUE(Questions.Asked.isEmpty());
        EXPECT_EQ(Editor().ReadText(), text);
        // Modified even in the cases without typing, because the text is no longer on disk.
        EXPECT_TRUE(w.Session().IsModified());
        // The title keeps the old name: the document still belongs to story.txt.
        EXPECT_EQ(w.windowTitle(), "Dral - story.txt");
        // Told once.
        w.ShowImportant("other news");
        FolderEventAndCheck();
        EXPECT_EQ(InfoBar().Important(), "other news");
        // Closing asks; the save writes the file again.
        Questions.Buttons.push_back(QMessageBox::Yes);
        // The close asks once, and Yes saves the whole text back under the original name.
        EXPECT_TRUE(w.close());
        EXPECT_EQ(Questions.Asked.size(), 1);
        EXPECT_EQ(ReadBytes(doc), text.toUtf8());
        // Only the rename case has moved.txt; the save leaves it holding the original text.
        if (QFileInfo::exists(moved)) {
            EXPECT_EQ(ReadBytes(moved), "mine");
        }
        Window.reset();
    }
}

TEST_F(DocumentOnDiskTest, ReplacedByAFolderIsToldAndTheSaveFailsLoudly) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    ASSERT_TRUE(QFile::remove(doc));
    // The name now holds a folder, which the same gone notice covers.
    ASSERT_TRUE(QDir().mkdir(doc));
    EXPECT_EVENTUALLY(InfoBar().Important() == GoneNotice(doc), 5000);
    // The writer's own save fails with a box: it is their command.
    Questions.Buttons.push_back(QMessageBox::Ok);
    EXPECT_FALSE(w.SaveDocument());
    ASSERT_EQ(Questions.Asked.size(), 1);
    // Is a directory is the system's error text for opening a folder as a file.
    EXPECT_EQ(Questions.Asked[0], "Cannot create file \"" + doc + "\". Is a directory");
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_EQ(Editor().ReadText(), "mine");
}

TEST_F(DocumentOnDiskTest, AutoSaveNeverAsksAndLeavesTheDocumentModified) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 1;
    });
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
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_EQ(InfoBar().Important(), "Not saved automatically: another program changed the file");

    // The writer's own save asks; once written over, the auto-save works again.
    Questions.Buttons.push_back(QMessageBox::Yes);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList(ChangedQuestion(doc)));
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\n");
    Type("more");
    // After the writer's save the file is known again, so the timer writes without asking.
    w.tmrAutoSaveTimer();
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\nmore");
    EXPECT_FALSE(w.Session().IsModified());

    // A file deleted meanwhile is written again by the auto-save: nothing is lost.
    ASSERT_TRUE(QFile::remove(doc));
    EXPECT_EVENTUALLY(InfoBar().Important() == GoneNotice(doc), 5000);
    // A deleted file is recreated by the timer without a question, keeping the count at 1.
    w.tmrAutoSaveTimer();
    EXPECT_EQ(ReadBytes(doc), "mine!\nx\nmore");
    EXPECT_EQ(Questions.Asked.size(), 1);
}

TEST_F(DocumentOnDiskTest, NothingIsToldWhileADialogIsOpen) {
    const QString doc = Doc("story.txt");
    Open("mine");
    // The file changes while the File format dialog is open: the notice
    // waits until the dialog is closed.
    Questions.Dialogs.push_back([&](QDialog&) {
        WriteBytes(doc, "theirs");
        WaitForCheck();
        WaitForCheck(); // checked again, still waiting
        EXPECT_NE(InfoBar().Important(), ChangedNotice(doc));
        return int(QDialog::Rejected);
    });
    // Ctrl+E opens the dialog scripted above; the call returns after the callback has closed it.
    Key(Qt::Key_E, Qt::ControlModifier);
    // The callback was used, so the dialog did open.
    EXPECT_TRUE(Questions.Dialogs.empty());
    EXPECT_EVENTUALLY(InfoBar().Important() == ChangedNotice(doc), 5000);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "mine");
}

TEST_F(DocumentOnDiskTest, NewDocumentForgetsTheFile) {
    const QString doc = Doc("story.txt");
    TfrmMain& w = Open("mine");
    w.NewDocument();
    // New Document clears the watched name, so the later write to story.txt no longer concerns
    // this document.
    EXPECT_EQ(w.Session().Watcher()->FileName(), QString());
    WriteBytes(doc, "theirs");
    Type("new");
    Questions.SaveFiles = {{true, Doc("new.txt")}};
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(ReadBytes(Doc("new.txt")), "new");
    // Saving under a new name makes the watcher follow that name.
    EXPECT_EQ(w.Session().Watcher()->FileName(), Doc("new.txt"));
}
