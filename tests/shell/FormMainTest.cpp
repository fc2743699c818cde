/*
 * Drives the whole TfrmMain through MainWindowFixture. Start builds a window on a list of
 * command-line documents, Key and Type send input to the editor, and Questions answers every
 * message box, file chooser and dialog while recording what was asked. Each test works in the
 * fixture's Folder, where Doc names documents and dral.ini holds the settings. Window.reset() ends
 * one window before the next Start, so the settings written by one run are read by the next. The
 * tests cover start-up and layout, opening and saving with the file's encoding and line endings,
 * warnings about characters a save would change, save questions, the clipboard, and both
 * auto-saves, including that no box interrupts the writer.
 */
#include "MainWindowFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "editor/WordMarks.h"
#include "shell/FormEncoding.h"
#include "statistics/PanelStats.h"

#include <qpa/qplatformwindow.h>

namespace {
// The title the desktop shows for a window's caption (task bar, window list).
QString DesktopTitle(const QString& caption) {
    // The subclass exists only to reach the protected static formatWindowTitle and is never
    // instantiated.
    struct TPlatformWindow : QPlatformWindow {
        using QPlatformWindow::formatWindowTitle;
    };
    // The toolkit applies its own rule for adding the display name after this separator, so the
    // result is what the desktop would show.
    return TPlatformWindow::formatWindowTitle(caption, QString::fromUtf8(" \u2014 "));
}
} // namespace

// A Start with no document gives an empty untitled window, and the settings file is already on
// disk.
TEST_F(MainWindowTest, StartsUntitledWithTheDefaultSettings) {
    TfrmMain& w = Start();
    EXPECT_EQ(w.windowTitle(), "Dral - No name");
    EXPECT_TRUE(w.Session().IsUntitled());
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_EQ(InfoBar().Important(), "Press F1 to show help card");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(QFileInfo::exists(Folder.Path("dral.ini")));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::black));

    // The column: 900 pixels, centred on the screen.
    const QRect screen = w.screen()->geometry();
    // The column's x is (width − 900) / 2 and its width is what remains after two equal margins,
    // so an odd remainder goes to the column: on a 1921-pixel screen x is 510 and the width 901.
    // Its height leaves the bar's height free at the bottom.
    const int bar = InfoBar().BarHeight();
    EXPECT_EQ(Editor().geometry(),
              QRect((screen.width() - 900) / 2, 0,
                    screen.width() - 2 * ((screen.width() - 900) / 2), screen.height() - bar));
    // The info bar along the bottom, with the start-up hint.
    EXPECT_EQ(InfoBar().geometry(), QRect(0, screen.height() - bar, screen.width(), bar));
    EXPECT_EQ(InfoBar().Important(), "Press F1 to show help card");

    // The first key expires the start-up hint.
    Key(Qt::Key_Right);
    // Even a cursor move that changes no text clears the hint.
    EXPECT_EQ(InfoBar().Important(), "");
}

TEST_F(MainWindowTest, AWindowShownAtOnceWritesTheSettingsAndLooksForItsDictionaryOncePainted) {
    WriteBytes(Doc("a.txt"), "Once upon a time");
    const QString ini = Folder.Path("dral.ini");
    // With FullScreenAtOnce the document is read inside the constructor, but writing the settings
    // and looking for the dictionary wait for the first paint, which needs the event loop to run.
    Window = std::make_unique<TfrmMain>(QStringList{Doc("a.txt")}, nullptr,
                                        TfrmMain::TShow::FullScreenAtOnce);
    // Read, shown, and not yet written: the disk waits for the first paint.
    EXPECT_EQ(Editor().ReadText(), "Once upon a time");
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_FALSE(Editor().WordMarks().Enabled());
    // The second argument bounds the wait for the paint; the word marks are checked after it
    // because they start from the same paint.
    EXPECT_EVENTUALLY(QFileInfo::exists(ini), 5000);
    EXPECT_TRUE(Editor().WordMarks().Enabled());
    // Written once, with the document among the recent files.
    TSettings written;
    // A fresh TSettings loaded from disk shows what was written, not the window's copy in memory.
    written.Load();
    EXPECT_EQ(written.RecentFiles, QStringList{Doc("a.txt")});
    EXPECT_EQ(written.EditingFilename, Doc("a.txt"));
}

