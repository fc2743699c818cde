// The writing aids as the main window's keys reach them: F5, Ctrl+H, Ctrl+F,
// Ctrl+R, F3 and Ctrl+G.
#include "MainWindowFixture.h"
#include "aids/FindReplace.h"
#include "aids/FormFindReplace.h"
#include "aids/FormNotes.h"
#include "aids/TimeStamp.h"
#include "base/Clock.h"
#include "settings/ApplyLanguage.h"
#include "statistics/DocumentCounts.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

class AidsCommandsTest : public MainWindowTest {
public:
    // Puts the clock back to real time and the catalogue back to English after the base teardown,
    // so one test's time and language never reach the next test.
    void TearDown() override {
        Clock::SetNowForTesting(QDateTime());
        MainWindowTest::TearDown();
        BindCatalogue(QString()); // the next test starts in English
    }
    // Answers the notes dialog: acts on it, then gives its result.
    void AnswerNotes(std::function<void(TfrmNotes&)> act) {
        // Queues a handler for the next dialog raised through Questions. The dynamic_cast throws
        // std::bad_cast if that dialog is not a TfrmNotes. The handler's return value is the
        // dialog's result after act has pressed its keys, which is how the opener learns whether a
        // note was chosen.
        Questions.Dialogs.push_back([act](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmNotes&>(d);
            dialog.show();
            act(dialog);
            return dialog.result();
        });
    }
    // Finds the find-and-replace support object under the main window by its object name.
    TFindReplace& Support() { return Named<TFindReplace>("FindReplace"); }
};

// A line starting with ".." is a note, listed without its marker. An indented ".." line is not a
// note, and "..." lists as ".".
const char* const NotesText = "..Opening scene\r\n"
                              "Text of the opening.\r\n"
                              "  ..indented is no note\r\n"
                              "..Check the names\r\n"
                              "...";

} // namespace

TEST_F(AidsCommandsTest, F5InsertsTheStampAsOneUndoStep) {
    // The fixed clock makes the stamp predictable: 2026/12/14 at 21:05:07.
    Clock::SetNowForTesting(QDateTime(QDate(2026, 12, 14), QTime(21, 5, 7)));
    TfrmMain& w = Start();
    Type("Date: ");
    Key(Qt::Key_F5);
    // Default format. The caret lands after the stamp, at 6 + 10 = 16, with nothing selected.
    EXPECT_EQ(Editor().ReadText(), "Date: 2026/12/14");
    EXPECT_EQ(Editor().SelStart(), 16);
    EXPECT_EQ(Editor().SelLength(), 0);
    EXPECT_TRUE(w.Session().IsModified());
    // The whole insertion is undone in one step.
    Editor().Undo();
    EXPECT_EQ(Editor().ReadText(), "Date: ");

    // The stamp replaces a selection; {n} starts a new paragraph.
    ChangeSettings([&](TSettings& s) { s.TimeStampFormat = "{D}.{M}.{y}{n}{a} \"{s}\""; });
    Editor().SetSelStart(0);
    Editor().SetSelLength(4);
    Key(Qt::Key_F5);
    // The expected text follows the pattern: {D}.{M}.{y} gives 14.12.2026, {n} a paragraph break,
    // {a} the 12-hour time with "pm" and {s} the seconds. With a one-character separator, the
    // caret is at 10 + 1 for the break + 8 for "09:05 pm" + 1 space + 4 for the quoted seconds,
    // which is 24.
    const QString colon = TimeSeparator(QLocale::system());
    EXPECT_EQ(Editor().ReadText(), "14.12.2026\r\n09" + colon + "05 pm \"07\": ");
    EXPECT_EQ(Editor().document()->blockCount(), 2);
    EXPECT_EQ(Editor().SelLength(), 0);
    EXPECT_EQ(Editor().SelStart(), 24);

    // An empty pattern only removes the selection.
    ChangeSettings([&](TSettings& s) { s.TimeStampFormat.clear(); });
    // An empty pattern inserts nothing, so the selected text is simply deleted.
    Editor().SelectAll();
    Key(Qt::Key_F5);
    EXPECT_EQ(Editor().ReadText(), "");
}

