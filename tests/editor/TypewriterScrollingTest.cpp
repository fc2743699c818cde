// Typewriter scrolling: the caret's line kept at a height of the view while
// typing, moving, paging and undoing, the room below the text that lets the
// last line get there, and the lines shown below the caret after a jump when
// it is off.
#include "editor/SuperRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TFontValue MainFont() {
    TFontValue font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 12;
    font.Color = 0x00C0FF;
    return font;
}

// Short paragraphs and, every seventh, one that wraps over several lines.
QString Paragraphs(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 3)
            text += QString("Paragraph %1 runs on ").arg(i).repeated(12);
        else
            text += QString("Paragraph %1").arg(i);
        if (i + 1 < count)
            text += u'\n';
    }
    return text;
}

class TypewriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window = std::make_unique<QWidget>();
        Window->resize(640, 520);
        Edit = new TSuperRichEdit(Window.get());
        Edit->setGeometry(20, 10, 400, 420);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Edit->setFocus();
        Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    }

    void Settle() {
        QApplication::processEvents();
        Edit->viewport()->repaint();
    }

    // The middle of the caret as drawn, in the view.
    double CaretMiddle() const { return Edit->cursorRect().center().y(); }
    double LinePitch() const { return Edit->cursorRect().height(); }
    double Target(int percent) const { return Edit->viewport()->height() * percent / 100.0; }
    // The bottom of the line that holds the position, as drawn, in the view.
    int BottomAt(int position) const {
        QTextCursor cursor(Edit->document());
        cursor.setPosition(position);
        return Edit->cursorRect(cursor).bottom();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Edit->viewport(), Qt::Key(key), modifiers);
    }
    void JumpTo(int position) {
        Edit->SetSelStart(position);
        Edit->SetSelLength(0);
        Edit->ShowCaretAfterJump();
    }

    std::unique_ptr<QWidget> Window;
    TSuperRichEdit* Edit = nullptr;
};

} // namespace

TEST_F(TypewriterTest, TheCaretsLineStaysAtTheTypingLineThroughEveryMove) {
    const QString text = Paragraphs(300);
    const int middleParagraph = 150;
    for (const int percent : {50, 30}) {
        SCOPED_TRACE(percent);
        Edit->SetText(text);
        Edit->SetTypingLine(percent);
        Settle();
        const int middle = Edit->document()->findBlockByNumber(middleParagraph).position();

        const std::pair<const char*, std::function<void()>> moves[] = {
            {"a jump into the text", [&] { JumpTo(middle); }},
            {"typing a word", [&] { QTest::keyClicks(Edit->viewport(), "word "); }},
            {"typing on to the next line",
             [&] { QTest::keyClicks(Edit->viewport(), QString("more words ").repeated(8)); }},
            {"Enter in the text", [&] { Key(Qt::Key_Return); }},
            {"Down", [&] { Key(Qt::Key_Down); }},
            {"Down again, into a long paragraph",
             [&] {
                 for (int i = 0; i < 4; ++i)
                     Key(Qt::Key_Down);
             }},
            {"Up", [&] { Key(Qt::Key_Up); }},
            {"Page Down", [&] { Key(Qt::Key_PageDown); }},
            {"Page Up", [&] { Key(Qt::Key_PageUp); }},
            {"undo with its key", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }},
            {"undo as a command", [&] { Edit->Undo(); }},
            {"Ctrl+End: the last line", [&] { Key(Qt::Key_End, Qt::ControlModifier); }},
            {"typing on the last line", [&] { QTest::keyClicks(Edit->viewport(), "The end"); }},
            {"Enter at the end",
             [&] {
                 for (int i = 0; i < 5; ++i)
                     Key(Qt::Key_Return);
             }},
            {"Page Down at the end", [&] { Key(Qt::Key_PageDown); }},
            {"undo at the end", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }},
            {"Up from the end", [&] { Key(Qt::Key_Up); }},
        };
        for (const auto& [name, move] : moves) {
            SCOPED_TRACE(name);
            move();
            Settle();
            EXPECT_NEAR(CaretMiddle(), Target(percent), 2.0);
        }
        // The last line gets there too: the text scrolls past its end.
        Key(Qt::Key_End, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Edit->textCursor().position(), Edit->document()->characterCount() - 1);
        EXPECT_NEAR(CaretMiddle(), Target(percent), 2.0);

        // At the top the text cannot go lower than its start.
        Key(Qt::Key_Home, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Edit->verticalScrollBar()->value(), 0);
        Edit->SetTypingLine(0);
    }
}