TEST_F(MainWindowTest, ThePartsOfTheWindowAnswerToTheirNames) {
    TfrmMain& w = Start();
    // Named<> looks several of these up later in this file, so each name must match exactly one
    // child.
    for (const char* name : {"rchMain", "pnlStats", "mnuEditor", "mnuOptionUndo", "mnuOptionRedo",
                             "mnuOptionCut", "mnuOptionCopy", "mnuOptionCopyAll", "mnuOptionPaste",
                             "mnuOptionDelete", "mnuOptionSelectAll", "tmrAlarm"})
        EXPECT_EQ(w.findChildren<QObject*>(QLatin1String(name)).size(), 1) << name;
}

TEST_F(MainWindowTest, LettersBeyondTheKeyTableExpireTheStartHintAndAreTyped) {
    TfrmMain& w = Start();
    ASSERT_EQ(InfoBar().Important(), "Press F1 to show help card");
    // ü on a German layout: a key with text and no number of the key tables.
    QTest::sendKeyEvent(QTest::Press, &Editor(), Qt::Key_Udiaeresis, QStringLiteral("ü"),
                        Qt::NoModifier);
    // The key counts as the first key, so it clears the hint and is inserted like any typed
    // letter.
    EXPECT_EQ(InfoBar().Important(), "");
    EXPECT_EQ(Editor().ReadText(), "ü");
    EXPECT_TRUE(w.Session().IsModified());
}

TEST_F(MainWindowTest, CommandLineDocumentWinsOverTheLastFile) {
    WriteBytes(Doc("last.txt"), "last");
    WriteBytes(Doc("story.txt"), "Line one\r\nLine two");
    // The first run makes last.txt the last file in the settings; the second run names story.txt,
    // which must win.
    Start({Doc("last.txt")});
    EXPECT_EQ(Editor().ReadText(), "last");
    Window.reset();
    TfrmMain& w = Start({Doc("story.txt")});
    EXPECT_EQ(Editor().ReadText(), "Line one\r\nLine two");
    // The CR LF in the file selects the DOS ending, and ReadText returns the text with CR LF as it
    // was read.
    EXPECT_EQ(w.Session().LineEnding(), tleDOS);
    EXPECT_EQ(w.Session().Encoding(), teUTF8);
    // A freshly opened document has the cursor at the start and nothing to undo.
    EXPECT_EQ(Editor().SelStart(), 0);
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_FALSE(w.Session().IsUntitled());
    EXPECT_FALSE(Editor().CanUndo());
    EXPECT_EQ(w.windowTitle(), "Dral - story.txt");
    // ShowFilePath only shows in the caption after UpdateCaption, which then uses the full path.
    ChangeSettings([&](TSettings& s) { s.ShowFilePath = true; });
    w.UpdateCaption();
    EXPECT_EQ(w.windowTitle(), "Dral - " + Doc("story.txt"));
}

TEST_F(MainWindowTest, StartsWithTheLastFileOrEmptyWhenItIsGone) {
    WriteBytes(Doc("last.txt"), "last text");
    Start({Doc("last.txt")});
    Window.reset();

    // A plain Start reopens the file from the previous run.
    Start();
    EXPECT_EQ(Editor().ReadText(), "last text");
    Window.reset();

    QFile::remove(Doc("last.txt"));
    TfrmMain& w = Start();
    EXPECT_EQ(Editor().ReadText(), "");
    EXPECT_EQ(w.windowTitle(), "Dral - No name");
    // A vanished last file starts an untitled window with no error box.
    EXPECT_TRUE(Questions.Asked.isEmpty());
}

TEST_F(MainWindowTest, UnreadableArgumentIsReportedAndKeptForTheFirstSave) {
    // The single Ok answers the box that reports the unreadable argument.
    Questions.Buttons.push_back(QMessageBox::Ok);
    TfrmMain& w = Start({Doc("new.txt")});
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].startsWith("Cannot open file \"" + Doc("new.txt") + "\". "));
    EXPECT_TRUE(w.Session().IsUntitled());
    EXPECT_EQ(w.windowTitle(), "Dral - No name");

    Type("Hello");
    Questions.SaveFiles.push_back({true, Doc("new.txt")});
    Key(Qt::Key_S, Qt::ControlModifier);
    // The chooser of the first save offers the argument's name even though the session is
    // untitled.
    EXPECT_EQ(Questions.FileNamesOffered.value(0), Doc("new.txt"));
    EXPECT_EQ(ReadBytes(Doc("new.txt")), "Hello");
    EXPECT_EQ(w.windowTitle(), "Dral - new.txt");
}

