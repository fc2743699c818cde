// Focus mode: which part of a paragraph stays lit for a caret place (the
// rule, by a table), and the editor that dims the rest: it follows the caret,
// draws the dimmed text in the dim colour, paints again only the lines whose
// dimming changed, and leaves the document as it was.
#include "editor/FocusMode.h"
#include "editor/SuperRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(FocusLitRange, ForATableOfCaretPlaces) {
    const struct {
        const char* text;
        int caret;
        TFocusUnit unit;
        const char* lit; // the lit part of the text
        int lineStart = 0;
        int lineLength = 0;
    } cases[] = {
        {"One two. Three four!", 10, fuParagraph, "One two. Three four!"},
        {"", 0, fuParagraph, ""},
        {"", 0, fuSentence, ""},
        // Each sentence takes the white space after it.
        {"One two. Three four! Five?", 0, fuSentence, "One two. "},
        {"One two. Three four! Five?", 7, fuSentence, "One two. "},
        {"One two. Three four! Five?", 8, fuSentence, "One two. "},
        {"One two. Three four! Five?", 9, fuSentence, "Three four! "},
        {"One two. Three four! Five?", 26, fuSentence, "Five?"},
        {"Done.  Next", 6, fuSentence, "Done.  "},
        {"Done.  Next", 7, fuSentence, "Next"},
        // After the last full stop and a space nothing new has begun yet.
        {"Done. ", 6, fuSentence, "Done. "},
        // Runs of terminators, the ellipsis, closing quotes and brackets.
        {"Wait... what?", 2, fuSentence, "Wait... "},
        {"Wait... what?", 13, fuSentence, "what?"},
        {"Wait\u2026 what?", 9, fuSentence, "what?"},
        {"Really?! Yes.", 1, fuSentence, "Really?! "},
        {"She said \"Stop!\" Then she left.", 3, fuSentence, "She said \"Stop!\" "},
        {"She said \"Stop!\" Then she left.", 31, fuSentence, "Then she left."},
        {"Er rief: \u201EHalt!\u201C Dann ging er.", 2, fuSentence, "Er rief: \u201EHalt!\u201C "},
        {"\u00BBJa.\u00AB Gut.", 1, fuSentence, "\u00BBJa.\u00AB "},
        {"(An aside.) And more.", 1, fuSentence, "(An aside.) "},
        // A full stop without white space after it ends nothing.
        {"Pi is 3.14 or so. Yes.", 8, fuSentence, "Pi is 3.14 or so. "},
        {"...and then", 5, fuSentence, "...and then"},
        {"no end here", 4, fuSentence, "no end here"},
        // No list of abbreviations: the simple rule ends a sentence after "e.g.".
        {"See e.g. this one.", 0, fuSentence, "See e.g. "},
        {"See e.g. this one.", 12, fuSentence, "this one."},
        // Carets out of range stand at the nearest end.
        {"One. Two.", -5, fuSentence, "One. "},
        {"One. Two.", 99, fuSentence, "Two."},
        // The line comes from the layout; it is kept within the paragraph.
        {"abc def ghi", 5, fuLine, "def ", 4, 4},
        {"abc def ghi", 9, fuLine, "ghi", 8, 100},
        {"abc def ghi", 0, fuLine, "", 20, 3},
        {"abc def ghi", 0, fuLine, "abc ", -2, 6},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString lit = QString::fromUtf8(c.lit);
        SCOPED_TRACE(QStringLiteral("%1 | caret %2 | unit %3")
                         .arg(text)
                         .arg(c.caret)
                         .arg(c.unit)
                         .toStdString());
        const TFocusRange range = FocusLitRange(text, c.caret, c.unit, c.lineStart, c.lineLength);
        EXPECT_EQ(text.mid(range.Start, range.Length), lit);
        EXPECT_EQ(range.Start, lit.isEmpty() ? range.Start : int(text.indexOf(lit)));
        EXPECT_LE(range.End(), text.size());
    }
}

TEST(FocusDimColor, BlendsTheTextTowardsTheBackground) {
    EXPECT_EQ(FocusDimColor(Qt::black, Qt::white, 35), QColor(89, 89, 89));
    EXPECT_EQ(FocusDimColor(Qt::white, Qt::black, 35), QColor(166, 166, 166));
    EXPECT_EQ(FocusDimColor(QColor(0, 160, 208), QColor(0, 0, 0), 50), QColor(0, 80, 104));
    EXPECT_EQ(FocusDimColor(Qt::black, Qt::white, 0), QColor(Qt::black));
    EXPECT_EQ(FocusDimColor(Qt::black, Qt::white, 100), QColor(Qt::white));
}