TEST_F(TypewriterTest, TheRoomBelowIsTheViewsNotTheTexts) {
    Edit->SetText(Paragraphs(120));
    Settle();
    const QString text = Edit->ReadText();
    const int revision = Edit->document()->revision();
    QScrollBar* bar = Edit->verticalScrollBar();
    const int textMaximum = bar->maximum();
    ASSERT_GT(textMaximum, 0);

    Edit->SetTypingLine(50);
    Settle();
    // Room for the last line to reach the middle of the view, no more than half of it.
    EXPECT_GE(bar->maximum(), textMaximum + Edit->viewport()->height() / 2 - LinePitch());
    EXPECT_LE(bar->maximum(), textMaximum + Edit->viewport()->height() / 2 + 1);
    // No edit: the text, its paragraphs and the undo history are as they were.
    EXPECT_EQ(Edit->ReadText(), text);
    EXPECT_EQ(Edit->TextLength(), text.size());
    EXPECT_EQ(Edit->document()->blockCount(), 120);
    EXPECT_EQ(Edit->document()->revision(), revision);
    EXPECT_FALSE(Edit->CanUndo());

    // A click in the room below puts the caret on the last line.
    Key(Qt::Key_End, Qt::ControlModifier);
    Settle();
    const QPoint below(40, Edit->viewport()->height() - 5);
    QTest::mouseClick(Edit->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(Edit->textCursor().block().blockNumber(), 119);
    EXPECT_EQ(Edit->ReadText(), text);

    // Off: the room goes, and so does the view beyond the text.
    Edit->SetTypingLine(0);
    Settle();
    EXPECT_EQ(bar->maximum(), textMaximum);
    EXPECT_LE(bar->value(), textMaximum);

    // A taller view with it on gets more room: half of what it grew.
    Edit->SetTypingLine(50);
    const int before = bar->maximum() + Edit->viewport()->height();
    Edit->resize(Edit->width(), Edit->height() + 60);
    Settle();
    EXPECT_EQ(bar->maximum() + Edit->viewport()->height(), before + 30);
    EXPECT_NEAR(CaretMiddle(), Target(50), 2.0);
}

TEST_F(TypewriterTest, WithItOffAJumpShowsThreeLinesBelowTheCaretsLine) {
    Edit->SetText(Paragraphs(300));
    Settle();
    QTextDocument* doc = Edit->document();
    const int view = Edit->viewport()->height();

    // To short paragraphs: the next three show whole.
    JumpTo(doc->findBlockByNumber(200).position() + 4);
    Settle();
    EXPECT_GE(Edit->cursorRect().top(), 0);
    EXPECT_LE(BottomAt(doc->findBlockByNumber(203).position()), view);
    // No further than that: the line after them is still out of view.
    EXPECT_GT(BottomAt(doc->findBlockByNumber(205).position()), view);

    // To the first line of a paragraph that wraps: its next lines count.
    const QTextBlock wrapped = doc->findBlockByNumber(227);
    ASSERT_EQ(wrapped.blockNumber() % 7, 3);
    JumpTo(wrapped.position());
    Settle();
    ASSERT_GE(wrapped.layout()->lineCount(), 4);
    const QTextLine fourth = wrapped.layout()->lineAt(3);
    EXPECT_LE(BottomAt(wrapped.position() + fourth.textStart()), view);
    EXPECT_GE(Edit->cursorRect().top(), 0);

    // Near the end, what lines there are.
    JumpTo(doc->findBlockByNumber(298).position());
    Settle();
    EXPECT_LE(BottomAt(doc->findBlockByNumber(299).position()), view);
    EXPECT_GT(BottomAt(doc->findBlockByNumber(299).position()) + LinePitch(), view);

    // A jump back up shows the caret's line; the text above it is no concern.
    JumpTo(doc->findBlockByNumber(10).position());
    Settle();
    EXPECT_GE(Edit->cursorRect().top(), 0);
    EXPECT_LE(BottomAt(doc->findBlockByNumber(13).position()), view);
}

TEST_F(TypewriterTest, WithItOffTypingScrollsAsEver) {
    Edit->SetText(Paragraphs(300));
    Settle();
    const int view = Edit->viewport()->height();
    // Down to the bottom edge of the view, then Enter: the new line shows at
    // the bottom edge, with no lines below it.
    while (Edit->cursorRect().bottom() + LinePitch() * 2 < view)
        Key(Qt::Key_Down);
    for (int i = 0; i < 6; ++i)
        Key(Qt::Key_Return);
    Settle();
    EXPECT_LE(Edit->cursorRect().bottom(), view);
    EXPECT_GT(Edit->cursorRect().bottom() + LinePitch(), view);
    // Ctrl+End puts the last line at the bottom edge; nothing scrolls past the end.
    Key(Qt::Key_End, Qt::ControlModifier);
    Settle();
    EXPECT_LE(Edit->cursorRect().bottom(), view);
    EXPECT_GT(Edit->cursorRect().bottom() + LinePitch(), view);
    QScrollBar* bar = Edit->verticalScrollBar();
    EXPECT_LE(bar->maximum() + view,
              Edit->document()->documentLayout()->documentSize().height() + 1);
}

TEST_F(TypewriterTest, AViewTooLowForTheContextKeepsTheCaretsLine) {
    Edit->setGeometry(20, 10, 400, 50); // about two lines
    Edit->SetText(Paragraphs(100));
    Settle();
    JumpTo(Edit->document()->findBlockByNumber(60).position());
    Settle();
    EXPECT_GE(Edit->cursorRect().top(), 0);
    EXPECT_LE(Edit->cursorRect().bottom(), Edit->viewport()->height());
}