TEST_F(MainWindowTest, TypingAndSavingKeepTheFileFormat) {
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"unix.txt", "a\nb\n", "a\nb\nxy"},
        {"dos.txt", "a\r\nb", "a\r\nbxy"},
        {"mac.txt", "a\rb\r", "a\rb\rxy"},
        {"ansi.txt", "caf\xE9", "caf\xE9xy"},
        {"utf8.txt", "caf\xC3\xA9", "caf\xC3\xA9xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is saved after "xy" is added at the end, so the bytes must be the old ones
        // plus xy, written with the line ending and encoding found on opening.
        WriteBytes(Doc(c.name), c.before);
        TfrmMain& w = Start({Doc(c.name)});
        Key(Qt::Key_Escape); // to the end
        Type("xy");
        EXPECT_TRUE(w.Session().IsModified());
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(w.Session().IsModified());
        EXPECT_EQ(ReadBytes(Doc(c.name)), c.after);
        // Each window is ended before the next case starts its own.
        Window.reset();
    }
}

namespace {

// Every Unicode scalar value but NUL (a file holding NUL is refused as not a
// text file), in order, in lines of 64 characters ended by CR LF. The line
// feed and the carriage return of the sequence stand alone in the first line.
QString EveryCharacter() {
    QString text;
    int inLine = 0;
    // Starting at 1 leaves out NUL, and 0x10FFFF is the last code point.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // surrogates are not characters
        text += QString::fromUcs4(&c, 1);
        if (++inLine == 64) {
            text += QStringLiteral("\r\n");
            inLine = 0;
        }
    }
    return text;
}

// The code points of a text, for readable failures.
std::string CodePoints(const QString& text) {
    std::string out;
    // toUcs4 joins surrogate pairs, so a character above U+FFFF prints as one value. The hex is
    // zero-padded to at least four digits and upper-cased: 0x41 gives "U+0041 ".
    for (const char32_t c : text.toUcs4())
        out +=
            QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    return out;
}

} // namespace

TEST_F(MainWindowTest, EveryCharacterOfAUtf8FileSurvivesASaveButWhatTheWarningNames) {
    const QString original = EveryCharacter();
    WriteBytes(Doc("all.txt"), original.toUtf8());
    TfrmMain& w = Start({Doc("all.txt")});
    // A file this large says it in the info bar once the whole of it is
    // read on its own thread: no box takes the keys meanwhile.
    const QString warning =
        "The editor cannot keep all of this file as it is. Saving it will change: "
        "- line endings other than the file's DOS (CR LF): 2, written as DOS (CR LF) "
        "- U+2029 paragraph separator: 1, written as a line ending, DOS (CR LF) "
        "- U+FDD0: 1, written as U+FFFD "
        "- U+FDD1: 1, written as U+FFFD";
    // The wait is long because the file is read on another thread; the EXPECT_EQ after it repeats
    // the check so that a timeout prints both strings.
    EXPECT_EVENTUALLY(InfoBar().Important() == warning, 10000);
    EXPECT_EQ(InfoBar().Important(), warning);
    // No box was opened, so the keys stay with the editor.
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(w.Session().Encoding(), teUTF8);
    EXPECT_EQ(w.Session().LineEnding(), tleDOS);
    EXPECT_FALSE(w.Session().IsModified());

    // An edit elsewhere: a character typed at the end and taken back.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("x");
    Key(Qt::Key_Backspace);
    ASSERT_TRUE(w.Session().IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(w.Session().IsModified());

    // What the warning said, and nothing else, has changed.
    QString expected = original;
    // CR LF is turned into LF first, so its CR does not become a second LF. Then the lone CRs and
    // U+2029 become LF, the two named code points become U+FFFD, and finally every LF becomes CR
    // LF, the file's ending.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QChar(0x2029), u'\n')
        .replace(QChar(0xFDD0), QChar(0xFFFD))
        .replace(QChar(0xFDD1), QChar(0xFFFD))
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray saved = ReadBytes(Doc("all.txt"));
    // The whole text is too large to print, so only the first differing line is shown as code
    // points, followed by the line counts.
    if (saved != expected.toUtf8()) {
        const QStringList want = expected.split(QStringLiteral("\r\n"));
        const QStringList got = QString::fromUtf8(saved).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
            if (want[i] != got[i]) {
                // i + 1 makes the reported line number count from one.
                ADD_FAILURE() << "line " << i + 1 << " is " << CodePoints(got[i]) << "\ninstead of "
                              << CodePoints(want[i]);
                break;
            }
        }
        EXPECT_EQ(got.size(), want.size());
    }
}

