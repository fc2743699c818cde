/*
 * Tests of the editor control TSuperRichEdit, run inside a shown window so that its text really
 * gets laid out and painted. They cover how text is set and read back (CR LF between paragraphs,
 * one position per paragraph end), selection, insertion and undo, the key-down and character
 * stages of typing and input methods, the document format, wheel and key scrolling, palette and
 * painting, and how the column layout lays out only what a long document shows. The EditorTest
 * fixture builds a parent window holding the editor at a fixed size and waits for it to be
 * exposed. Settle and RunEventsAndPaint drain the event loop, so deferred layout and repaints have
 * happened before a test checks anything. TColumnLayout::ChangedLines is also tested directly on
 * line spans, without a widget.
 */
#include "editor/SuperRichEdit.h"
#include "editor/ColumnLayout.h"
#include "editor/EditorLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace VirtualKey;

namespace {

// Only the name, size and colour are set; every other TFontValue field keeps its default. The
// tests read the colour back later: 0x00112233 is expected as QColor(0x33, 0x22, 0x11), so the
// lowest byte of TColor is red.
TFontValue MainFont(int size = 12, TColor color = 0x0000C0FF) {
    TFontValue font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = size;
    font.Color = color;
    return font;
}

// The editor in a parent window, shown, so that the text is laid out.
class EditorTest : public ::testing::Test {
protected:
    // The editor sits at 400 by 300 pixels inside a 640 by 480 window, so every test wraps lines
    // at the same width. Waiting for the window to be exposed gives the viewport a real size
    // before any layout happens, and setting focus makes QTest key clicks reach the editor.
    void SetUp() override {
        Window = std::make_unique<QWidget>();
        Window->resize(640, 480);
        Edit = new TSuperRichEdit(Window.get());
        Edit->setGeometry(20, 10, 400, 300);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Edit->setFocus();
    }

    // Lays the document out as far as the view needs.
    void Settle() {
        // Queued resize and layout events run first. documentSize is then called only so that the
        // layout catches up; its value is thrown away.
        QApplication::processEvents();
        Edit->document()->documentLayout()->documentSize();
    }

    // Window owns Edit as its Qt parent, so Edit is a raw pointer and is destroyed along with the
    // window's unique_ptr.
    std::unique_ptr<QWidget> Window;
    TSuperRichEdit* Edit = nullptr;
};

} // namespace

TEST_F(EditorTest, ReadTextPutsCrLfBetweenParagraphs) {
    struct Case {
        QString set;
        QString read;
        int paragraphs;
    };
    // Each case holds the text set, the text read back and the expected number of blocks. An empty
    // text is still one block, and "a\r\rb" has two CRs, which give two paragraph ends and so
    // three paragraphs, read back as "a\r\n\r\nb".
    const Case cases[] = {
        {"", "", 1},
        {"abc", "abc", 1},
        {"abc\n", "abc\r\n", 2},
        {"one\r\ntwo\rthree\nfour", "one\r\ntwo\r\nthree\r\nfour", 4},
        {"\r\n\r\n", "\r\n\r\n", 3},
        {"a\r\rb", "a\r\n\r\nb", 3},
        // Characters the plain-text export would alter stay as they are.
        {QString::fromUtf16(u"no\u00A0break\u2028line"),
         QString::fromUtf16(u"no\u00A0break\u2028line"), 1},
        // The characters the text document keeps for itself: U+2029 is a
        // paragraph end, the frame marks come in as U+FFFD, never as paragraphs.
        {QString::fromUtf16(u"a\u2029b"), "a\r\nb", 2},
        {QString::fromUtf16(u"\uFDD0a\uFDD1b\uFDD0"), QString::fromUtf16(u"\uFFFDa\uFFFDb\uFFFD"),
         1},
    };
    // Every case goes in three ways: SetText, ReplaceSelection into an emptied editor, and a
    // clipboard paste. All three must read back the same text.
    for (const Case& c : cases) {
        Edit->SetText(c.set);
        EXPECT_EQ(Edit->ReadText(), c.read) << c.set.toStdString();
        // TextLength counts the text as read, with CR LF as two characters. For "abc\n" that is
        // "abc\r\n", so 5.
        EXPECT_EQ(Edit->TextLength(), c.read.size()) << c.set.toStdString();
        EXPECT_EQ(Edit->document()->blockCount(), c.paragraphs) << c.set.toStdString();
        // Inserted or pasted, the text comes in the same way.
        Edit->SetText("");
        Edit->ReplaceSelection(c.set);
        EXPECT_EQ(Edit->ReadText(), c.read) << c.set.toStdString();
        Edit->SetText("");
        QApplication::clipboard()->setText(c.set);
        Edit->PasteClipboard();
        EXPECT_EQ(Edit->ReadText(), c.read) << c.set.toStdString();
    }
}

TEST_F(EditorTest, OnePositionPerParagraphEnd) {
    // Mixed CR LF and LF ends both become single paragraph ends inside the document.
    Edit->SetText("one\r\ntwo\nthree");
    EXPECT_EQ(Edit->SelStart(), 0);
    // "one|two|three": "two" starts at 4, "three" at 8; the end is 13.
    Edit->SetSelStart(4);
    Edit->SetSelLength(3);
    EXPECT_EQ(Edit->SelectedText(), "two");
    Edit->SetSelStart(2);
    Edit->SetSelLength(7);
    EXPECT_EQ(Edit->SelStart(), 2);
    EXPECT_EQ(Edit->SelLength(), 7);
    // The seven positions from 2 are "e", a paragraph end, "two", a paragraph end and "t".
    // SelectedText shows each paragraph end as one CR.
    EXPECT_EQ(Edit->SelectedText(), "e\rtwo\rt");
    // Past the end means the end; lengths stop at the end too.
    Edit->SetSelStart(1000);
    EXPECT_EQ(Edit->SelStart(), 13);
    EXPECT_EQ(Edit->SelLength(), 0);
    Edit->SetSelStart(10);
    Edit->SetSelLength(50);
    // From position 10, only 13 - 10 = 3 positions are left, so a length of 50 is cut down to 3.
    EXPECT_EQ(Edit->SelLength(), 3);
    EXPECT_EQ(Edit->SelectedText(), "ree");
    // The read text has one more character per paragraph end before a position.
    EXPECT_EQ(Edit->ReadText().mid(10 + 2, 3), "ree");
    // Going to the end: the selection start set to the text length.
    Edit->SetSelStart(Edit->TextLength());
    Edit->SetSelLength(0);
    EXPECT_EQ(Edit->SelStart(), 13);
    // A negative start is clamped to 0, just as a start past the end is clamped to the end.
    Edit->SetSelStart(-5);
    EXPECT_EQ(Edit->SelStart(), 0);
}