TEST_F(AidsCommandsTest, CtrlHListsTheNotesAndEnterMovesTheCaret) {
    TfrmMain& w = Start();
    Editor().SetText(NotesText);
    // Clearing the modified mark lets the last check show that moving the caret through the notes
    // does not mark the document changed.
    w.MarkUnmodified();
    Editor().SetSelStart(20);
    QStringList listed;
    AnswerNotes([&](TfrmNotes& d) {
        for (int i = 0; i < d.lbNotes->count(); ++i)
            listed << d.lbNotes->item(i)->text();
        // Down in the filter box moves to the second note, and Return accepts it.
        QTest::keyClick(d.edFilter, Qt::Key_Down);
        QTest::keyClick(d.edFilter, Qt::Key_Return);
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(listed, QStringList({"Opening scene", "Check the names", "."}));
    // The caret stands before the marker of "..Check the names".
    EXPECT_EQ(Editor().SelStart(), 61);
    EXPECT_EQ(Editor().SelLength(), 0);
    // ReadText keeps CRLF pairs, but editor positions count each line break as one. With three
    // breaks before the note, its marker sits at 64 in the text while the caret is at 61, so 61 +
    // 3 points at "..Check the names".
    EXPECT_EQ(Editor().ReadText().mid(Editor().SelStart() + 3, 17), "..Check the names");
    EXPECT_FALSE(w.Session().IsModified());

    // Escape leaves the caret where it was.
    Editor().SetSelStart(5);
    // Escape closes the dialog without moving the caret.
    AnswerNotes([](TfrmNotes& d) { QTest::keyClick(d.edFilter, Qt::Key_Escape); });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Editor().SelStart(), 5);
}

TEST_F(AidsCommandsTest, NotesWindowKeepsItsSizeAndFilterAcrossRuns) {
    TfrmMain& w = Start();
    // These are the window size settings before anything has been saved.
    EXPECT_EQ(w.Settings().NotesWindowWidth, 430);
    EXPECT_EQ(w.Settings().NotesWindowHeight, 460);
    Editor().SetText(NotesText);
    AnswerNotes([](TfrmNotes& d) {
        EXPECT_EQ(d.size(), QSize(430, 460));
        d.resize(500, 320);
        QTest::keyClicks(d.edFilter, "NAMES");
        // The test polls for up to 2000 ms because the list need not follow the filter at once.
        // "NAMES" matches "Check the names" regardless of letter case.
        EXPECT_EVENTUALLY(d.lbNotes->count() == 1, 2000);
        // Even on Cancel, the new size and filter are kept in the settings.
        d.btnCancel->click();
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.Settings().NotesFilter, "NAMES");

    // The next run reads them from the configuration file.
    Window.reset();
    TfrmMain& again = Start();
    EXPECT_EQ(again.Settings().NotesFilter, "NAMES");
    Editor().SetText(NotesText);
    AnswerNotes([](TfrmNotes& d) {
        EXPECT_EQ(d.size(), QSize(500, 320));
        EXPECT_EQ(d.edFilter->text(), "NAMES");
        EXPECT_EQ(d.lbNotes->count(), 1);
        QTest::keyClick(d.edFilter, Qt::Key_Return);
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Editor().SelStart(), 61);
}

TEST_F(AidsCommandsTest, CtrlFFindsF3AndCtrlGFindAgainThenReportTheEnd) {
    TfrmMain& w = Start();
    Editor().SetText("the fox and the dog and the end");
    // F3 before any search does nothing.
    Key(Qt::Key_F3);
    // F3 with no search yet does not even create the FindReplace object.
    EXPECT_EQ(w.findChild<QObject*>("FindReplace"), nullptr);
    EXPECT_EQ(Editor().SelStart(), 0);

    // Ctrl+F with a word selected puts it into the dialog.
    Editor().SetSelStart(4);
    Editor().SetSelLength(3);
    // The selected "fox" becomes the dialog's search text.
    Key(Qt::Key_F, Qt::ControlModifier);
    TfrmFindReplace* find = Support().FindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->FindText(), "fox");
    find->edFind->setText("and");
    // The search starts at the caret after "fox" and finds "and" at 8. F3 then repeats it, finding
    // the next "and" at 20.
    find->btnFindNext->click();
    EXPECT_EQ(Editor().SelStart(), 8);
    EXPECT_EQ(Editor().SelectedText(), "and");
    Key(Qt::Key_F3);
    EXPECT_EQ(Editor().SelStart(), 20);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    Questions.Buttons.push_back(QMessageBox::Ok);
    // No "and" remains after 20, so Ctrl+G raises the message that the queued Ok answers, and it
    // changes neither the text nor the selection.
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList({"Cannot find string \"and\""}));
    EXPECT_EQ(Editor().SelStart(), 20); // the selection stays
    EXPECT_EQ(Editor().SelLength(), 3);
    EXPECT_EQ(Editor().ReadText(), "the fox and the dog and the end");

    // Opening it again with nothing selected keeps the text.
    find->hide();
    Editor().SetSelStart(0);
    // With nothing selected, reopening the dialog keeps the last search text.
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->FindText(), "and");
}