TEST_F(MainWindowTest, OpeningWarnsOfWhatASaveWouldChange) {
    const struct {
        const char* name;
        QByteArray bytes;
        // The box joins the warning's lines with "\n" after its fixed first sentence.
        QString warning; // empty: none
        QByteArray saved;
    } cases[] = {
        // Characters the editor holds as they are: no warning, saved unchanged.
        {"kept.txt",
         "a\xE2\x80\xA8"
         "b\xC2\xA0"
         "c\xEF\xBB\xBF"
         "d\xEF\xBF\xBC"
         "e\xC2\x85"
         "f\x0B\x0C",
         QString(),
         "a\xE2\x80\xA8"
         "b\xC2\xA0"
         "c\xEF\xBB\xBF"
         "d\xEF\xBF\xBC"
         "e\xC2\x85"
         "f\x0B\x0C"},
        {"separator.txt",
         "a\nb\xE2\x80\xA9"
         "c\xE2\x80\xA9",
         "- U+2029 paragraph separator: 2, written as a line ending, Unix (LF)", "a\nb\nc\n"},
        {"frames.txt",
         "a\xEF\xB7\x90"
         "b\xEF\xB7\x91\xEF\xB7\x90",
         "- U+FDD0: 2, written as U+FFFD\n- U+FDD1: 1, written as U+FFFD",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Mixed line endings: all are written as the one the file is read with.
        {"mixed.txt", "a\r\nb\nc\rd",
         "- line endings other than the file's DOS (CR LF): 2, written as DOS (CR LF)",
         "a\r\nb\r\nc\r\nd"},
        {"stray-cr.txt", "a\nb\rc\n",
         "- line endings other than the file's Mac (CR): 2, written as Mac (CR)", "a\rb\rc\r"},
        {"ansi-mixed.txt", "caf\xE9\r\nx\n",
         "- line endings other than the file's DOS (CR LF): 1, written as DOS (CR LF)",
         "caf\xE9\r\nx\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Doc(c.name), c.bytes);
        // Asked is cleared for each case so that the size check counts only this opening.
        Questions.Asked.clear();
        // An Ok is queued only when a box is expected.
        if (!c.warning.isEmpty())
            Questions.Buttons.push_back(QMessageBox::Ok);
        TfrmMain& w = Start({Doc(c.name)});
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(Questions.Asked.isEmpty());
        } else {
            ASSERT_EQ(Questions.Asked.size(), 1);
            EXPECT_EQ(Questions.Asked[0], "The editor cannot keep all of this file as it is. "
                                          "Saving it will change:\n" +
                                              c.warning);
        }
        // The file is untouched until the writer saves.
        EXPECT_EQ(ReadBytes(Doc(c.name)), c.bytes);
        EXPECT_FALSE(w.Session().IsModified());
        // Ctrl+S writes even though nothing was edited, which is what turns each warning into the
        // saved bytes.
        Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(Doc(c.name)), c.saved);
        Window.reset();
    }
}

TEST_F(MainWindowTest, SaveQuestions) {
    const struct {
        QMessageBox::StandardButton answer;
        bool chooserConfirms;
        bool documentReplaced;
        bool saved;
    } cases[] = {
        {QMessageBox::Yes, true, true, true},
        {QMessageBox::Yes, false, false, false},
        {QMessageBox::No, false, true, false},
        {QMessageBox::Cancel, false, false, false},
    };
    // Yes with the chooser confirmed saves and clears the document; Yes with the chooser cancelled
    // keeps the draft unsaved; No discards it; Cancel keeps it.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Removing the file first makes the check of exists reflect only this case's save.
        QFile::remove(Doc("untitled.txt"));
        TfrmMain& w = Start();
        Type("draft");
        Questions.Buttons.push_back(c.answer);
        if (c.answer == QMessageBox::Yes)
            Questions.SaveFiles.push_back({c.chooserConfirms, Doc("untitled.txt")});
        Key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(Questions.Asked.last(), "Save changes before creating a new file?");
        EXPECT_EQ(Editor().ReadText(), c.documentReplaced ? "" : "draft");
        EXPECT_EQ(QFileInfo::exists(Doc("untitled.txt")), c.saved);
        EXPECT_EQ(w.Session().IsModified(), !c.documentReplaced);
        Window.reset();
    }
}

TEST_F(MainWindowTest, ClosingAsksAndStaysOpenWhenTheSaveIsCancelled) {
    TfrmMain& w = Start();
    // close() returns whether the window closed.
    EXPECT_TRUE(w.close()); // nothing changed: no question
    // The window is shown again because the first close hid it.
    w.show();
    Type("x");
    Questions.Buttons = {QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No};
    Questions.SaveFiles.push_back({false, {}});
    EXPECT_FALSE(w.close()); // Yes, then the chooser is cancelled
    EXPECT_FALSE(w.close()); // Cancel
    EXPECT_TRUE(w.close());  // No
    // Each close asks once; the cancelled chooser adds no question of its own.
    EXPECT_EQ(Questions.Asked, QStringList(3, "Save changes before closing?"));
}