// The editor shown in a window, black text on white.
class FocusModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window = std::make_unique<QWidget>();
        Window->resize(640, 520);
        QPalette colours = Window->palette();
        colours.setColor(QPalette::Window, Qt::white);
        Window->setPalette(colours);
        Edit = new TSuperRichEdit(Window.get());
        Edit->setGeometry(20, 10, 400, 480);
        TFontValue font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 12;
        font.Color = 0x000000;
        Edit->ApplyDocumentFormat(font, 0, 75, 110);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Edit->setFocus();
        Focus().SetDimColor(FocusDimColor(Qt::black, Qt::white, 35));
    }

    TFocusMode& Focus() { return Edit->FocusMode(); }
    QTextBlock Block(int n) const { return Edit->document()->findBlockByNumber(n); }
    void Settle() {
        QApplication::processEvents();
        Edit->document()->documentLayout()->documentSize();
        QApplication::processEvents();
    }
    // The lit text, paragraph ends as U+2029.
    QString Lit() const {
        const auto [start, end] = Edit->FocusMode().LitRange();
        QTextCursor range(Edit->document());
        range.setPosition(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        return range.selectedText();
    }
    // A paragraph's band in the view.
    QRect Band(const QTextBlock& block) const {
        const QRectF rect = Edit->document()->documentLayout()->blockBoundingRect(block);
        return QRect(0, int(rect.top()) - Edit->verticalScrollBar()->value(),
                     Edit->viewport()->width(), int(rect.height()));
    }
    // The darkest grey in a paragraph's band, as painted.
    int Darkest(const QImage& image, const QTextBlock& block) const {
        const QRect band = Band(block).intersected(image.rect());
        int darkest = 255;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }

    std::unique_ptr<QWidget> Window;
    TSuperRichEdit* Edit = nullptr;
};

const char* const ThreeParagraphs =
    "First one. It has two sentences.\n"
    "The second paragraph is long enough to wrap over more than one line of this narrow "
    "column. It holds a second sentence as well, and a third? Yes, a third.\n"
    "Last one.";

TEST_F(FocusModeTest, TheLitRangeFollowsTheCaret) {
    Edit->SetText(ThreeParagraphs);
    Settle();
    Focus().SetEnabled(true);
    const QTextBlock second = Block(1);
    ASSERT_GT(second.layout()->lineCount(), 2);

    // Paragraph: the caret's paragraph, also as it grows by typing.
    Edit->SetSelStart(second.position() + 5);
    EXPECT_EQ(Lit(), second.text());
    QTest::keyClicks(Edit, "xy");
    EXPECT_EQ(Lit(), Block(1).text());
    EXPECT_TRUE(Lit().startsWith("The sxyecond"));
    Edit->SetSelStart(0);
    EXPECT_EQ(Lit(), "First one. It has two sentences.");
    // Enter at the end of a paragraph lights the new, empty one.
    Edit->SetSelStart(Block(0).length() - 1);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Edit->textCursor().blockNumber(), 1);
    EXPECT_EQ(Lit(), "");
    QTest::keyClicks(Edit, "New");
    EXPECT_EQ(Lit(), "New");
    Edit->Undo();
    Edit->Undo();

    // Sentence.
    Focus().SetUnit(fuSentence);
    const QTextBlock para = Edit->document()->findBlock(Edit->TextLength() / 2);
    const int at = para.position() + int(para.text().indexOf("a third?"));
    Edit->SetSelStart(at);
    EXPECT_EQ(Lit(), "It holds a second sentence as well, and a third? ");
    Edit->SetSelStart(Edit->TextLength());
    EXPECT_EQ(Lit(), "Last one.");
    QTest::keyClicks(Edit, " And on");
    EXPECT_EQ(Lit(), "And on");

    // Line: the caret's line as the layout wraps it.
    Focus().SetUnit(fuLine);
    const QTextBlock wrapped = Edit->document()->findBlock(at);
    const QTextLine line = wrapped.layout()->lineAt(1);
    Edit->SetSelStart(wrapped.position() + line.textStart() + 2);
    EXPECT_EQ(Lit(), wrapped.text().mid(line.textStart(), line.textLength()));
    // A narrower column wraps the lines again: the lit line follows.
    Edit->setGeometry(20, 10, 250, 480);
    Settle();
    const QTextLine narrower =
        wrapped.layout()->lineForTextPosition(Edit->textCursor().positionInBlock());
    EXPECT_EQ(Lit(), wrapped.text().mid(narrower.textStart(), narrower.textLength()));
}