TEST_F(EditorTest, ReplaceSelectionIsOneUndoableStepInTheCurrentFormat) {
    Edit->ApplyDocumentFormat(MainFont(14, 0x00112233), 10, 75, 110);
    Edit->SetText("Hello world");
    ASSERT_FALSE(Edit->CanUndo());
    Edit->SetSelStart(6);
    Edit->SetSelLength(5);
    // The replacement holds a CR LF, so the single paragraph "Hello world" becomes two paragraphs.
    Edit->ReplaceSelection("there\r\nfriend");
    EXPECT_EQ(Edit->ReadText(), "Hello there\r\nfriend");
    // The caret ends just after the inserted text: 6 + 5 for "there" + 1 for the CR LF (one
    // position) + 6 for "friend" = 18. Nothing stays selected.
    EXPECT_EQ(Edit->SelStart(), 6 + 5 + 1 + 6);
    EXPECT_EQ(Edit->SelLength(), 0);

    // The inserted text and its new paragraph carry the document format.
    const QTextBlock second = Edit->document()->lastBlock();
    // FixedHeight means the new paragraph's line pitch comes from the document format, not from
    // its font. The second paragraph carries it even though it was created by the insertion.
    EXPECT_EQ(second.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_EQ(second.blockFormat().lineHeight(), Edit->DocumentBlockFormat().lineHeight());
    const QTextCharFormat inserted = second.begin().fragment().charFormat();
    EXPECT_EQ(inserted.font().family(), "DejaVu Sans");
    EXPECT_EQ(inserted.font().pointSize(), 14);
    // The colour 0x00112233 given to ApplyDocumentFormat comes back with its bytes reversed, as
    // red 0x33, green 0x22 and blue 0x11.
    EXPECT_EQ(inserted.foreground().color(), QColor(0x33, 0x22, 0x11));

    ASSERT_TRUE(Edit->CanUndo());
    // A single Undo removes the whole replacement, including the paragraph it split off.
    Edit->Undo();
    EXPECT_EQ(Edit->ReadText(), "Hello world");
    EXPECT_TRUE(Edit->CanRedo());
    Edit->Redo();
    EXPECT_EQ(Edit->ReadText(), "Hello there\r\nfriend");

    // Insertion at the caret when nothing is selected.
    Edit->SetSelStart(5);
    // With an empty selection the text goes in at the caret, and the caret moves past it: 5 + 1 =
    // 6.
    Edit->ReplaceSelection(",");
    EXPECT_EQ(Edit->ReadText(), "Hello, there\r\nfriend");
    EXPECT_EQ(Edit->SelStart(), 6);

    // Right after typing, undo takes back the insertion alone.
    Edit->SetSelStart(Edit->TextLength());
    QTest::keyClicks(Edit, "ly");
    Edit->ReplaceSelection("!");
    // "ly" was typed and then "!" was inserted. One Undo takes back only the "!", so typing and
    // ReplaceSelection are never merged into one undo step.
    Edit->Undo();
    EXPECT_EQ(Edit->ReadText(), "Hello, there\r\nfriendly");
}

TEST_F(EditorTest, WordAtCaret) {
    struct Case {
        QString text;
        int caret;
        QString word;
    };
    const Case cases[] = {
        {"Dea", 3, "Dea"},
        {"Dear Sir", 2, "Dear"},
        {"Dear Sir", 0, "Dear"},
        {"Dear Sir", 4, "Dear"}, // on the space: the word to the left
        {"Dear Sir", 5, "Sir"},
        {"Dear Sir", 8, "Sir"},
        {"Dea   ", 6, "Dea"},
        {"one\ntwo", 3, "one"}, // at a paragraph end
        {"one\ntwo", 4, "two"},
        {"one\n\nthree", 4, "one"}, // in an empty paragraph
        {"", 0, ""},
    };
    // A caret on a space or at a paragraph end takes the word to its left. An empty paragraph
    // gives the word before it, and an empty text gives an empty word.
    for (const Case& c : cases) {
        Edit->SetText(c.text);
        Edit->SetSelStart(c.caret);
        EXPECT_EQ(Edit->WordAtCaret(), c.word) << c.text.toStdString() << " @" << c.caret;
    }
}

TEST_F(EditorTest, KeyDownStageSeesVirtualKeysAndCanSwallow) {
    QList<QPair<int, Qt::KeyboardModifiers>> seen;
    QString characters;
    // The key comes by reference, and setting it to 0 swallows the key before it can type or act.
    Edit->OnKeyDown = [&](int& key, Qt::KeyboardModifiers modifiers) {
        // Shift and Control send key-downs of their own, and they are left out so that `seen`
        // holds only the keys the test clicks.
        if (key != VK_SHIFT && key != VK_CONTROL) // modifier keys have key-downs too
            seen.append({key, modifiers});
        if (key == 'X' || (key == VK_RETURN && (modifiers & Qt::ShiftModifier)))
            key = 0;
    };
    // The character stage gets one char32_t per character. The cast to char16_t is enough here
    // because every character typed in this test is ASCII.
    Edit->OnKeyPress = [&](char32_t& c) { characters += QChar(char16_t(c)); };

    QTest::keyClicks(Edit, "axb");
    EXPECT_EQ(Edit->ReadText(), "ab");
    // The swallowed key's character still passed the character stage.
    EXPECT_EQ(characters, "axb");

    seen.clear();
    characters.clear();
    // Each of the three presses gives exactly one key-down, with its modifiers. A letter arrives
    // as its upper-case ASCII code ('S') even with Control held.
    QTest::keyClick(Edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(Edit, Qt::Key_F5);
    QTest::keyClick(Edit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], qMakePair(VK_RETURN, Qt::KeyboardModifiers(Qt::ShiftModifier)));
    EXPECT_EQ(seen[1], qMakePair(0x74, Qt::KeyboardModifiers(Qt::NoModifier)));
    EXPECT_EQ(seen[2], qMakePair(int('S'), Qt::KeyboardModifiers(Qt::ControlModifier)));
    EXPECT_EQ(Edit->ReadText(), "ab"); // Shift+Enter swallowed: no paragraph
    EXPECT_EQ(Edit->document()->blockCount(), 1);
}

// Keys whose Qt code has no virtual key but which carry text reach the key-down stage as VK_PACKET
// and then type their text. Keys that carry no text get no key-down call at all.
TEST_F(EditorTest, KeysBeyondTheKeyTableThatTypeTextAreCharacterKeys) {
    struct Case {
        int qtKey;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int keyDown; // -1: no key-down stage
        QString typed;
    };
    const Case cases[] = {
        {Qt::Key_Udiaeresis, QStringLiteral("ü"), Qt::NoModifier, VK_PACKET, QStringLiteral("ü")},
        {Qt::Key_Udiaeresis, QStringLiteral("Ü"), Qt::ShiftModifier, VK_PACKET,
         QStringLiteral("Ü")},
        {Qt::Key_ssharp, QStringLiteral("ß"), Qt::NoModifier, VK_PACKET, QStringLiteral("ß")},
        {Qt::Key_section, QStringLiteral("§"), Qt::ShiftModifier, VK_PACKET, QStringLiteral("§")},
        // A Cyrillic letter where the platform gives no key code.
        {0x0416, QStringLiteral("ж"), Qt::NoModifier, VK_PACKET, QStringLiteral("ж")},
        // Keys that type nothing keep having no key-down stage.
        {Qt::Key_Dead_Diaeresis, QString(), Qt::NoModifier, -1, QString()},
        {Qt::Key_VolumeUp, QString(), Qt::NoModifier, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<int> keyDowns;
        QString characters;
        Edit->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
            // Shift comes as a key-down of its own for the shifted cases and is left out, so each
            // case expects at most one key-down.
            if (key != VK_SHIFT)
                keyDowns.append(key);
        };
        Edit->OnKeyPress = [&](char32_t& ch) { characters += QString::fromUcs4(&ch, 1); };
        Edit->SetText("");
        // The text is passed explicitly, so the event carries exactly the character under test,
        // whatever the key code is.
        QTest::sendKeyEvent(QTest::Press, Edit, Qt::Key(c.qtKey), c.text, c.modifiers);
        EXPECT_EQ(keyDowns, c.keyDown < 0 ? QList<int>() : QList<int>{c.keyDown});
        EXPECT_EQ(characters, c.typed);
        EXPECT_EQ(Edit->ReadText(), c.typed);
    }
    // The loop's collectors are gone: nothing may call into them any more.
    Edit->OnKeyPress = nullptr;

    // Swallowed at the key-down stage, such a key types nothing, like any other.
    Edit->OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        // This lambda captures nothing, so it stays valid after the loop's locals are gone.
        if (key == VK_PACKET)
            key = 0;
    };
    Edit->SetText("");
    QTest::sendKeyEvent(QTest::Press, Edit, Qt::Key_Udiaeresis, QStringLiteral("ü"),
                        Qt::NoModifier);
    EXPECT_EQ(Edit->ReadText(), "");
}