TEST_F(MainWindowTest, OpenCancelledOrFailingChangesNothing) {
    WriteBytes(Doc("a.txt"), "first");
    TfrmMain& w = Start({Doc("a.txt")});
    Type("edit ");
    // Cancelled chooser.
    Questions.Buttons.push_back(QMessageBox::No);
    Questions.OpenFiles.push_back({false, {}});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "edit first");
    EXPECT_TRUE(w.Session().IsModified());

    // A file that vanished: reported, the document keeps its own name.
    Questions.Buttons = {QMessageBox::No, QMessageBox::Ok};
    w.OpenDocument(Doc("gone.txt"));
    EXPECT_TRUE(Questions.Asked.last().startsWith("Cannot open file \"" + Doc("gone.txt")));
    EXPECT_EQ(w.Settings().EditingFilename, Doc("a.txt"));
    EXPECT_EQ(Editor().ReadText(), "edit first");
    // The failed name still goes first in the recent files, while EditingFilename stays a.txt.
    EXPECT_EQ(w.Settings().RecentFiles.value(0), Doc("gone.txt"));

    // A good one: loaded, first in the recent files.
    WriteBytes(Doc("b.txt"), "second");
    Questions.Buttons.push_back(QMessageBox::No);
    Questions.OpenFiles.push_back({true, Doc("b.txt")});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "second");
    EXPECT_EQ(w.Settings().RecentFiles.value(0), Doc("b.txt"));
    EXPECT_EQ(w.windowTitle(), "Dral - b.txt");
}

TEST_F(MainWindowTest, SaveAsKeepsFormatAndParagraphCounter) {
    WriteBytes(Doc("a.txt"), "a\r\nb");
    TfrmMain& w = Start({Doc("a.txt")});
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        // A limit of 10 keeps the paragraph auto-save from firing at the three counted ends.
        s.AutoAfterParagraphs = 10;
    });
    Type("x"); // three paragraph ends counted, then taken back
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Backspace);
    // Backspace removed the three ends and the x, yet the count stays at 3, because only a save
    // resets it.
    ASSERT_EQ(w.Session().ParagraphsSinceSave(), 3);
    Questions.SaveFiles.push_back({true, Doc("copy")});
    Key(Qt::Key_D, Qt::ControlModifier);
    // Save As adds .txt and keeps the DOS ending of the file that was open.
    EXPECT_EQ(ReadBytes(Doc("copy.txt")), "a\r\nb");
    EXPECT_EQ(w.Settings().EditingFilename, Doc("copy.txt"));
    EXPECT_EQ(w.Session().ParagraphsSinceSave(), 3);
    EXPECT_EQ(w.windowTitle(), "Dral - copy.txt");
    Key(Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S resets the count, while Save As in the steps above did not.
    EXPECT_EQ(w.Session().ParagraphsSinceSave(), 0);
}

TEST_F(MainWindowTest, SaveAsAsksBeforeReplacingTheFileWithTheDefaultExtension) {
    WriteBytes(Doc("story.txt"), "the old story");
    TfrmMain& w = Start();
    Type("new text");
    // "story" becomes story.txt, which exists: No goes back to the chooser,
    // which is then cancelled.
    Questions.SaveFiles = {{true, Doc("story")}, {false, {}}};
    Questions.Buttons.push_back(QMessageBox::No);
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList("The file \"" + Doc("story.txt") +
                                           "\" already exists. Do you want to replace it?"));
    // The chooser appears twice with the same title because No goes back to it.
    EXPECT_EQ(Questions.FileTitles, QStringList({"Save as", "Save as"}));
    EXPECT_EQ(ReadBytes(Doc("story.txt")), "the old story");
    // Nothing was written, so the session stays untitled and modified.
    EXPECT_TRUE(w.Session().IsUntitled());
    EXPECT_TRUE(w.Session().IsModified());

    // Yes replaces it.
    Questions.SaveFiles = {{true, Doc("story")}};
    Questions.Buttons.push_back(QMessageBox::Yes);
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(Doc("story.txt")), "new text");
    EXPECT_EQ(w.windowTitle(), "Dral - story.txt");
    EXPECT_FALSE(w.Session().IsModified());
}

TEST_F(MainWindowTest, TheDesktopShowsTheCaptionAsItIs) {
    // The toolkit appends the application's display name, when one is set, to
    // the title that the task bar and the window list show.
    WriteBytes(Doc("story.txt"), "text");
    TfrmMain& w = Start();
    // The caption must come through with nothing added by the toolkit.
    EXPECT_EQ(DesktopTitle(w.windowTitle()), "Dral - No name");
    Window.reset();
    TfrmMain& story = Start({Doc("story.txt")});
    EXPECT_EQ(DesktopTitle(story.windowTitle()), "Dral - story.txt");
}

