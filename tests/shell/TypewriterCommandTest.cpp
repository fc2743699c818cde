// Typewriter scrolling as the main window runs it: F8, the configuration, the
// settings dialog's change, and the jumps of find and the notes list, which
// show lines below the caret's line even with it off.
#include "MainWindowFixture.h"
#include "aids/FindReplace.h"
#include "aids/FormFindReplace.h"
#include "aids/FormNotes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

class TypewriterCommandTest : public MainWindowTest {
public:
    // Lines "Line n ..." with a note and a word to find far down.
    static QString Story() {
        QString text;
        for (int i = 0; i < 300; ++i) {
            if (i == 200)
                text += "..The note\r\n";
            else if (i == 150)
                text += "Line 150 holds the needle\r\n";
            else
                text += QString("Line %1 of the story\r\n").arg(i);
        }
        return text;
    }
    void Open() {
        Start();
        Editor().SetText(Story());
        Window->MarkUnmodified();
        QApplication::processEvents();
    }
    // The bottom of the line of the paragraph, as drawn, in the view.
    int BottomOf(int paragraph) {
        QTextCursor cursor(Editor().document()->findBlockByNumber(paragraph));
        return Editor().cursorRect(cursor).bottom();
    }
    int ViewHeight() { return Editor().viewport()->height(); }
    int CaretParagraph() { return Editor().textCursor().block().blockNumber(); }
    QByteArray Ini() { return ReadBytes(Folder.Path("dral.ini")); }
};

} // namespace

TEST_F(TypewriterCommandTest, F8TurnsItOnAtTheHeightChosenAndOffAndTheConfigurationKeepsIt) {
    Open();
    EXPECT_EQ(Editor().TypingLine(), 0);

    Key(Qt::Key_F8);
    EXPECT_EQ(Window->Settings().TypingLine, 50);
    EXPECT_EQ(Editor().TypingLine(), 50);
    EXPECT_EQ(InfoBar().Important(), "Typewriter scrolling is on");
    EXPECT_TRUE(Ini().contains("[Typewriter]\r\nTypingLine=50\r\nTypingLineChosen=50\r\n"));
    // The caret's line goes to the middle at once, and stays there.
    Key(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_Return);
    EXPECT_NEAR(Editor().cursorRect().center().y(), ViewHeight() / 2.0, 2.0);

    Key(Qt::Key_F8);
    EXPECT_EQ(Window->Settings().TypingLine, 0);
    EXPECT_EQ(Editor().TypingLine(), 0);
    EXPECT_EQ(InfoBar().Important(), "Typewriter scrolling is off");
    EXPECT_TRUE(Ini().contains("[Typewriter]\r\nTypingLine=0\r\nTypingLineChosen=50\r\n"));

    // A height chosen in the settings comes back with the next F8.
    ChangeSettings([](TSettings& s) { s.TypingLine = s.TypingLineChosen = 30; });
    EXPECT_EQ(Editor().TypingLine(), 30);
    EXPECT_NEAR(Editor().cursorRect().center().y(), ViewHeight() * 0.3, 2.0);
    Key(Qt::Key_F8);
    EXPECT_EQ(Editor().TypingLine(), 0);
    Key(Qt::Key_F8);
    EXPECT_EQ(Editor().TypingLine(), 30);
    EXPECT_TRUE(Ini().contains("[Typewriter]\r\nTypingLine=30\r\nTypingLineChosen=30\r\n"));

    // The next start reads it, and none of it touched the document.
    Window.reset();
    Start();
    EXPECT_EQ(Editor().TypingLine(), 30);
    EXPECT_EQ(Window->Settings().TypingLineChosen, 30);
}

TEST_F(TypewriterCommandTest, WithItOffAFoundWordShowsThreeLinesBelowIt) {
    Open();
    Key(Qt::Key_F, Qt::ControlModifier);
    TfrmFindReplace* find = Named<TFindReplace>("FindReplace").FindDialog();
    ASSERT_NE(find, nullptr);
    find->edFind->setText("needle");
    find->btnFindNext->click();
    ASSERT_EQ(CaretParagraph(), 150);
    EXPECT_GE(Editor().cursorRect().top(), 0);
    EXPECT_LE(BottomOf(153), ViewHeight());
    find->hide();

    // F3 from the top finds it again, with the same view below it.
    Editor().SetSelStart(0);
    Editor().SetSelLength(0);
    ASSERT_EQ(Editor().verticalScrollBar()->value(), 0);
    Key(Qt::Key_F3);
    ASSERT_EQ(CaretParagraph(), 150);
    EXPECT_LE(BottomOf(153), ViewHeight());
    EXPECT_EQ(Editor().ReadText(), Story());
}

TEST_F(TypewriterCommandTest, WithItOffANoteChosenShowsThreeLinesBelowIt) {
    Open();
    Questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmNotes&>(d);
        dialog.show();
        QTest::keyClick(dialog.edFilter, Qt::Key_Return);
        return dialog.result();
    });
    Key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(CaretParagraph(), 200);
    EXPECT_GE(Editor().cursorRect().top(), 0);
    EXPECT_LE(BottomOf(203), ViewHeight());
}

TEST_F(TypewriterCommandTest, WithItOnAFoundWordShowsAtTheTypingLine) {
    Open();
    Key(Qt::Key_F8);
    Key(Qt::Key_F, Qt::ControlModifier);
    TfrmFindReplace* find = Named<TFindReplace>("FindReplace").FindDialog();
    ASSERT_NE(find, nullptr);
    find->edFind->setText("needle");
    find->btnFindNext->click();
    ASSERT_EQ(CaretParagraph(), 150);
    EXPECT_NEAR(Editor().cursorRect().center().y(), ViewHeight() / 2.0, 2.0);
    find->hide();
    // Esc goes to the end: the last line comes up to the middle too.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Editor().SelStart(), Editor().document()->characterCount() - 1);
    EXPECT_NEAR(Editor().cursorRect().center().y(), ViewHeight() / 2.0, 2.0);
    EXPECT_FALSE(Window->Session().IsModified());
}