TEST_F(EditorTest, CharacterStageSwallowsOrChangesCharacters) {
    // Setting the character to 0 drops it, and any other value replaces it. Turning '#' into CR
    // makes a paragraph end, just as Enter does.
    Edit->OnKeyPress = [](char32_t& c) {
        if (c == U'q')
            c = 0;
        else if (c == U'a')
            c = U'b';
        else if (c == U'#')
            c = U'\r';
    };
    QTest::keyClicks(Edit, "qaz#y");
    // Traced through the lambda: q is dropped, a becomes b, z stays, # becomes a paragraph end and
    // y stays, which reads back as "bz\r\ny".
    EXPECT_EQ(Edit->ReadText(), "bz\r\ny");
    // Enter passes as CR and makes a paragraph.
    QTest::keyClick(Edit, Qt::Key_Return);
    // The blocks are "bz", "y" and the new empty one made by Enter.
    EXPECT_EQ(Edit->document()->blockCount(), 3);

    // Characters beyond ASCII come with Key_unknown.
    QString seen;
    // A character outside the basic plane reaches the stage as one char32_t, not as two surrogate
    // halves. So `seen` gets the emoji whole, and the replacement of é by É works on a single
    // value.
    Edit->OnKeyPress = [&](char32_t& c) {
        seen += QString::fromUcs4(&c, 1);
        if (c == U'\u00E9')
            c = U'\u00C9';
    };
    Edit->SetText("");
    QTest::sendKeyEvent(QTest::Press, Edit, Qt::Key_unknown, QString::fromUtf16(u"\u00E9"),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Press, Edit, Qt::Key_unknown, QString::fromUtf16(u"\U0001F600"),
                        Qt::NoModifier);
    EXPECT_EQ(seen, QString::fromUtf16(u"\u00E9\U0001F600"));
    EXPECT_EQ(Edit->ReadText(), QString::fromUtf16(u"\u00C9\U0001F600"));
}

TEST_F(EditorTest, AltKeysAndDeleteTypeNoCharacter) {
    int keyDowns = 0;
    QString characters;
    // Alt gives a key-down of its own (VK_MENU), which is not counted. The two counted key-downs
    // are D with Alt and Delete, and neither types a character.
    Edit->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { keyDowns += key != VK_MENU; };
    Edit->OnKeyPress = [&](char32_t& c) { characters += QChar(char16_t(c)); };
    Edit->SetText("xy");
    QTest::keyClick(Edit, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Edit->ReadText(), "xy");
    Edit->SetSelStart(0);
    // With the caret at 0, Delete removes the "x" after it, leaving "y".
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_EQ(Edit->ReadText(), "y");
    EXPECT_EQ(keyDowns, 2);
    EXPECT_EQ(characters, "");
}

TEST_F(EditorTest, InputMethodCommitPassesTheCharacterStage) {
    QString seen;
    Edit->OnKeyPress = [&](char32_t& c) {
        seen += QString::fromUcs4(&c, 1);
        if (c == U'\u672C')
            c = 0;
    };
    QInputMethodEvent commit;
    // Each of the three committed characters passes OnKeyPress on its own. The middle one is set
    // to 0, so only the other two are entered.
    commit.setCommitString(QString::fromUtf16(u"\u65E5\u672C\u8A9E"));
    QApplication::sendEvent(Edit, &commit);
    EXPECT_EQ(seen, QString::fromUtf16(u"\u65E5\u672C\u8A9E"));
    EXPECT_EQ(Edit->ReadText(), QString::fromUtf16(u"\u65E5\u8A9E"));

    QInputMethodEvent plain;
    plain.setCommitString(QStringLiteral("ok"));
    // A commit of plain ASCII passes the same stage, unchanged, and goes in at the caret after the
    // earlier text.
    QApplication::sendEvent(Edit, &plain);
    EXPECT_EQ(Edit->ReadText(), QString::fromUtf16(u"\u65E5\u8A9Eok"));
}

TEST_F(EditorTest, InputMethodPreeditShowsWithoutEnteringTheText) {
    Edit->SetText("ab");
    Edit->SetSelStart(1);
    // A preedit string with no attributes is shown at the caret but not inserted into the
    // document.
    QInputMethodEvent preedit(QStringLiteral("xyz"), {});
    QApplication::sendEvent(Edit, &preedit);
    Settle();
    const QTextLayout* layout = Edit->document()->firstBlock().layout();
    EXPECT_EQ(layout->preeditAreaText(), "xyz");
    ASSERT_GT(layout->lineCount(), 0);
    // The first line is laid out with "ab" plus the three preedit characters, so 5, while the read
    // text stays "ab".
    EXPECT_EQ(layout->lineAt(0).textLength(), 5); // laid out with the preedit text
    EXPECT_EQ(Edit->ReadText(), "ab");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("X"));
    // Committing "X" replaces the preedit. The text gets only "X", and the preedit area is empty
    // again.
    QApplication::sendEvent(Edit, &commit);
    EXPECT_EQ(Edit->ReadText(), "aXb");
    EXPECT_EQ(Edit->document()->firstBlock().layout()->preeditAreaText(), "");
}

TEST_F(EditorTest, ChangeEventFollowsEveryChange) {
    int changes = 0;
    Edit->OnChange = [&] { ++changes; };
    // One change each for a key, ReplaceSelection, Undo and SetText. Moving the caret with
    // SetSelStart adds none.
    QTest::keyClick(Edit, Qt::Key_A);
    EXPECT_EQ(changes, 1);
    Edit->ReplaceSelection("bc");
    EXPECT_EQ(changes, 2);
    Edit->Undo();
    EXPECT_EQ(changes, 3);
    Edit->SetText("new text");
    EXPECT_EQ(changes, 4);
    Edit->SetSelStart(3);
    EXPECT_EQ(changes, 4); // moving the caret changes nothing
}