TEST_F(MainWindowTest, ChangeFileFormat) {
    WriteBytes(Doc("a.txt"), "a\nb");
    TfrmMain& w = Start({Doc("a.txt")});
    // The two Ctrl+E presses use these in order: the first sets DOS and ANSI and is accepted, the
    // second sets Mac but is rejected.
    Questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmEncoding&>(d);
        EXPECT_EQ(dialog.windowTitle(), "File format");
        EXPECT_EQ(dialog.Encoding(), teUTF8);
        EXPECT_EQ(dialog.LineEnding(), tleUnix);
        dialog.cbLineEnding->setCurrentIndex(tleDOS);
        dialog.cbEncoding->setCurrentIndex(teANSI);
        return int(QDialog::Accepted);
    });
    Questions.Dialogs.push_back([](QDialog& d) {
        dynamic_cast<TfrmEncoding&>(d).cbLineEnding->setCurrentIndex(tleMac);
        return int(QDialog::Rejected);
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    // Changing the format alone marks the document modified.
    EXPECT_TRUE(w.Session().IsModified());
    Key(Qt::Key_E, Qt::ControlModifier); // cancelled: no change
    EXPECT_EQ(w.Session().LineEnding(), tleDOS);
    EXPECT_EQ(Editor().ReadText(), "a\r\nb"); // the text itself is untouched
    Key(Qt::Key_S, Qt::ControlModifier);
    // The save writes CR LF, the format chosen in the accepted dialog.
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "a\r\nb");
}

TEST_F(MainWindowTest, AnsiSaveAsksBeforeLosingCharacters) {
    const struct {
        QMessageBox::StandardButton answer;
        QByteArray written;
        TTextEncoding encodingAfter;
    } cases[] = {
        {QMessageBox::Yes, "caf\xC3\xA9 \xCE\xA9", teUTF8},
        {QMessageBox::No, "caf\xE9 ?", teANSI},
        {QMessageBox::Cancel, "caf\xE9", teANSI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        WriteBytes(Doc("a.txt"), "caf\xE9");
        TfrmMain& w = Start({Doc("a.txt")});
        ASSERT_EQ(w.Session().Encoding(), teANSI);
        Key(Qt::Key_End);
        // Key_unknown with text inserts characters that no key code stands for; a Click is a press
        // followed by a release.
        QTest::sendKeyEvent(QTest::Click, &Editor(), Qt::Key_unknown, u" Ω"_qs, Qt::NoModifier);
        Questions.Buttons.push_back(c.answer);
        // SaveDocument returns false only for Cancel. Yes switches the session to UTF-8 and
        // rewrites the whole file. No keeps ANSI and writes "?" for the character it cannot hold.
        // Cancel writes nothing and leaves the document modified.
        EXPECT_EQ(w.SaveDocument(), c.answer != QMessageBox::Cancel);
        EXPECT_TRUE(Questions.Asked.last().contains("cannot be saved as ANSI"));
        EXPECT_EQ(ReadBytes(Doc("a.txt")), c.written);
        EXPECT_EQ(w.Session().Encoding(), c.encodingAfter);
        EXPECT_EQ(w.Session().IsModified(), c.answer == QMessageBox::Cancel);
        Window.reset();
    }
}

TEST_F(MainWindowTest, FailedSaveKeepsTheDocumentModified) {
    // A folder with the target's name makes creating the file fail.
    QDir().mkdir(Doc("folder.txt")); // a folder where the file should go
    TfrmMain& w = Start();
    Type("words");
    Questions.SaveFiles.push_back({true, Doc("folder.txt")});
    Questions.Buttons.push_back(QMessageBox::Ok);
    EXPECT_FALSE(w.SaveDocument());
    EXPECT_TRUE(Questions.Asked.last().startsWith("Cannot create file \"" + Doc("folder.txt")));
    // The failed save leaves the session untitled and modified, with the text intact.
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_TRUE(w.Session().IsUntitled());
    EXPECT_EQ(Editor().ReadText(), "words");
}

TEST_F(MainWindowTest, CtrlKeysNeverChangeTheText) {
    WriteBytes(Doc("a.txt"), "one two");
    Start({Doc("a.txt")});
    Key(Qt::Key_End);
    const Qt::Key keys[] = {Qt::Key_E, Qt::Key_L,      Qt::Key_R, Qt::Key_1, Qt::Key_2,
                            Qt::Key_5, Qt::Key_Delete, Qt::Key_I, Qt::Key_M};
    for (Qt::Key key : keys) {
        // Dialogs of keys whose commands exist are cancelled.
        Questions.Dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
        Key(key, Qt::ControlModifier);
        // Clearing stops an unused entry from reaching the next key's dialog.
        Questions.Dialogs.clear();
        EXPECT_EQ(Editor().ReadText(), "one two") << key;
    }
    const QTextBlockFormat format = Editor().textCursor().blockFormat();
    // None of the keys changed the paragraph alignment from the document's own.
    EXPECT_EQ(format.alignment(), Editor().DocumentBlockFormat().alignment());

    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+Z leaves the text as it is.
    EXPECT_EQ(Editor().ReadText(), "one two");
    // Ctrl+Backspace and Ctrl+Left keep the editor's own behaviour.
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    // Ctrl+Backspace deletes the word before the cursor.
    EXPECT_EQ(Editor().ReadText(), "one ");
    Key(Qt::Key_Left, Qt::ControlModifier);
    // From the end of "one ", Ctrl+Left goes back to 0.
    EXPECT_EQ(Editor().SelStart(), 0);
    // Shift+Enter inserts nothing; Esc goes to the very end, also from a selection.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Editor().ReadText(), "one ");
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Escape);
    // Shift+Right at 0 selects "o"; Escape drops that selection and puts the cursor at 4, the end
    // of "one ".
    EXPECT_EQ(Editor().SelStart(), 4);
    EXPECT_EQ(Editor().SelLength(), 0);
    // Ctrl+Z undoes, Ctrl+Y redoes.
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Undo brings back the word removed by Ctrl+Backspace.
    EXPECT_EQ(Editor().ReadText(), "one two");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "one ");
}