TEST_F(FocusModeTest, DimmingLeavesTheDocumentAsItWas) {
    Edit->SetText(ThreeParagraphs);
    Settle();
    const QString text = Edit->ReadText();
    const int revision = Edit->document()->revision();
    const bool modified = Edit->document()->isModified();
    const QColor colour = Block(2).charFormat().foreground().color();
    for (const TFocusUnit unit : {fuParagraph, fuSentence, fuLine}) {
        Focus().SetUnit(unit);
        Focus().SetEnabled(true);
        Edit->SetSelStart(Block(1).position() + 40);
        QTest::keyClick(Edit, Qt::Key_Down);
        Settle();
        Focus().SetEnabled(false);
    }
    EXPECT_EQ(Edit->ReadText(), text);
    EXPECT_EQ(Edit->document()->revision(), revision);
    EXPECT_EQ(Edit->document()->isModified(), modified);
    EXPECT_FALSE(Edit->CanUndo());
    for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().foreground().color(), colour);
}

TEST_F(FocusModeTest, TheRestIsPaintedInTheDimColour) {
    Edit->SetText(ThreeParagraphs);
    Edit->SetSelStart(Block(1).position() + 3);
    Settle();
    QImage image = Edit->viewport()->grab().toImage();
    for (int n = 0; n < 3; ++n)
        EXPECT_LT(Darkest(image, Block(n)), 40) << n; // black text everywhere

    Focus().SetEnabled(true);
    image = Edit->viewport()->grab().toImage();
    EXPECT_LT(Darkest(image, Block(1)), 40);
    // Dimmed: drawn, no darker than the dim colour (89), antialiased edges lighter.
    for (const int n : {0, 2}) {
        EXPECT_GE(Darkest(image, Block(n)), 85) << n;
        EXPECT_LE(Darkest(image, Block(n)), 110) << n;
    }

    // Sentence: within the lit paragraph too, only the caret's sentence is black.
    Focus().SetUnit(fuSentence);
    Edit->SetSelStart(1);
    image = Edit->viewport()->grab().toImage();
    const QTextLine first = Block(0).layout()->lineAt(0);
    const QRect band = Band(Block(0));
    const int split = int(first.cursorToX(int(Block(0).text().indexOf("It has")))) +
                      Edit->document()->documentMargin();
    const QImage lit =
        image.copy(QRect(0, band.top(), split - 2, band.height()).intersected(image.rect()));
    const QImage dimmed = image.copy(
        QRect(split + 1, band.top(), band.width(), band.height()).intersected(image.rect()));
    auto darkest = [](const QImage& part) {
        int d = 255;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                d = std::min(d, qGray(part.pixel(x, y)));
        return d;
    };
    EXPECT_LT(darkest(lit), 40);
    EXPECT_GE(darkest(dimmed), 85);

    Focus().SetEnabled(false);
    image = Edit->viewport()->grab().toImage();
    EXPECT_LT(Darkest(image, Block(0)), 40);
    EXPECT_LT(Darkest(image, Block(2)), 40);
}

// The dimmed lines are drawn in their colour without the toolkit's drawing of
// formats; a paragraph that holds a selection keeps that drawing. Both show
// the same pixels: here every paragraph is made to take the toolkit's way by a
// selection that changes nothing drawn.
TEST_F(FocusModeTest, DimmedLinesShowWhatTheToolkitsFormatsShow) {
    Edit->SetText(ThreeParagraphs);
    Settle();
    const QTextBlock second = Block(1);
    ASSERT_GT(second.layout()->lineCount(), 2);
    Edit->SetSelStart(second.position() + second.layout()->lineAt(1).textStart() + 3);
    QList<QTextEdit::ExtraSelection> nothing;
    for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next()) {
        QTextEdit::ExtraSelection none;
        none.cursor = QTextCursor(b);
        none.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        nothing.append(none);
    }
    for (const TFocusUnit unit : {fuParagraph, fuSentence, fuLine}) {
        SCOPED_TRACE(QStringLiteral("unit %1").arg(unit).toStdString());
        Focus().SetUnit(unit);
        Focus().SetEnabled(true);
        Settle();
        const QImage own = Edit->viewport()->grab().toImage();
        Edit->setExtraSelections(nothing);
        const QImage toolkits = Edit->viewport()->grab().toImage();
        Edit->setExtraSelections({});
        EXPECT_EQ(own, toolkits);
        // Both dim: the check compares what it should.
        EXPECT_GE(Darkest(own, Block(0)), 85);
        Focus().SetEnabled(false);
    }
}