TEST_F(EditorTest, PasteReformattedTakesTheDocumentFormatAndLeavesPlainText) {
    Edit->ApplyDocumentFormat(MainFont(12, 0x000000FF), 0, 75, 110);
    Edit->SetText("start end");
    Edit->SetSelStart(6);

    // setMimeData hands ownership of this object to the clipboard. The HTML asks for a serif font,
    // 30 pt, green and bold, and none of that may reach the document.
    auto* data = new QMimeData;
    data->setHtml("<span style='font-family:Serif; font-size:30pt; color:#00ff00'><b>Bold</b>"
                  " text</span>");
    data->setText("Bold text\n");
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(Edit->CanPaste());

    // The pasted text takes the document format: the family and size from MainFont, no bold, and
    // the colour from 0x000000FF, which reads back as red. Its trailing LF becomes a paragraph end
    // before "end".
    Edit->PasteReformatted();
    EXPECT_EQ(Edit->ReadText(), "start Bold text\r\nend");
    const QTextCursor probe = [&] {
        QTextCursor c(Edit->document());
        c.setPosition(8); // inside "Bold"
        return c;
    }();
    const QTextCharFormat pasted = probe.charFormat();
    EXPECT_EQ(pasted.font().family(), "DejaVu Sans");
    EXPECT_EQ(pasted.font().pointSize(), 12);
    EXPECT_FALSE(pasted.font().bold());
    EXPECT_EQ(pasted.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(Edit->document()->lastBlock().blockFormat().lineHeightType(),
              QTextBlockFormat::FixedHeight);

    // After a reformatted paste the clipboard holds the plain text only: the HTML is gone, and the
    // text, LF included, is left as it was.
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(after->hasHtml());
    EXPECT_EQ(after->text(), "Bold text\n");

    // The control's own paste takes plain text only, too.
    auto* rich = new QMimeData;
    rich->setHtml("<b>X</b>");
    rich->setText("X");
    QGuiApplication::clipboard()->setMimeData(rich);
    Edit->SetSelStart(0);
    // The plain paste also ignores the HTML's bold, so "X" goes in at position 0 in the document
    // format.
    Edit->PasteClipboard();
    EXPECT_EQ(Edit->ReadText(), "Xstart Bold text\r\nend");
    QTextCursor first(Edit->document());
    first.setPosition(1);
    EXPECT_FALSE(first.charFormat().font().bold());

    // With an empty clipboard CanPaste is false, and PasteReformatted leaves the text as it was.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Edit->CanPaste());
    Edit->PasteReformatted();
    EXPECT_EQ(Edit->ReadText(), "Xstart Bold text\r\nend");
}

TEST_F(EditorTest, UndoAfterLoadingDoesNothing) {
    QTest::keyClicks(Edit, "typed");
    ASSERT_TRUE(Edit->CanUndo());
    // SetText clears the undo history, so an Undo afterwards changes nothing.
    Edit->SetText("loaded\nfile");
    EXPECT_FALSE(Edit->CanUndo());
    Edit->Undo();
    EXPECT_EQ(Edit->ReadText(), "loaded\r\nfile");

    QTest::keyClicks(Edit, "x");
    // ApplyDocumentFormat clears the history too. The typed "x" stays, and Undo cannot take it
    // back.
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    EXPECT_FALSE(Edit->CanUndo());
    Edit->Undo();
    EXPECT_EQ(Edit->ReadText(), "xloaded\r\nfile");
}

TEST_F(EditorTest, DocumentFormatGivesTheLinePitchIndentAndSpaceAfter) {
    // 12 pt, LineSpacing 110 -> lines 16 pt; SpaceAfter 75 -> 9 pt; indent 18 pt.
    Edit->ApplyDocumentFormat(MainFont(12), 18, 75, 110);
    QString longParagraph;
    for (int i = 0; i < 40; ++i)
        longParagraph += "word ";
    Edit->SetText(longParagraph + "\nsecond");
    Settle();

    // Points become pixels by dpi / 72 on each axis. At 96 dpi, the 16 pt line pitch is about 21.3
    // pixels.
    const qreal dpiY = Edit->viewport()->logicalDpiY();
    const qreal dpiX = Edit->viewport()->logicalDpiX();
    QAbstractTextDocumentLayout* layout = Edit->document()->documentLayout();
    const QTextBlock first = Edit->document()->firstBlock();
    const QTextBlock second = first.next();
    QTextLayout* lines = first.layout();
    ASSERT_GE(lines->lineCount(), 3);
    EXPECT_NEAR(lines->lineAt(1).y() - lines->lineAt(0).y(), 16 * dpiY / 72, 0.05);
    EXPECT_NEAR(lines->lineAt(0).x(), 18 * dpiX / 72, 0.05);
    EXPECT_NEAR(lines->lineAt(1).x(), 0, 0.05);
    // The next paragraph starts one space-after below the first one's last line.
    const qreal firstTop = layout->blockBoundingRect(first).top();
    const qreal secondTop = layout->blockBoundingRect(second).top();
    // The second paragraph's top is one line pitch per line of the first paragraph, plus the 9 pt
    // space after, below the first paragraph's top.
    EXPECT_NEAR(secondTop - firstTop, lines->lineCount() * 16 * dpiY / 72 + 9 * dpiY / 72, 0.1);

    // Loading keeps the format; so does typing a new paragraph.
    Edit->SetText("a\nb");
    // Paragraphs set by SetText carry the fixed line height, the indent and the font size of the
    // document format.
    for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
        EXPECT_NEAR(b.blockFormat().textIndent(), 18 * dpiX / 72, 0.01);
        EXPECT_EQ(b.begin().fragment().charFormat().font().pointSize(), 12);
    }
    Edit->SetSelStart(Edit->TextLength());
    // The paragraph made with Return, and the "c" typed into it, take the same format, space after
    // and font family included.
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClicks(Edit, "c");
    const QTextBlock typed = Edit->document()->lastBlock();
    EXPECT_EQ(typed.text(), "c");
    EXPECT_NEAR(typed.blockFormat().bottomMargin(), 9 * 96.0 / 72, 0.01);
    EXPECT_EQ(typed.begin().fragment().charFormat().font().family(), "DejaVu Sans");
}

TEST_F(EditorTest, EveryEnterMakesAParagraphWithTheDocumentsFormat) {
    // Blank lines typed with Enter after Enter, between and after text, with
    // and without a selection that the paragraph end replaces.
    Edit->ApplyDocumentFormat(MainFont(12, 0x00C0C0C0), 10, 75, 110);
    const QTextBlockFormat format = Edit->document()->firstBlock().blockFormat();
    // The typing runs: "a", three Returns, "b", two Returns, then "cxy". The two letters "xy" are
    // selected, and Key_Enter replaces them with a paragraph end before one more Return.
    QTest::keyClicks(Edit, "a");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClicks(Edit, "b");
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClicks(Edit, "cxy");
    QTextCursor selection = Edit->textCursor();
    selection.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
    Edit->setTextCursor(selection);
    QTest::keyClick(Edit, Qt::Key_Enter);
    QTest::keyClick(Edit, Qt::Key_Return);
    // Both Key_Enter and Key_Return make paragraph ends, and the selected "xy" is gone. That
    // leaves 9 paragraphs, the last one empty.
    EXPECT_EQ(Edit->ReadText(), "a\r\n\r\n\r\nb\r\n\r\nc\r\n\r\n");
    for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next()) {
        SCOPED_TRACE(b.blockNumber());
        EXPECT_EQ(b.blockFormat().lineHeightType(), format.lineHeightType());
        EXPECT_EQ(b.blockFormat().lineHeight(), format.lineHeight());
        EXPECT_EQ(b.blockFormat().bottomMargin(), format.bottomMargin());
        EXPECT_EQ(b.blockFormat().textIndent(), format.textIndent());
    }
    // One undo step per paragraph end.
    Edit->undo();
    // The control's own undo takes back only the last Return, so each paragraph end is its own
    // undo step.
    EXPECT_EQ(Edit->ReadText(), "a\r\n\r\n\r\nb\r\n\r\nc\r\n");
}