TEST_F(AidsCommandsTest, CtrlRReplacesAllAsOneStepAndTheCountsFollow) {
    TfrmMain& w = Start();
    Editor().SetText("a cat and a cat\r\nthe cat");
    Editor().SetSelStart(0);
    // Ctrl+R opens the same dialog in replace mode.
    Key(Qt::Key_R, Qt::ControlModifier);
    TfrmFindReplace* replace = Support().ReplaceDialog();
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(replace->Replacing());
    replace->edFind->setText("cat");
    replace->edReplace->setText("big dog");
    // Replace All starts at the caret, here 0, so it reaches all three "cat"s.
    replace->btnReplaceAll->click();
    EXPECT_EQ(Editor().ReadText(), "a big dog and a big dog\r\nthe big dog");
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_TRUE(Questions.Asked.isEmpty());
    // The counts update later, hence the wait: 7 words on the first line plus 3 on the second make
    // 10.
    EXPECT_EVENTUALLY(InfoBar().Statistics().startsWith("Words: 10    "), 3000);
    // One Ctrl+Z undoes all three replacements.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "a cat and a cat\r\nthe cat");

    // Nothing after the caret: the message, nothing replaced. F3 repeats the
    // Replace dialog's search.
    Editor().SetSelStart(Editor().TextLength());
    // Replace All searches only after the caret, so from the end it finds nothing and shows the
    // message.
    Questions.Buttons.push_back(QMessageBox::Ok);
    replace->btnReplaceAll->click();
    EXPECT_EQ(Questions.Asked, QStringList({"Cannot find string \"cat\""}));
    Editor().SetSelStart(0);
    // F3 repeats the Replace dialog's search for "cat" from the caret at 0 and selects the first
    // match, at 2.
    Key(Qt::Key_F3);
    EXPECT_EQ(Editor().SelStart(), 2);
    EXPECT_EQ(Editor().SelLength(), 3);
}

TEST_F(AidsCommandsTest, FindChoicesAreRememberedAndSearchesReportInTheInfoBar) {
    // The file already holds a [Find] section with WrapAround on, before the program starts.
    WriteBytes(Doc("dral.ini"), "[Find]\r\nWrapAround=True\r\n");
    Start();
    Editor().SetText("a cat, a cat\r\nthe cat");
    Editor().SetSelStart(0);
    Key(Qt::Key_R, Qt::ControlModifier);
    TfrmFindReplace* replace = Support().ReplaceDialog();
    ASSERT_NE(replace, nullptr);
    // The dialog's boxes start from the choices saved in the file.
    EXPECT_TRUE(replace->chkWrapAround->isChecked());
    EXPECT_FALSE(replace->chkRegularExpression->isChecked());
    EXPECT_FALSE(replace->chkWholeDocument->isChecked());
    replace->edFind->setText("cat");
    replace->edReplace->setText("dog");
    replace->btnReplaceAll->click();
    EXPECT_EQ(Editor().ReadText(), "a dog, a dog\r\nthe dog");
    // The count message goes to the info bar instead of a message box, with a plural and a
    // singular form.
    EXPECT_EQ(InfoBar().Important(), "Replaced 3 occurrences");
    EXPECT_TRUE(Questions.Asked.isEmpty());
    Editor().SetText("one cat");
    Editor().SetSelStart(0);
    replace->btnReplaceAll->click();
    EXPECT_EQ(InfoBar().Important(), "Replaced 1 occurrence");

    // F3 past the last occurrence goes on from the top, and says so.
    Editor().SetText("cat and cat");
    Editor().SetSelStart(11);
    // The caret is at the end of the 11-character text. F3 wraps to the first "cat" at 0 and
    // reports the wrap in the info bar.
    Key(Qt::Key_F3);
    EXPECT_EQ(Editor().SelStart(), 0);
    EXPECT_EQ(Editor().SelLength(), 3);
    EXPECT_EQ(InfoBar().Important(), "Continued from the top");
    EXPECT_TRUE(Questions.Asked.isEmpty());

    // A box changed is written at once, in the program's own section.
    replace->chkRegularExpression->setChecked(true);
    replace->chkWholeDocument->setChecked(true);
    const QByteArray ini = ReadBytes(Doc("dral.ini"));
    EXPECT_TRUE(ini.endsWith("[Find]\r\nWrapAround=True\r\nRegularExpression=True\r\n"
                             "WholeDocument=True\r\n\r\n"))
        << ini.right(200).toStdString();
}

TEST_F(AidsCommandsTest, ReplaceAllCountsInTheLanguagesPluralForms) {
    QByteArray ini = DefaultConfigBytes();
    // The run starts in Spanish, with the built Spanish catalogue copied beside the configuration
    // file.
    ini.replace("Language=english", "Language=spanish");
    WriteBytes(Doc("dral.ini"), ini);
    ASSERT_TRUE(QFile::copy(BuiltCatalogue("spanish"), Doc("spanish.lang")));
    Start();
    Editor().SetText("gato y gato\r\ngato");
    Editor().SetSelStart(0);
    Key(Qt::Key_R, Qt::ControlModifier);
    TfrmFindReplace* replace = Support().ReplaceDialog();
    ASSERT_NE(replace, nullptr);
    // The dialog's labels come from that catalogue.
    EXPECT_EQ(replace->chkWrapAround->text(), "Dar la &vuelta");
    replace->edFind->setText("gato");
    replace->edReplace->setText("perro");
    replace->btnReplaceAll->click();
    // The count message uses the language's plural form for 3 and its singular form for 1.
    EXPECT_EQ(InfoBar().Important(), "3 coincidencias reemplazadas");
    Editor().SetText("un gato");
    Editor().SetSelStart(0);
    replace->btnReplaceAll->click();
    EXPECT_EQ(InfoBar().Important(), "1 coincidencia reemplazada");
}