// A paint of a strip of the view (a typed line's repaint takes in a little of
// the lines beside it) shows what the whole view's paint shows there, in each
// unit, with and without a selection in the lit paragraph.
TEST_F(FocusModeTest, APaintOfAStripShowsWhatTheWholeViewShows) {
    Edit->SetText(ThreeParagraphs);
    Settle();
    const QTextBlock second = Block(1);
    ASSERT_GT(second.layout()->lineCount(), 2);
    const int caret = second.position() + second.layout()->lineAt(1).textStart() + 3;
    const QRect view = Edit->viewport()->rect();
    for (const TFocusUnit unit : {fuParagraph, fuSentence, fuLine})
        for (const int selected : {0, 12}) {
            SCOPED_TRACE(
                QStringLiteral("unit %1, selected %2").arg(unit).arg(selected).toStdString());
            Focus().SetUnit(unit);
            Focus().SetEnabled(true);
            Edit->SetSelStart(caret);
            if (selected > 0) {
                QTextCursor selection = Edit->textCursor();
                selection.setPosition(caret - selected, QTextCursor::KeepAnchor);
                Edit->setTextCursor(selection);
            }
            Settle();
            const QImage whole = Edit->viewport()->grab().toImage();
            const QRect band = Band(Block(1));
            for (int y = band.top() - 8; y < band.bottom() + 8; y += 5) {
                const QRect shown = QRect(0, y, view.width(), 13).intersected(view);
                QImage part(whole.size(), whole.format());
                part.fill(Qt::red);
                Edit->viewport()->render(&part, shown.topLeft(), QRegion(shown));
                ASSERT_EQ(part.copy(shown), whole.copy(shown)) << "strip at " << y;
            }
            Focus().SetEnabled(false);
        }
}

// Records what the editor's view paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* view) { view->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// After a caret move from `before` to `after` (lit ranges, caret places):
// every line whose dimming changed was painted again, and no other line but
// those of the caret's old and new places.
void ExpectPaintedJustTheChangedLines(const TSuperRichEdit& edit, const QRegion& painted,
                                      std::pair<int, int> before, std::pair<int, int> after,
                                      int caretBefore, int caretAfter) {
    const int scroll = edit.verticalScrollBar()->value();
    const int width = edit.viewport()->width();
    auto lit = [](std::pair<int, int> range, int c) {
        return range.first <= c && c < range.second;
    };
    int changedLines = 0;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = edit.document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = block.position() + line.textStart();
            const int end = start + line.textLength();
            bool changed = false;
            for (int c = start; c < end && !changed; ++c)
                changed = lit(before, c) != lit(after, c);
            const bool caret = (caretBefore >= start && caretBefore <= end) ||
                               (caretAfter >= start && caretAfter <= end);
            const QRect band(0, int(rect.top() + line.y()) - scroll + 3, width,
                             int(line.height()) - 6);
            SCOPED_TRACE(QStringLiteral("paragraph %1, line %2")
                             .arg(block.blockNumber())
                             .arg(i)
                             .toStdString());
            if (changed) {
                ++changedLines;
                EXPECT_TRUE(painted.intersects(band));
            } else if (!caret) {
                EXPECT_FALSE(painted.intersects(band));
            }
        }
    }
    EXPECT_EQ(changedLines > 0, before != after);
}

TEST_F(FocusModeTest, OnlyTheLinesWhoseDimmingChangesArePaintedAgain) {
    const QString sentence =
        "This middle sentence runs on and on over several lines of the narrow column, so that "
        "whole lines of it lie between the sentences before and after it, which is what this "
        "test needs to see.";
    Edit->SetText("Short one. " + sentence +
                  " Last bit.\nAnother paragraph.\nAnd a third one that is long enough to wrap "
                  "over more than one line of this column.");
    Settle();
    ASSERT_GE(Block(0).layout()->lineCount(), 4);
    PaintRecorder recorder(Edit->viewport());
    const int third = Block(2).position();
    const int lastBit = int(Block(0).text().indexOf("Last bit")) + 2;
    const struct {
        TFocusUnit unit;
        int from, to;
    } moves[] = {
        {fuParagraph, 3, 5},               // within the lit paragraph
        {fuParagraph, 5, lastBit},         // from its first line to its last
        {fuParagraph, lastBit, third + 2}, // to another paragraph
        {fuSentence, 3, lastBit},          // over a sentence on lines of its own
        {fuSentence, lastBit, lastBit + 3},
        {fuSentence, lastBit, 2},
        {fuLine, 2, 5},
        {fuLine, 5, third + 2},
        {fuLine, third + 2, third + Block(2).length() - 2}, // to its next line
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(QStringLiteral("unit %1 from %2 to %3")
                         .arg(m.unit)
                         .arg(m.from)
                         .arg(m.to)
                         .toStdString());
        Focus().SetEnabled(false);
        Focus().SetUnit(m.unit);
        Edit->SetSelStart(m.from);
        Focus().SetEnabled(true);
        Settle();
        const auto before = Focus().LitRange();
        recorder.Painted = QRegion();
        Edit->SetSelStart(m.to);
        Settle();
        ExpectPaintedJustTheChangedLines(*Edit, recorder.Painted, before, Focus().LitRange(),
                                         m.from, m.to);
    }
}

} // namespace