TEST_F(EditorTest, FormatKeepsTheCaretAndTypingFormatFollowsMainFont) {
    Edit->SetText("abc def");
    Edit->SetSelStart(4);
    // Applying the format leaves the caret at position 4.
    Edit->ApplyDocumentFormat(MainFont(12, 0x00FF0000), 0, 75, 110);
    EXPECT_EQ(Edit->SelStart(), 4);

    QTextCharFormat odd;
    odd.setFontItalic(true);
    odd.setForeground(Qt::green);
    // This gives the typing format italic and green, which SetTypingColorAndStyle must then
    // replace.
    Edit->mergeCurrentCharFormat(odd);
    TFontValue font = MainFont(12, 0x00FF0000);
    font.Style = fsBold;
    // The typing format becomes the font's colour and style: bold from fsBold, not italic, and
    // blue from 0x00FF0000. The typed X at position 4 is probed at 5, inside it.
    Edit->SetTypingColorAndStyle(font);
    QTest::keyClicks(Edit, "X");
    QTextCursor probe(Edit->document());
    probe.setPosition(5);
    EXPECT_TRUE(probe.charFormat().font().bold());
    EXPECT_FALSE(probe.charFormat().font().italic());
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::blue));
}

TEST_F(EditorTest, TheSameFormatAgainSkipsATextJustSetButEvensOutAnEditedOne) {
    const TFontValue font = MainFont(12, 0x00FF0000);
    Edit->ApplyDocumentFormat(font, 0, 75, 110);
    Edit->SetText("abc def\nghi");
    int changes = 0;
    Edit->OnChange = [&] { ++changes; };
    // The text was set in exactly this format, so applying it again changes nothing and reports no
    // change.
    Edit->ApplyDocumentFormat(font, 0, 75, 110);
    EXPECT_EQ(changes, 0); // the text was set in these formats

    QTextCursor bold(Edit->document());
    bold.setPosition(1);
    bold.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    // After a bold run has been added by hand, the same format makes the text uniform again:
    // position 2, inside the run, is no longer bold and takes the format's colour.
    Edit->ApplyDocumentFormat(font, 0, 75, 110);
    QTextCursor probe(Edit->document());
    probe.setPosition(2);
    EXPECT_FALSE(probe.charFormat().font().bold());
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::blue));
}

TEST_F(EditorTest, SetSelStartKeepsTheViewSetSelLengthShowsTheCaret) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QString("Paragraph %1\n").arg(i);
    Edit->SetText(text);
    Settle();
    QScrollBar* bar = Edit->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    // TextLength counts each CR LF as two, so it lies past the last position. This checks the
    // clamp to characterCount() - 1 and that SetSelStart does not scroll.
    Edit->SetSelStart(Edit->TextLength());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(Edit->SelStart(), Edit->document()->characterCount() - 1);
    // SetSelLength is what brings the caret into view, and it scrolls down here.
    Edit->SetSelLength(0);
    EXPECT_GT(bar->value(), 0);
    const QRect caret = Edit->cursorRect();
    EXPECT_TRUE(Edit->viewport()->rect().contains(caret.center()));

    // Back to the top by selecting from 0.
    Edit->SetSelStart(0);
    // Moving back to 0 keeps the view where it is until SetSelLength shows the caret at the top.
    EXPECT_GT(bar->value(), 0);
    Edit->SetSelLength(0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(EditorTest, WheelScrollsWholeLinesAndNeverMovesTheCaret) {
    // With a space after of 0, every line is exactly one pitch apart, so a scroll distance is a
    // whole number of pitches.
    Edit->ApplyDocumentFormat(MainFont(), 0, 0, 110); // no space after: lines evenly spaced
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QString("Line %1\n").arg(i);
    Edit->SetText(text);
    Settle();
    Edit->SetSelStart(5);
    QScrollBar* bar = Edit->verticalScrollBar();
    int linesPerStep = 0;
    // The desktop's lines-per-notch setting is read through this hook, so each step below can set
    // it.
    Edit->ReadWheelScrollLines = [&] { return linesPerStep; };
    // 16 pt in pixels, the pitch of a 12 pt font at a line spacing of 110, as in the format test.
    const qreal pitch = 16 * Edit->logicalDpiY() / 72.0;

    // A delta of -120 is one notch down. It is sent to the viewport, as a real wheel would.
    auto wheel = [&](int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, Edit->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Edit->viewport(), &event);
    };

    linesPerStep = 0;
    // A setting of 0 and the desktop's page-per-notch value of -1 both scroll nothing.
    wheel(-120);
    EXPECT_EQ(bar->value(), 0);
    linesPerStep = -1; // the desktop's "one screen per step"
    wheel(-120);
    EXPECT_EQ(bar->value(), 0);

    linesPerStep = 3;
    wheel(-120);
    EXPECT_NEAR(bar->value(), 3 * pitch, 1.0);
    // Half a notch is kept. The next half completes the notch and scrolls 3 more lines, to 6
    // pitches.
    wheel(-60); // half a step: nothing yet
    EXPECT_NEAR(bar->value(), 3 * pitch, 1.0);
    wheel(-60);
    EXPECT_NEAR(bar->value(), 6 * pitch, 1.0);
    wheel(120);
    EXPECT_NEAR(bar->value(), 3 * pitch, 1.0);
    EXPECT_EQ(Edit->SelStart(), 5);

    // Ctrl+wheel does not zoom.
    const int pointSize = Edit->document()->firstBlock().charFormat().font().pointSize();
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, Edit->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Edit->viewport(), &event);
    }
    EXPECT_EQ(Edit->document()->firstBlock().charFormat().font().pointSize(), pointSize);

    // The Ctrl+wheel notch up scrolled 3 lines from 3 pitches back to 0, just like a plain wheel,
    // with no zoom.
    EXPECT_EQ(bar->value(), 0);

    // The window passes its wheel events to the editor itself.
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, Edit->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the editor itself rather than to its viewport, the notch still scrolls 3 lines.
        QApplication::sendEvent(Edit, &event);
    }
    EXPECT_NEAR(bar->value(), 3 * pitch, 1.0);

    // ScrollLines(-2) goes from 3 pitches to 1. Then -5 stops at the top, and the caret never
    // moves from position 5.
    Edit->ScrollLines(-2);
    EXPECT_NEAR(bar->value(), 1 * pitch, 1.0);
    Edit->ScrollLines(-5);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(Edit->SelStart(), 5);
}

TEST_F(EditorTest, ColoursFollowTheParentAndSelectionShowsWithoutFocus) {
    // The editor's Base colour follows the parent's Window colour in both colour groups. The
    // active Highlight is copied to the inactive group, so a selection shows without focus.
    QPalette windowColours = Window->palette();
    windowColours.setColor(QPalette::Window, QColor(10, 20, 30));
    windowColours.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 100, 0));
    Window->setPalette(windowColours);
    const QPalette p = Edit->palette();
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), QColor(200, 100, 0));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), QColor(200, 100, 0));
}