TEST_F(MainWindowTest, ClipboardCommandsAndMenu) {
    WriteBytes(Doc("a.txt"), "one\ntwo");
    TfrmMain& w = Start({Doc("a.txt")});
    w.CopyAll();
    // CopyAll puts the text on the clipboard with a CR LF ending and leaves the selection empty.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\r\ntwo");
    EXPECT_EQ(Editor().SelLength(), 0);

    Key(Qt::Key_A, Qt::ControlModifier);
    // Seven is "one", one line break and "two": the break counts as a single character.
    EXPECT_EQ(Editor().SelLength(), 7);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "one\r\ntwo");

    // The menu's items follow the editor's state when it opens.
    QGuiApplication::clipboard()->clear();
    // Emitting the signal opens the menu at (1, 1) without a mouse click.
    emit Editor().customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(Named<QAction>("mnuOptionUndo").isEnabled());
    // Undo is on after the cut and paste, Cut is off with nothing selected, and Paste is off
    // because the clipboard was just cleared.
    EXPECT_FALSE(Named<QAction>("mnuOptionCut").isEnabled());
    EXPECT_FALSE(Named<QAction>("mnuOptionPaste").isEnabled());
    EXPECT_TRUE(Named<QAction>("mnuOptionCopyAll").isEnabled());
    // The menu is hidden so that it does not stay open.
    Named<QMenu>("mnuEditor").hide();
}

TEST_F(MainWindowTest, TimedAutoSave) {
    WriteBytes(Doc("a.txt"), "text");
    TfrmMain& w = Start();
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterTimeActive = true;
        s.AutoAfterTime = 2;
    });
    // ApplySettings is what restarts the timer with the new values.
    w.ApplySettings();
    EXPECT_TRUE(w.findChild<QTimer*>("autoSave")->isActive());
    // A setting of 2 gives an interval of 120000 ms, which is two minutes.
    EXPECT_EQ(w.findChild<QTimer*>("autoSave")->interval(), 120000);

    Type("untitled");
    // The tick's handler is called directly instead of waiting for the timer.
    w.tmrAutoSaveTimer(); // untitled: never saved
    EXPECT_TRUE(w.Session().IsModified());

    // Opening a.txt while the untitled text is modified asks about saving it.
    Questions.Buttons.push_back(QMessageBox::No); // the untitled text is not saved
    w.OpenDocument(Doc("a.txt"));
    EXPECT_EQ(Editor().ReadText(), "text");
    w.tmrAutoSaveTimer(); // unchanged: nothing to do
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "text");
    Key(Qt::Key_End);
    Type("!");
    w.tmrAutoSaveTimer();
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "text!");
}