TEST_F(EditorTest, ConfiguredAsAPlainColumn) {
    // The view has no scroll bars and no frame, and it wraps at its width. acceptRichText is off,
    // which fits the plain pastes tested above.
    EXPECT_EQ(Edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Edit->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Edit->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_FALSE(Edit->acceptRichText());
    // Tab is typed into the text.
    Edit->SetText("");
    // Tab is typed into the text rather than moving focus, so the editor keeps focus.
    QTest::keyClick(Edit, Qt::Key_Tab);
    EXPECT_EQ(Edit->ReadText(), "\t");
    EXPECT_TRUE(Edit->hasFocus());
}

TEST_F(EditorTest, LockDrawingNests) {
    // Locks are counted: updates stay off until every lock has been matched by an unlock.
    Edit->LockDrawing();
    Edit->LockDrawing();
    EXPECT_FALSE(Edit->updatesEnabled());
    Edit->UnlockDrawing();
    EXPECT_FALSE(Edit->updatesEnabled());
    Edit->UnlockDrawing();
    EXPECT_TRUE(Edit->updatesEnabled());
    // An unlock with no lock left keeps updates on.
    Edit->UnlockDrawing(); // an extra unlock is harmless
    EXPECT_TRUE(Edit->updatesEnabled());
}

namespace {

// Paragraphs of varied lengths, some wrapping over several lines.
QString VariedParagraphs(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        // Paragraph i has (i * 7) % 40 words, a pattern that repeats every 40 paragraphs.
        // Paragraph 0 is empty and paragraph 5 has 35 words, enough to wrap at this width.
        const int words = (i * 7) % 40;
        for (int w = 0; w < words; ++w)
            text += QString("w%1 ").arg(w);
        // Each paragraph ends with LF, so `count` calls give count + 1 blocks, the last one empty.
        text += "\n";
    }
    return text;
}

QList<qreal> ParagraphTops(TSuperRichEdit* edit) {
    QList<qreal> tops;
    QAbstractTextDocumentLayout* layout = edit->document()->documentLayout();
    // Asking for each block's rect lays every block out, so this measures the whole document.
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        tops.append(layout->blockBoundingRect(b).top());
    return tops;
}

} // namespace

TEST_F(EditorTest, EditsKeepTheLayoutOfAFreshCopy) {
    // A second editor of the same width lays the same text out from scratch.
    TSuperRichEdit fresh(Window.get());
    // The copy has the same geometry and format, so its tops are what a complete layout from
    // scratch gives.
    fresh.setGeometry(Edit->geometry());
    fresh.show();
    fresh.ApplyDocumentFormat(MainFont(), 10, 75, 110);
    Edit->ApplyDocumentFormat(MainFont(), 10, 75, 110);
    QAbstractTextDocumentLayout* layout = Edit->document()->documentLayout();

    // Compares the paragraphs up to `last` (all when -1): laying them out is
    // part of what is checked, as a paint would do it.
    auto check = [&](const std::string& step, int last) {
        fresh.SetText(Edit->ReadText());
        const QList<qreal> expected = ParagraphTops(&fresh);
        QList<qreal> actual;
        for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next()) {
            // Stopping at `last` leaves the later paragraphs unlaid out, as they are in a view
            // that shows only the start.
            if (last >= 0 && b.blockNumber() > last)
                break;
            actual.append(layout->blockBoundingRect(b).top());
        }
        for (int i = 0; i < actual.size(); ++i)
            ASSERT_NEAR(actual[i], expected[i], 0.01) << step << ", paragraph " << i;
        // Only a full comparison checks the block count and the total height. A partial one would
        // compare lengths that differ on purpose.
        if (last < 0) {
            ASSERT_EQ(actual.size(), expected.size()) << step;
            EXPECT_NEAR(layout->documentSize().height(),
                        fresh.document()->documentLayout()->documentSize().height(), 0.01)
                << step;
        }
    };

    // Once with the whole text laid out, once with only its start laid out,
    // edits near the end of what is laid out.
    for (const bool whole : {true, false}) {
        const std::string mode = whole ? "whole: " : "start only: ";
        Edit->SetText(VariedParagraphs(500));
        auto blockStart = [&](int n) { return Edit->document()->findBlockByNumber(n).position(); };
        // Asking for block n's rect lays the document out up to n. In whole mode, the much later
        // block 499 is asked for, so almost all of it is laid out.
        auto layOutTo = [&](int n) {
            layout->blockBoundingRect(Edit->document()->findBlockByNumber(whole ? 499 : n));
        };
        auto checkNear = [&](const char* step, int n) { check(mode + step, whole ? -1 : n); };

        layOutTo(60);
        // Each edit is made near block 60, the edge of what is laid out in start-only mode.
        Edit->SetSelStart(blockStart(58) + 3);
        QTest::keyClicks(Edit, "more words so that the paragraph wraps once more than before");
        checkNear("typing in the middle", 120);
        layOutTo(60);
        QTest::keyClick(Edit, Qt::Key_Return);
        checkNear("new paragraph", 120);
        layOutTo(60);
        Edit->SetSelStart(blockStart(60));
        // Backspace at the start of block 60 joins it to block 59.
        QTest::keyClick(Edit, Qt::Key_Backspace);
        checkNear("paragraphs joined", 120);
        layOutTo(60);
        Edit->SetSelStart(blockStart(40));
        // The selection runs from the start of block 40 to two positions into block 59. Replacing
        // it with three paragraphs removes many blocks at once.
        Edit->SetSelLength(blockStart(59) - blockStart(40) + 2);
        Edit->ReplaceSelection("one\ntwo\nthree");
        checkNear("selection over paragraphs replaced", 120);
        layOutTo(60);
        Edit->Undo();
        checkNear("undo", 120);
        layOutTo(60);
        Edit->SetSelStart(blockStart(30));
        Edit->ReplaceSelection(VariedParagraphs(300)); // more than are laid out at once
        checkNear("long insertion", 400);
    }
    // Once both modes are done, typing at the very end is compared over the whole document.
    Edit->SetSelStart(Edit->TextLength());
    QTest::keyClicks(Edit, "end");
    check("typing at the end", -1);
}

TEST_F(EditorTest, ClicksAndArrowKeysFindTheirPositions) {
    Edit->ApplyDocumentFormat(MainFont(), 18, 75, 110);
    QString longParagraph;
    for (int i = 0; i < 60; ++i)
        longParagraph += "word ";
    Edit->SetText("Hello world\nSecond line\n\n" + longParagraph + "\nlast");
    Settle();
    // 0 and 4 lie in "Hello world", 12 starts "Second line", and 24 is the empty third paragraph,
    // after 11 + 1 + 11 + 1 positions.
    for (const int position : {0, 4, 12, 19, 24}) {
        QTextCursor at(Edit->document());
        at.setPosition(position);
        const QRect r = Edit->cursorRect(at);
        // The click lands one pixel right of the caret's rect, at mid-height, so it resolves to
        // that very position.
        QTest::mouseClick(Edit->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.left() + 1, r.center().y()));
        EXPECT_EQ(Edit->SelStart(), position);
    }
    // Down from the first line of a wrapped paragraph stays in that paragraph.
    const QTextBlock wrapped = Edit->document()->findBlockByNumber(3);
    ASSERT_GT(wrapped.layout()->lineCount(), 1);
    Edit->SetSelStart(wrapped.position());
    QTest::keyClick(Edit, Qt::Key_Down);
    // The caret keeps its x: the indent of the first line.
    const QTextLine second = wrapped.layout()->lineAt(1);
    // Down keeps the caret's x, which is the first line's indent, so it lands past the second
    // line's start by about that indent.
    EXPECT_EQ(Edit->SelStart(),
              wrapped.position() + second.xToCursor(wrapped.layout()->lineAt(0).cursorToX(0)));
    EXPECT_GT(Edit->SelStart(), wrapped.position() + second.textStart());
    QTest::keyClick(Edit, Qt::Key_Up);
    // Two Ups go back to the first line of the wrapped paragraph and then into the empty paragraph
    // above it.
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Edit->textCursor().blockNumber(), 2);
    QTest::keyClick(Edit, Qt::Key_End, Qt::ControlModifier);
    // TextLength counts each of the 4 paragraph ends as two, and the last position counts them as
    // one, so the end lies 4 below TextLength.
    EXPECT_EQ(Edit->SelStart(), Edit->TextLength() - 4);
}

TEST_F(EditorTest, PaintsTextSelectionAndCaret) {
    QPalette colours = Window->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(0, 0, 255));
    colours.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    Window->setPalette(colours);
    Edit->ApplyDocumentFormat(MainFont(20, 0x000000FF), 0, 75, 110); // red text
    Edit->SetText("Some text\nmore text");
    Edit->SetSelStart(5);
    // The selection covers "text", the paragraph end and "more". That gives selected pixels and
    // unselected ones on both lines.
    Edit->SetSelLength(9);
    Settle();
    const QImage image = Edit->viewport()->grab().toImage();
    int red = 0, blue = 0, yellow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only exact colours are counted, so antialiased edges count for nothing. The
            // thresholds just ask that each colour shows somewhere.
            red += c == QColor(255, 0, 0);
            blue += c == QColor(0, 0, 255);
            yellow += c == QColor(255, 255, 0);
        }
    EXPECT_GT(red, 20);    // unselected text
    EXPECT_GT(blue, 200);  // selection background
    EXPECT_GT(yellow, 20); // selected text
}

TEST_F(EditorTest, GoingToTheEndOfALongDocumentShowsIt) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    Edit->SetText(VariedParagraphs(3000));
    Edit->SetSelStart(Edit->TextLength());
    Edit->SetSelLength(0);
    EXPECT_TRUE(Edit->viewport()->rect().contains(Edit->cursorRect().center()));
    QScrollBar* bar = Edit->verticalScrollBar();
    // The scroll range plus one viewport height must equal the document height, so the scroll
    // range reaches the end.
    EXPECT_NEAR(bar->maximum() + Edit->viewport()->height(),
                Edit->document()->documentLayout()->documentSize().height(), 1.0);
}

namespace {

// Paragraphs that have been laid out since the text was set.
int LaidOutParagraphs(const QTextDocument* doc) {
    int count = 0;
    // A block with no lines has not been laid out since the text was set.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        count += b.layout()->lineCount() > 0;
    return count;
}

// Runs what the event loop has queued, timers due at once included, a good
// many times over, then paints.
void RunEventsAndPaint(TSuperRichEdit* edit) {
    // Fifty rounds let timers that re-arm themselves at zero delay run a good many times.
    // repaint() then paints at once, without waiting for events.
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    edit->viewport()->repaint();
}

} // namespace

TEST_F(EditorTest, ALongDocumentLaysOutOnlyWhatComesIntoView) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    Edit->SetText(VariedParagraphs(20000));
    const QTextDocument* doc = Edit->document();
    QScrollBar* bar = Edit->verticalScrollBar();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key and modifiers are captured by value, so the closure stays valid inside the steps
        // array.
        return [this, k, modifiers] { QTest::keyClick(Edit, k, modifiers); };
    };
    // A view of 300 pixels shows at most about ten of these paragraphs; a page
    // key also lays out the paragraphs the caret passes.
    struct TStep {
        const char* Name;
        std::function<void()> Action;
        int MostLaidOut; // paragraphs newly laid out by the step
    } steps[] = {
        {"open", [] {}, 20},
        {"Ctrl+End", key(Qt::Key_End, Qt::ControlModifier), 20},
        {"Ctrl+Home", key(Qt::Key_Home, Qt::ControlModifier), 20},
        {"Page Down", key(Qt::Key_PageDown), 30},
        {"typing", [this] { QTest::keyClicks(Edit, "abc"); }, 0},
        {"Enter", key(Qt::Key_Return), 2},
        {"Backspace joining paragraphs", key(Qt::Key_Backspace), 1},
        {"Ctrl+End again", key(Qt::Key_End, Qt::ControlModifier), 20},
        {"Page Up", key(Qt::Key_PageUp), 30},
    };
    int laidOut = 0;
    for (const TStep& step : steps) {
        // Each step may lay out at most MostLaidOut new paragraphs. The running total is kept, so
        // work done earlier is not counted again.
        step.Action();
        RunEventsAndPaint(Edit);
        const int now = LaidOutParagraphs(doc);
        EXPECT_LE(now - laidOut, step.MostLaidOut) << step.Name;
        laidOut = now;
        // The caret shows, and the scroll range is the document's height.
        EXPECT_TRUE(Edit->viewport()->rect().contains(Edit->cursorRect().center())) << step.Name;
        EXPECT_NEAR(bar->maximum() + Edit->viewport()->height(),
                    doc->documentLayout()->documentSize().height(), 1.0)
            << step.Name;
    }
    // After every step, fewer than 150 of the 20000 paragraphs have been laid out.
    EXPECT_LT(laidOut, 150);
}

TEST_F(EditorTest, ScrollingUpThroughNewTextKeepsWhatShowedInPlace) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    Edit->SetText(VariedParagraphs(3000));
    QTest::keyClick(Edit, Qt::Key_End, Qt::ControlModifier);
    RunEventsAndPaint(Edit);
    QScrollBar* bar = Edit->verticalScrollBar();
    const QAbstractTextDocumentLayout* layout = Edit->document()->documentLayout();
    const double openedHeight = layout->documentSize().height();

    // Each step scrolls up by a known distance into text never shown before:
    // the line that showed 50 pixels from the top moves down by exactly that
    // much, however the heights of the paragraphs above it were guessed. (The
    // page keys first, while the caret shows: a caret out of view would be
    // scrolled to.)
    struct TStep {
        const char* Name;
        std::function<void()> Action;
        std::function<int()> Distance;
    } steps[] = {
        {"Page Up", [this] { QTest::keyClick(Edit, Qt::Key_PageUp); },
         [bar] { return bar->pageStep(); }},
        {"Page Up again", [this] { QTest::keyClick(Edit, Qt::Key_PageUp); },
         [bar] { return bar->pageStep(); }},
        {"scroll value", [bar] { bar->setValue(bar->value() - 100); }, [] { return 100; }},
        {"half a page", [bar] { bar->setValue(bar->value() - bar->pageStep() / 2); },
         [bar] { return bar->pageStep() / 2; }},
    };
    for (const TStep& step : steps) {
        // The cursor at (5, 50) marks the line shown 50 pixels down. Its rect is measured again
        // after the step, in the new scroll position.
        const QTextCursor line = Edit->cursorForPosition(QPoint(5, 50));
        const int before = Edit->cursorRect(line).top();
        const int distance = step.Distance();
        step.Action();
        RunEventsAndPaint(Edit);
        EXPECT_NEAR(Edit->cursorRect(line).top(), before + distance, 1.0) << step.Name;
        EXPECT_NEAR(bar->maximum() + Edit->viewport()->height(), layout->documentSize().height(),
                    1.0)
            << step.Name;
    }
    // Estimates were replaced on the way: the steps did move what was above.
    EXPECT_NE(layout->documentSize().height(), openedHeight);
}