TEST_F(MainWindowTest, FailedAutoSaveAfterParagraphsIsToldInTheInfoBarNotInABox) {
    WriteBytes(Doc("a.txt"), "text");
    TfrmMain& w = Start({Doc("a.txt")});
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 2;
    });
    // The file cannot be written any more: a folder has taken its name.
    ASSERT_TRUE(QFile::remove(Doc("a.txt")));
    // A folder now holds the file's name, so each save attempt fails.
    ASSERT_TRUE(QDir().mkdir(Doc("a.txt")));
    Key(Qt::Key_End);
    Type("x");
    for (int enter = 0; enter < 6; ++enter) {
        SCOPED_TRACE(enter + 1);
        Key(Qt::Key_Return);
        // A box would take the keys the writer goes on typing.
        EXPECT_TRUE(Questions.Asked.isEmpty());
        // The 2nd, 4th and 6th Return bring the count to 2, so these are the ones that try to
        // save.
        if (enter % 2 == 1) {
            EXPECT_TRUE(InfoBar().Important().startsWith(
                "Not saved automatically: Cannot create file \"" + Doc("a.txt")))
                << InfoBar().Important().toStdString();
        }
    }
    // The document stays modified because no save succeeded.
    EXPECT_TRUE(w.Session().IsModified());
}

TEST_F(MainWindowTest, NoAutoSaveStartsWhileAQuestionIsOpen) {
    WriteBytes(Doc("a.txt"), "text");
    TfrmMain& w = Start({Doc("a.txt")});
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 1;
    });
    Key(Qt::Key_End);
    Type("!");
    ASSERT_EQ(OpenQuestions(), 0);
    // The timer's tick and an Enter that arrive while a dialog of the program
    // is open (from its event loop) save nothing.
    Questions.Dialogs.push_back([&](QDialog&) {
        EXPECT_EQ(OpenQuestions(), 1);
        w.tmrAutoSaveTimer();
        char32_t enter = U'\r';
        w.rchMainKeyPress(enter);
        EXPECT_EQ(ReadBytes(Doc("a.txt")), "text");
        return int(QDialog::Rejected);
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(OpenQuestions(), 0);
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "text");
    EXPECT_TRUE(w.Session().IsModified());
    // Once the dialog is closed, a tick writes the pending "!".
    w.tmrAutoSaveTimer(); // once the dialog is closed, the tick saves
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "text!");

    // Nor while a question of a save is open (the question about ANSI): the
    // tick comes while it waits for its answer.
    Window.reset();
    WriteBytes(Doc("b.txt"), "caf\xE9");
    TfrmMain& ansi = Start({Doc("b.txt")});
    Key(Qt::Key_End);
    QTest::sendKeyEvent(QTest::Click, &Editor(), Qt::Key_unknown, u"\u03A9"_qs, Qt::NoModifier);
    {
        // The subclass calls OnAsk as the ANSI question is asked, so the tick arrives while that
        // question is open.
        struct TTickingQuestions : TScriptedQuestions {
            std::function<void()> OnAsk;
            QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override {
                OnAsk();
                return TScriptedQuestions::Ask(icon, text, buttons, defaultButton);
            }
        } ticking;
        int ticks = 0;
        ticking.OnAsk = [&] {
            if (++ticks > 1)
                return; // a save started inside the question asks again
            EXPECT_EQ(OpenQuestions(), 1);
            ansi.tmrAutoSaveTimer();
        };
        ticking.Buttons.push_back(QMessageBox::Cancel);
        // Cancel makes SaveDocument return false, and the tick inside the question saved nothing
        // either.
        EXPECT_FALSE(ansi.SaveDocument());
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(ticking.Asked.size(), 1);
    }
    // The program's questions are pointed back at the fixture's Questions once ticking is gone.
    SetQuestions(&Questions);
    EXPECT_EQ(ReadBytes(Doc("b.txt")), "caf\xE9");
    EXPECT_TRUE(ansi.Session().IsModified());
}

TEST_F(MainWindowTest, UnwritableConfigurationIsReportedOnceAndTheProgramGoesOn) {
    // A folder with the settings file's name makes writing the settings fail.
    QDir().mkdir(Folder.Path("dral.ini")); // a folder where the file should be
    WriteBytes(Doc("a.txt"), "text");
    Questions.Buttons.push_back(QMessageBox::Ok);
    TfrmMain& w = Start({Doc("a.txt")});
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].contains(Folder.Path("dral.ini")))
        << Questions.Asked[0].toStdString();
    // The settings are in memory and the document is open.
    EXPECT_EQ(w.Settings().MainFont.Name, "Courier New");
    EXPECT_EQ(Editor().ReadText(), "text");
    Key(Qt::Key_End);
    Type("!");
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "text!");
    // The failed settings write was reported only once, and the later document save added no box.
    EXPECT_EQ(Questions.Asked.size(), 1);
}