TEST_F(EditorTest, ResizingKeepsTheLineAtTheTopOfTheView) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    Edit->SetText(VariedParagraphs(3000));
    QScrollBar* bar = Edit->verticalScrollBar();
    const QAbstractTextDocumentLayout* layout = Edit->document()->documentLayout();
    RunEventsAndPaint(Edit);
    bar->setValue(bar->maximum() / 2);
    RunEventsAndPaint(Edit);
    // The view begins a few pixels into a line.
    QTextCursor top = Edit->cursorForPosition(QPoint(2, 40));
    top.movePosition(QTextCursor::StartOfLine);
    bar->setValue(bar->value() + Edit->cursorRect(top).top() + 3);
    RunEventsAndPaint(Edit);
    ASSERT_EQ(Edit->cursorRect(top).top(), -3);

    // A new width wraps every paragraph again; the text at the top of the view
    // stays there, its line beginning as far above the view's top as before.
    struct TStep {
        const char* Name;
        int Width;
        int Height;
    } steps[] = {
        {"narrower", 260, 300},
        {"wider", 520, 300},
        {"taller", 520, 420},
        {"back", 400, 300},
    };
    for (const TStep& step : steps) {
        // Each resize rewraps the text, yet the top line must keep its -3 offset, within a pixel.
        Edit->resize(step.Width, step.Height);
        RunEventsAndPaint(Edit);
        EXPECT_NEAR(Edit->cursorRect(top).top(), -3, 1.0) << step.Name;
        EXPECT_NEAR(bar->maximum() + Edit->viewport()->height(), layout->documentSize().height(),
                    1.0)
            << step.Name;
    }

    // At the very top the view stays there.
    bar->setValue(0);
    RunEventsAndPaint(Edit);
    // At scroll value 0 a resize keeps the view at the top, and no line is pinned.
    Edit->resize(300, 300);
    RunEventsAndPaint(Edit);
    EXPECT_EQ(bar->value(), 0);
}

namespace {

// What the window shows: the pixels in its backing store, as last painted.
QImage Shown(QWidget* window) {
    // The window's pixels as the screen shows them, so only what was really painted is compared.
    return window->screen()->grabWindow(window->winId()).toImage();
}

} // namespace

TEST_F(EditorTest, EditsInALongParagraphRepaintWhatChanged) {
    Edit->ApplyDocumentFormat(MainFont(), 40, 75, 110);
    QString paragraph;
    for (int i = 0; i < 400; ++i)
        paragraph += QString("word%1 ").arg(i * 37 % 1000);
    Edit->SetText(paragraph + "\nsecond paragraph");
    RunEventsAndPaint(Edit);
    const QTextBlock block = Edit->document()->firstBlock();
    // Long enough to be laid out in pieces: its lines are the column layout's.
    const auto* layout = qobject_cast<TColumnLayout*>(Edit->document()->documentLayout());
    ASSERT_TRUE(layout->InPieces(block));
    // Line(...).Start is an offset inside the block; adding the block's position gives a document
    // position.
    auto lineStart = [&](int line) { return block.position() + layout->Line(block, line).Start; };
    auto caretAt = [&](int position) {
        QTextCursor cursor = Edit->textCursor();
        cursor.setPosition(position);
        Edit->setTextCursor(cursor);
    };
    // Each edit is followed by the repaint it asked for, and then the window
    // must look as it does once painted anew from scratch.
    struct TStep {
        const char* Name;
        std::function<void()> Edit;
    } steps[] = {
        {"a letter in a line",
         [&] {
             caretAt(lineStart(3) + 2);
             QTest::keyClicks(Edit, "x");
         }},
        {"letters pushing a word to the next line",
         [&] {
             caretAt(lineStart(4) + 1);
             QTest::keyClicks(Edit, "longerwordhere");
         }},
        {"Backspace at a line start",
         [&] {
             caretAt(lineStart(6));
             QTest::keyClick(Edit, Qt::Key_Backspace);
         }},
        {"a selection over lines replaced",
         [&] {
             QTextCursor cursor = Edit->textCursor();
             cursor.setPosition(lineStart(2) + 3);
             cursor.setPosition(lineStart(5) + 1, QTextCursor::KeepAnchor);
             Edit->setTextCursor(cursor);
             QTest::keyClicks(Edit, "y");
         }},
        {"a space in the first line",
         [&] {
             caretAt(1);
             QTest::keyClick(Edit, Qt::Key_Space);
         }},
    };
    for (const TStep& step : steps) {
        step.Edit();
        // Only the repaints the edit asked for run here. `partial` then shows whatever those
        // repaints left on screen.
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents(); // only what the widget asked to repaint
        const QImage partial = Shown(Window.get());
        Edit->viewport()->repaint();
        // A full repaint must not change a pixel, so the partial repaint covered everything the
        // edit changed.
        EXPECT_TRUE(partial == Shown(Window.get())) << step.Name;
    }
}

TEST(ColumnLayout, ChangedLinesLeaveOutLinesThatKeptTheirText) {
    using TSpans = std::vector<TColumnLayout::TLineSpan>;
    // Each span's first field is the previous span's first field plus its second, so the first two
    // read as start and length.
    const TSpans lines = {{0, 10, 0}, {10, 10, 20}, {20, 10, 40}, {30, 5, 60}};
    struct TCase {
        const char* Name;
        TSpans After;
        int At, Removed, Added;
        std::pair<int, int> Changed;
    } cases[] = {
        {"a letter inside a line",
         {{0, 10, 0}, {10, 11, 20}, {21, 10, 40}, {31, 5, 60}},
         15,
         0,
         1,
         {1, 1}},
        {"a word moving to the next line",
         {{0, 10, 0}, {10, 7, 20}, {17, 14, 40}, {31, 5, 60}},
         12,
         0,
         1,
         {1, 2}},
        {"a letter removed at a line end",
         {{0, 9, 0}, {9, 10, 20}, {19, 10, 40}, {29, 5, 60}},
         9,
         1,
         0,
         {0, 1}},
        {"a word coming up from the next line",
         {{0, 10, 0}, {10, 14, 20}, {24, 5, 40}, {29, 5, 60}},
         12,
         1,
         0,
         {1, 2}},
        {"replaced over two lines",
         {{0, 10, 0}, {10, 10, 20}, {20, 8, 40}, {28, 5, 60}},
         15,
         8,
         6,
         {1, 2}},
        {"a line more",
         {{0, 10, 0}, {10, 10, 20}, {20, 10, 40}, {30, 10, 60}, {40, 1, 80}},
         34,
         0,
         6,
         {0, 5}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TColumnLayout::ChangedLines(lines, c.After, c.At, c.Removed, c.Added), c.Changed)
            << c.Name;
}

TEST_F(EditorTest, OnlyTheCaretsParagraphKeepsItsGlyphsBetweenPaints) {
    Edit->ApplyDocumentFormat(MainFont(), 0, 75, 110);
    Edit->SetText("first paragraph\nsecond paragraph\nthird paragraph");
    const QTextDocument* doc = Edit->document();
    struct TStep {
        int Paragraph; // where the caret goes
        bool ByTyping;
    } steps[] = {{1, false}, {2, false}, {0, true}, {1, true}};
    for (const TStep& step : steps) {
        QTextCursor cursor(Edit->document()->findBlockByNumber(step.Paragraph));
        // The caret goes to the start of the paragraph, and typing adds an "x" there. After
        // painting, only that paragraph may keep its layout cache on.
        Edit->setTextCursor(cursor);
        if (step.ByTyping)
            QTest::keyClicks(Edit, "x");
        RunEventsAndPaint(Edit);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            EXPECT_EQ(b.layout()->cacheEnabled(), b.blockNumber() == step.Paragraph)
                << "caret in " << step.Paragraph << ", paragraph " << b.blockNumber();
    }
}
