#include "editor/SuperRichEdit.h"

#include "desktop/FontColor.h"
#include "editor/ColumnLayout.h"
#include "editor/EditorLayout.h"
#include "editor/EditorText.h"
#include "editor/FocusMode.h"
#include "editor/SlicedSetText.h"
#include "editor/WordMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace VirtualKey;

namespace {

// The document's paragraph ends (U+2029) as CR LF, as the read text has them.
QString ParagraphEndsAsCrLf(const QString& raw, qsizetype paragraphEnds) {
    if (paragraphEnds == 0)
        return raw;
    QString text(raw.size() + paragraphEnds, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : raw) {
        if (c.unicode() == ParagraphSeparator) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    text.truncate(qsizetype(out - text.constData()));
    return text;
}

bool IsWordDelimiter(QChar c) {
    return c.isSpace() || c.isNull();
}

// Keys that only read what has arrived of a text still loading: moving
// within it, selecting, the modifiers alone. Ctrl+End goes to the end of
// the whole text.
bool IsReadingKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        return true;
    case Qt::Key_End:
        return !(event->modifiers() & Qt::ControlModifier);
    default:
        return false;
    }
}

} // namespace

TSuperRichEdit::TSuperRichEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Words longer than the column break anywhere, as in a word processor.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    auto* layout = new TColumnLayout(document());
    document()->setDocumentLayout(layout); // the document owns it
    layout->setPaintDevice(viewport());
    layout->OnShiftAboveAnchor = [this](double shift) { FollowAnchor(shift); };
    FWordMarks = new TWordMarks(this);
    layout->OnDrawBlock = [marks = FWordMarks](QPainter* painter, const QTextBlock& block,
                                               const QTextLayout* lines, int textStart,
                                               const QPointF& offset, const QRectF& clip) {
        marks->Draw(painter, block, lines, textStart, offset, clip);
    };
    FFocusMode = new TFocusMode(this);
    layout->OnBlockFormats = [focus = FFocusMode](const QTextBlock& block,
                                                  QList<QTextLayout::FormatRange>& ranges) {
        focus->AddDimRanges(block, ranges);
    };
    // The widget's own control works out the caret's place from the
    // toolkit's lines, which a long paragraph does not have: its requests
    // to show and repaint the caret come here first.
    for (QObject* child : children()) {
        if (!child->inherits("QWidgetTextControl"))
            continue;
        if (disconnect(child, SIGNAL(visibilityRequest(QRectF)), this,
                       SLOT(_q_ensureVisible(QRectF))))
            connect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(EnsureVisible(QRectF)));
        connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(RepaintCaret()));
        break;
    }
    FCaretShownTimer.setSingleShot(true);
    connect(&FCaretShownTimer, &QTimer::timeout, this, [this] {
        ColumnLayout()->ShowCaretAt(-1);
        RepaintCaret();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FFollowingAnchor == 0)
            AnchorView();
    });
    document()->setDocumentMargin(0);
    setTabStopDistance(logicalDpiX() / 2.0); // tab stops every half inch
    FLoader =
        new TSlicedSetText([this](const QString& paragraphs) { AppendLoaded(paragraphs); }, this);
    // A piece of few paragraphs after a laid-out last one would be laid out at
    // once, and so would the piece after it: pieces of more never are.
    FLoader->SetPieceParagraphs(TColumnLayout::EagerParagraphs + 1);
    FLoader->OnDone = [this] {
        if (OnLoaded)
            OnLoaded();
    };
    FLoader->OnMoreNeeded = [this] {
        if (OnMoreNeeded)
            OnMoreNeeded();
    };
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (FAppendingLoaded)
            return;              // the text as read, in the formats it was given
        FFormatsUniform = false; // an edit may bring other formats
        FWalkEnd = -1;
        if (OnChange)
            OnChange();
    });
    UpdateColours();
}

// ---------------------------------------------------------------- Text

QString TSuperRichEdit::ReadText() const {
    const_cast<TSuperRichEdit*>(this)->FinishLoading();
    // toRawText gives the paragraph ends as U+2029.
    return ParagraphEndsAsCrLf(document()->toRawText(), document()->blockCount() - 1);
}

int TSuperRichEdit::TextLength() const {
    const_cast<TSuperRichEdit*>(this)->FinishLoading();
    const QTextDocument* doc = document();
    return (doc->characterCount() - 1) + (doc->blockCount() - 1);
}

template <typename Work>
void TSuperRichEdit::WithoutLayout(Work work) {
    // A null page size makes the document layout drop its work at each change;
    // setting the size back lays the text out once, lazily, from the top.
    QTextDocument* doc = document();
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    work(doc);
    doc->setPageSize(pageSize);
}

void TSuperRichEdit::SetText(const QString& text) {
    FLoader->Cancel(); // the text of before, still loading
    const QString plain = TextForEditor(text);
    const TDrawingLock locked(*this);
    WithoutLayout([&](QTextDocument* doc) {
        // Without undo the old text is dropped from the document's buffer.
        doc->setUndoRedoEnabled(false);
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(FBlockFormat);
        cursor.setBlockCharFormat(FCharFormat);
        cursor.insertText(plain, FCharFormat); // new paragraphs take FBlockFormat
        cursor.endEditBlock();
        doc->setUndoRedoEnabled(false); // compacts the buffer once more
        doc->setUndoRedoEnabled(true);
        // The caret went along to the end of the new text. Moving it while the
        // layout is off keeps the widget from laying out everything to repaint
        // the caret's old place.
        QTextCursor start(doc);
        start.setCharFormat(FCharFormat);
        setTextCursor(start);
    });
    FFormatsUniform = true;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void TSuperRichEdit::LoadText(const QString& text, int showUpTo) {
    // A text that short holds no more than a few screens past the place to show.
    if (text.size() <= std::max<qsizetype>(SlicedLoadFrom, qsizetype(showUpTo) + FirstPartChars)) {
        SetText(text);
        return;
    }
    StartLoad(text, showUpTo, false);
}

void TSuperRichEdit::LoadFirstPart(const QString& part, int showUpTo) {
    // Up to its last paragraph end: the rest goes on from there.
    const qsizetype last = TSlicedSetText::LastParagraphEnd(part);
    const QString known = part.first(std::max<qsizetype>(last, 0));
    StartLoad(known, showUpTo, true);
    FMoreAfter = known;
    FMoreShowUpTo = last < 0 ? -1 : showUpTo;
}

void TSuperRichEdit::StartLoad(const QString& text, int showUpTo, bool more) {
    // The first screens past the place to show, in whole paragraphs, at once.
    const qsizetype first = TSlicedSetText::ParagraphEndFrom(
        text,
        TSlicedSetText::IndexOfPosition(text, qsizetype(std::max(showUpTo, 0)) + FirstPartChars));
    SetText(text.first(first));
    FLoader->Hold(isVisible() && !FPainted);
    FLoader->Start(text, first, more);
}

void TSuperRichEdit::LoadMore(const QString& whole) {
    if (!FLoader->WaitsForMore())
        return;
    const QString known = std::exchange(FMoreAfter, QString());
    // A first part without a paragraph end put nothing in, and one read
    // otherwise than the whole (its encoding guessed wrong) is not its
    // beginning: the whole goes in anew.
    if (FMoreShowUpTo < 0 || !whole.startsWith(known))
        LoadText(whole, std::max(FMoreShowUpTo, 0));
    else
        FLoader->More(whole);
}

bool TSuperRichEdit::Loading() const {
    return FLoader->Busy();
}

void TSuperRichEdit::FinishLoading() {
    if (!FLoader->Busy())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FLoader->Finish();
    QGuiApplication::restoreOverrideCursor();
}

int TSuperRichEdit::EndPosition() const {
    return document()->characterCount() - 1 + int(FLoader->RemainingPositions());
}

void TSuperRichEdit::AppendLoaded(const QString& paragraphs) {
    // Without undo: no undo step can take the loaded text out again. The
    // undo history is empty meanwhile, since every edit finishes the load first.
    const QScopedValueRollback appending(FAppendingLoaded, true);
    QTextDocument* doc = document();
    // A caret at the end of what has arrived would go along with the text
    // appended there: it stays before it, where the writer put it.
    QTextCursor caret = textCursor();
    const int last = doc->characterCount() - 1;
    const bool caretAtEnd = caret.position() == last || caret.anchor() == last;
    const int position = caret.position();
    const int anchor = caret.anchor();
    doc->setUndoRedoEnabled(false);
    QTextCursor end(doc);
    // In an edit block the cursor does not lay out the paragraphs it moves to.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    end.insertText(paragraphs, FCharFormat); // new paragraphs take the last one's format
    end.endEditBlock();
    doc->setUndoRedoEnabled(true);
    if (caretAtEnd) {
        caret.setPosition(anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        // setTextCursor scrolls the caret into view; the view stays.
        QScrollBar* bar = verticalScrollBar();
        const int top = bar->value();
        const long long shifted = FShifted;
        setTextCursor(caret);
        bar->setValue(top + int(FShifted - shifted));
    }
}

// ---------------------------------------------------------------- Selection

int TSuperRichEdit::SelStart() const {
    return textCursor().selectionStart();
}

int TSuperRichEdit::SelLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TSuperRichEdit::SetSelStart(int position) {
    const int end = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(position, 0, end));
    // setTextCursor scrolls the caret into view; this operation keeps the view.
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    const long long shifted = FShifted;
    setTextCursor(cursor);
    vertical->setValue(top + int(FShifted - shifted));
    horizontal->setValue(left);
}

void TSuperRichEdit::SetSelLength(int length) {
    const int end = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(length, 0), start, end),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor); // scrolls the caret into view
    // Scrolling up stops at the top of the caret's line rather than of the caret
    // itself, so that the caret at 0 shows the document from its very top.
    const QTextBlock block = cursor.block();
    if (const int line = ColumnLayout()->LineIndexAt(block, cursor.positionInBlock()); line >= 0) {
        QScrollBar* bar = verticalScrollBar();
        const int top = int(std::floor(LineTop(block, line)));
        if (bar->value() > top)
            bar->setValue(top);
    }
    KeepTypingLine();
}

QString TSuperRichEdit::SelectedText() const {
    QString text = textCursor().selectedText();
    text.replace(QChar(ParagraphSeparator), u'\r');
    return text;
}

QString TSuperRichEdit::SelectedReadText() const {
    const QString raw = textCursor().selectedText();
    return ParagraphEndsAsCrLf(raw, raw.count(QChar(ParagraphSeparator)));
}

void TSuperRichEdit::InsertPlain(const QString& text, const QTextCharFormat* format) {
    QTextCursor cursor = textCursor();
    if (format)
        cursor.insertText(TextForEditor(text), *format);
    else
        cursor.insertText(TextForEditor(text));
    setTextCursor(cursor);
}

void TSuperRichEdit::ReplaceSelection(const QString& text) {
    FinishLoading();
    // An edit block of its own keeps the insertion from merging into the
    // typing before it, so that one undo takes back just this step.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(TextForEditor(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QString TSuperRichEdit::WordAtCaret() const {
    const QTextDocument* doc = document();
    const int end = doc->characterCount() - 1; // the final paragraph end is at `end`
    const int caret = textCursor().position();
    auto charAt = [&](int i) { return i >= end ? QChar(ParagraphSeparator) : doc->characterAt(i); };

    int start = caret;
    if (caret > 0) {
        if (IsWordDelimiter(charAt(caret))) {
            // The start of the word to the left.
            while (start > 0 && IsWordDelimiter(charAt(start - 1)))
                --start;
        }
        while (start > 0 && !IsWordDelimiter(charAt(start - 1)))
            --start;
    }
    while (start < end && IsWordDelimiter(charAt(start)))
        ++start;

    // The next word break: past the rest of the word and the white space after it.
    int stop = caret;
    while (stop < end && !IsWordDelimiter(charAt(stop)))
        ++stop;
    while (stop < end && IsWordDelimiter(charAt(stop)))
        ++stop;
    if (stop <= start)
        return QString();

    QTextCursor range(const_cast<QTextDocument*>(doc));
    range.setPosition(start);
    range.setPosition(stop, QTextCursor::KeepAnchor);
    QString word = range.selectedText();
    word.replace(QChar(ParagraphSeparator), u'\r');
    return word.trimmed();
}

// ---------------------------------------------------------------- Clipboard

bool TSuperRichEdit::CanPaste() const {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasText() && !mime->text().isEmpty();
}

void TSuperRichEdit::PasteReformatted() {
    FinishLoading();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return;
    // The clipboard keeps the text as pasted, without what formatting it brought.
    clipboard->setText(text);
    InsertPlain(text, &FCharFormat);
    KeepTypingLine();
}

void TSuperRichEdit::CutSelection() {
    FinishLoading();
    cut();
    KeepTypingLine();
}

bool TSuperRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void TSuperRichEdit::insertFromMimeData(const QMimeData* source) {
    FinishLoading();
    // Plain text only, in the format at the caret: no pictures, no foreign formats.
    if (source->hasText())
        InsertPlain(source->text(), nullptr);
}

QMimeData* TSuperRichEdit::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    QString text = textCursor().selectedText();
    text.replace(QChar(ParagraphSeparator), u'\n');
    mime->setText(text);
    return mime;
}

// ---------------------------------------------------------------- Undo

void TSuperRichEdit::Undo() {
    FinishLoading();
    undo();
    KeepTypingLine();
}

void TSuperRichEdit::Redo() {
    FinishLoading();
    redo();
    KeepTypingLine();
}

bool TSuperRichEdit::CanUndo() const {
    return document()->isUndoAvailable();
}
bool TSuperRichEdit::CanRedo() const {
    return document()->isRedoAvailable();
}
void TSuperRichEdit::ClearUndoHistory() {
    document()->clearUndoRedoStacks();
}

// ---------------------------------------------------------------- Format

void TSuperRichEdit::ApplyDocumentFormat(const TFontValue& font, int firstIndent, int spaceAfter,
                                         int lineSpacing) {
    const TDocumentFormat points =
        ComputeDocumentFormat(font.Size, firstIndent, spaceAfter, lineSpacing);
    const TBlockMetrics metrics = BlockMetrics(points, logicalDpiX());

    QTextBlockFormat block;
    block.setTextIndent(metrics.TextIndent);
    block.setBottomMargin(metrics.BottomMargin);
    block.setLineHeight(metrics.LineHeight, QTextBlockFormat::FixedHeight);

    QTextCharFormat chars;
    chars.setFont(FontOf(font));
    chars.setForeground(ColorOf(font.Color));

    // A document just read has the formats already: going through every
    // paragraph again would cost as much as reading it.
    const bool unchanged = FFormatsUniform && block == FBlockFormat && chars == FCharFormat;
    FBlockFormat = block;
    FCharFormat = chars;

    const TDrawingLock locked(*this);
    if (!unchanged) {
        WithoutLayout([&](QTextDocument* doc) {
            doc->setUndoRedoEnabled(false);
            QTextCursor all(doc);
            all.beginEditBlock();
            all.select(QTextCursor::Document);
            all.setBlockFormat(block);
            all.setBlockCharFormat(chars);
            all.setCharFormat(chars);
            all.endEditBlock();
            doc->setUndoRedoEnabled(true);
        });
        FFormatsUniform = true;
    }
    if (!textCursor().hasSelection())
        setCurrentCharFormat(chars);
}

void TSuperRichEdit::SetTypingColorAndStyle(const TFontValue& font) {
    QTextCharFormat change;
    change.setForeground(ColorOf(font.Color));
    change.setFontWeight((font.Style & fsBold) ? QFont::Bold : QFont::Normal);
    change.setFontItalic(font.Style & fsItalic);
    change.setFontUnderline(font.Style & fsUnderline);
    change.setFontStrikeOut(font.Style & fsStrikeOut);
    mergeCurrentCharFormat(change);
}

// ---------------------------------------------------------------- View

qreal TSuperRichEdit::LineTop(const QTextBlock& block, int index) const {
    return ColumnLayout()->LineTop(block, index);
}

void TSuperRichEdit::ScrollLines(int lines) {
    if (lines == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    const QTextDocument* doc = document();
    TColumnLayout* layout = ColumnLayout();

    // Laying out a paragraph above the view moves the view with its anchor:
    // y follows it.
    qreal y = bar->value();
    auto followingView = [&](auto layOut) {
        const int before = bar->value();
        layOut();
        y += bar->value() - before;
    };
    const int steps = std::abs(lines);
    for (int step = 0; step < steps; ++step) {
        int position = 0;
        followingView([&] { position = layout->hitTest(QPointF(0, y), Qt::FuzzyHit); });
        QTextBlock block = doc->findBlock(std::max(position, 0));
        qreal target = 0;
        bool found = false;
        while (block.isValid() && !found) {
            int count = 0;
            followingView([&] { count = layout->LineCount(block); }); // lays the block out
            if (lines > 0) {
                for (int i = 0; i < count && !found; ++i) {
                    target = LineTop(block, i);
                    found = target > y + 0.5;
                }
                block = block.next();
            } else {
                for (int i = count - 1; i >= 0 && !found; --i) {
                    target = LineTop(block, i);
                    found = target < y - 0.5;
                }
                block = block.previous();
            }
        }
        if (!found)
            break; // no line further in that direction
        y = target;
    }
    bar->setValue(qRound(std::max(y, 0.0)));
}

void TSuperRichEdit::SetTypingLine(int percent) {
    FTypingLine = std::clamp(percent, 0, 100);
    UpdateRoomBelow();
    KeepTypingLine();
}

void TSuperRichEdit::UpdateRoomBelow() {
    TColumnLayout* layout = ColumnLayout();
    if (!layout)
        return;
    // Enough for the middle of the last line to reach the typing line.
    const double room =
        FTypingLine > 0 ? std::ceil(viewport()->height() * (100 - FTypingLine) / 100.0) : 0.0;
    layout->SetRoomBelow(room);
}

void TSuperRichEdit::KeepTypingLine() {
    TColumnLayout* layout = ColumnLayout();
    if (FTypingLine <= 0 || !layout)
        return;
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int line = layout->LineIndexAt(block, cursor.positionInBlock());
    if (line < 0)
        return;
    const double middle = layout->LineTop(block, line) + layout->LineHeight(block, line) / 2;
    QScrollBar* bar = verticalScrollBar();
    const int value =
        std::clamp(qRound(middle - viewport()->height() * FTypingLine / 100.0), 0, bar->maximum());
    if (value != bar->value())
        bar->setValue(value);
}

void TSuperRichEdit::ShowCaretAfterJump() {
    if (FTypingLine > 0)
        KeepTypingLine();
    else
        ShowContextBelowCaret();
}

void TSuperRichEdit::ShowContextBelowCaret() {
    TColumnLayout* layout = ColumnLayout();
    if (!layout)
        return;
    const QTextCursor cursor = textCursor();
    QTextBlock block = cursor.block();
    const int line = layout->LineIndexAt(block, cursor.positionInBlock());
    if (line < 0)
        return;
    const double caretTop = layout->LineTop(block, line);
    // The line JumpContextLines below, or the text's last one.
    int index = line;
    for (int n = 0; n < JumpContextLines; ++n) {
        if (index + 1 < layout->LineCount(block)) {
            ++index;
            continue;
        }
        const QTextBlock next = block.next();
        if (!next.isValid() || layout->LineCount(next) == 0)
            break;
        block = next;
        index = 0;
    }
    const double bottom = layout->LineTop(block, index) + layout->LineHeight(block, index);
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    if (bottom <= bar->value() + height)
        return;
    // A view too low for all of it keeps the caret's line at its top.
    const int value = std::min(int(std::ceil(bottom)) - height, int(std::floor(caretTop)));
    if (value > bar->value())
        bar->setValue(std::min(value, bar->maximum()));
}

TColumnLayout* TSuperRichEdit::ColumnLayout() const {
    return qobject_cast<TColumnLayout*>(document()->documentLayout());
}

void TSuperRichEdit::AnchorView() {
    if (TColumnLayout* layout = ColumnLayout()) {
        const int top = verticalScrollBar()->value();
        layout->AnchorView(top, top + viewport()->height());
    }
}

void TSuperRichEdit::LayOutView() {
    TColumnLayout* layout = ColumnLayout();
    if (!layout)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // Changes of the scroll range while laying out are no scrolling either.
    ++FFollowingAnchor;
    layout->AnchorView(bar->value(), bar->value() + height);
    while (layout->LayOutView(bar->value(), bar->value() + height)) {
    }
    --FFollowingAnchor;
}

void TSuperRichEdit::FollowAnchor(double shift) {
    FShiftRemainder += shift;
    const int pixels = int(std::lround(FShiftRemainder));
    if (pixels == 0)
        return;
    FShiftRemainder -= pixels;
    FShifted += pixels;
    // The range grows before the value moves down, and shrinks after it moves up.
    QScrollBar* bar = verticalScrollBar();
    const int maximum = std::max(0, qRound(document()->documentLayout()->documentSize().height()) -
                                        viewport()->height());
    ++FFollowingAnchor;
    bar->setMaximum(std::max(maximum, bar->maximum()));
    bar->setValue(bar->value() + pixels);
    bar->setMaximum(maximum);
    --FFollowingAnchor;
}

void TSuperRichEdit::paintEvent(QPaintEvent* event) {
    // What comes into view is laid out before the paint reads the scroll value.
    const int top = verticalScrollBar()->value();
    LayOutView();
    if (verticalScrollBar()->value() != top)
        viewport()->update(); // the rest of the view moved too
    // The widget paints the bounding rectangle of what it was asked to. Parts
    // far apart (a line typed at the foot of a long paragraph, and its top,
    // where the widget's own idea of the caret lies) are painted each on its
    // own rather than with every line between them.
    const QRegion region = event->region();
    const QRect bounds = region.boundingRect();
    qint64 area = 0;
    for (const QRect& part : region)
        area += qint64(part.width()) * part.height();
    if (region.rectCount() > 1 && area * 2 < qint64(bounds.width()) * bounds.height()) {
        for (const QRect& part : region) {
            QPaintEvent partEvent(part);
            QTextEdit::paintEvent(&partEvent);
        }
    } else {
        QTextEdit::paintEvent(event);
    }
    if (!FPainted) {
        // The first screen is there: the rest of a text loading may come.
        FPainted = true;
        FLoader->Hold(false);
    }
}

std::pair<int, double> TSuperRichEdit::TopLine() const {
    const int y = verticalScrollBar()->value();
    if (y <= 0)
        return {-1, 0.0};
    const QTextDocument* doc = document();
    const TColumnLayout* layout = ColumnLayout();
    const int position = layout->hitTest(QPointF(0, y), Qt::FuzzyHit);
    const QTextBlock block = doc->findBlock(std::max(position, 0));
    if (!block.isValid() || layout->LineIndexAt(block, position - block.position()) < 0)
        return {-1, 0.0};
    // In the space after a paragraph, the next one's first line is the first
    // that shows.
    const QTextBlock next = block.next();
    if (next.isValid() && y >= layout->blockBoundingRect(block).bottom())
        return {next.position(), y - LineTop(next, 0)};
    const int line = layout->LineIndexAt(block, position - block.position());
    if (line < 0)
        return {-1, 0.0};
    return {block.position() + layout->Line(block, line).Start, y - LineTop(block, line)};
}

int TSuperRichEdit::TopLinePosition() const {
    return std::max(TopLine().first, 0);
}

void TSuperRichEdit::ScrollToTopLine(int position) {
    if (position <= 0)
        verticalScrollBar()->setValue(0);
    else
        ShowLineAtTop(std::min(position, document()->characterCount() - 1), 0.0);
}

void TSuperRichEdit::ShowLineAtTop(int position, double offset) {
    const QTextDocument* doc = document();
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return;
    const int line = ColumnLayout()->LineIndexAt(block, position - block.position());
    if (line < 0)
        return;
    // Setting the value anchors the view at this paragraph, now exact: the
    // estimates above it turning exact later move the view along.
    verticalScrollBar()->setValue(qRound(LineTop(block, line) + offset));
}

void TSuperRichEdit::resizeEvent(QResizeEvent* event) {
    // A new width wraps every paragraph again, and all but those in view get
    // estimated heights: the scroll value alone would then show other text.
    // The line at the top stays at the top instead. Until the view or the
    // text changes, the same text stays the anchor, so that resizing back
    // and forth comes back to the same view.
    const bool rewraps = event->oldSize().width() != event->size().width();
    QScrollBar* bar = verticalScrollBar();
    std::pair<int, double> anchor{-1, 0.0};
    if (rewraps) {
        const bool unmoved = FTopAnchor.Value == bar->value() &&
                             FTopAnchor.Revision == document()->revision() &&
                             FTopAnchor.Position < document()->characterCount();
        anchor = unmoved ? std::pair{FTopAnchor.Position, FTopAnchor.Offset} : TopLine();
    }
    UpdateRoomBelow(); // before the widget sets the scroll range
    QTextEdit::resizeEvent(event);
    if (anchor.first >= 0) {
        ShowLineAtTop(anchor.first, anchor.second);
        FTopAnchor = {anchor.first, anchor.second, bar->value(), document()->revision()};
    }
    if (event->oldSize().height() != event->size().height())
        KeepTypingLine();
}

void TSuperRichEdit::scrollContentsBy(int dx, int dy) {
    // A view that follows its anchor shows the same text: nothing to scroll,
    // all to paint again in the new coordinates.
    if (FFollowingAnchor > 0 && dx == 0) {
        viewport()->update();
        return;
    }
    QTextEdit::scrollContentsBy(dx, dy);
}

void TSuperRichEdit::LockDrawing() {
    if (FLockCount++ == 0)
        setUpdatesEnabled(false);
}

void TSuperRichEdit::UnlockDrawing() {
    if (FLockCount > 0 && --FLockCount == 0)
        setUpdatesEnabled(true);
}

void TSuperRichEdit::UpdateColours() {
    if (FUpdatingColours)
        return;
    FUpdatingColours = true;
    // Only the roles set here are the editor's own; the rest follow the parent.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QPalette();
    QPalette own;
    const QColor background = inherited.color(QPalette::Window);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Base, background);
    // The selection stays visible when the editor has no focus.
    own.setColor(QPalette::Inactive, QPalette::Highlight,
                 inherited.color(QPalette::Active, QPalette::Highlight));
    own.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 inherited.color(QPalette::Active, QPalette::HighlightedText));
    own.setColor(QPalette::Active, QPalette::Highlight,
                 inherited.color(QPalette::Active, QPalette::Highlight));
    own.setColor(QPalette::Active, QPalette::HighlightedText,
                 inherited.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(own);
    FUpdatingColours = false;
}

void TSuperRichEdit::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        UpdateColours();
}

// ---------------------------------------------------------------- Events

QString TSuperRichEdit::FilterCharacters(const QString& text) {
    if (!OnKeyPress)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        OnKeyPress(c);
        if (c != 0) {
            if (QChar::requiresSurrogates(c)) {
                result += QChar(QChar::highSurrogate(c));
                result += QChar(QChar::lowSurrogate(c));
            } else {
                result += QChar(char16_t(c));
            }
        }
    }
    return result;
}

void TSuperRichEdit::keyPressEvent(QKeyEvent* event) {
    if (!IsReadingKey(event))
        FinishLoading();
    // A key that moved the caret or changed the text (a command key's undo or
    // jump included) brings the caret's line back to the typing line.
    const int caret = textCursor().position();
    const int revision = document()->revision();
    HandleKey(event);
    if (FTypingLine > 0 && (textCursor().position() != caret || document()->revision() != revision))
        KeepTypingLine();
}

void TSuperRichEdit::HandleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    static const bool scanCodesArePlaces =
        QGuiApplication::platformName() == u"xcb" || QGuiApplication::platformName() == u"wayland";
    int key = VirtualKeyFromQtKey(event->key(), event->modifiers(),
                                  scanCodesArePlaces ? event->nativeScanCode() : 0);
    // Letters beyond the key table (ü, ß, ...) are still keys that type a
    // character: they take the number of such keys and pass every stage.
    if (key == 0 && !event->text().isEmpty())
        key = VK_PACKET;
    bool swallowed = false;
    if (OnKeyDown && key != 0) {
        OnKeyDown(key, modifiers);
        swallowed = key == 0;
    }

    QString text = event->text();
    // Delete types nothing; Alt without Ctrl makes menu keys, not characters.
    const bool menuKey = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
    if (event->key() == Qt::Key_Delete || menuKey) {
        if (swallowed || (menuKey && !text.isEmpty()))
            event->accept();
        else
            QTextEdit::keyPressEvent(event);
        return;
    }
    if (text.isEmpty()) {
        if (swallowed)
            event->accept();
        else if (!MoveByLines(event))
            QTextEdit::keyPressEvent(event);
        return;
    }

    const QString typed = FilterCharacters(text);
    if (swallowed) {
        event->accept();
        return;
    }
    if (typed == text) {
        TypeKey(event);
        return;
    }
    event->accept();
    if (typed.isEmpty())
        return;
    // A changed character: the widget handles it as if that key had been typed.
    int changedKey = Qt::Key_unknown;
    if (typed == u"\r" || typed == u"\n")
        changedKey = Qt::Key_Return;
    else if (typed == u"\t")
        changedKey = Qt::Key_Tab;
    else if (typed == u"\b")
        changedKey = Qt::Key_Backspace;
    QKeyEvent changed(QEvent::KeyPress, changedKey, event->modifiers() & Qt::ShiftModifier, typed,
                      event->isAutoRepeat());
    TypeKey(&changed);
}

void TSuperRichEdit::TypeKey(QKeyEvent* event) {
    if (isReadOnly() || !event->matches(QKeySequence::InsertParagraphSeparator)) {
        if (isReadOnly() || !TypeInPieces(event))
            QTextEdit::keyPressEvent(event);
        return;
    }
    // The widget's own Enter in an empty paragraph that has a format of its
    // own only resets that format (it ends lists and headings so): in a
    // column whose every paragraph has the document's format, a blank line
    // typed with two Enters lost the second one. A paragraph end is always a
    // new paragraph with the formats where it is typed.
    event->accept();
    QTextCursor cursor = textCursor();
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TSuperRichEdit::TypeInPieces(QKeyEvent* event) {
    // What the widget would type: text that starts with a printable
    // character or a tab.
    const QString text = event->text();
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == u'\t') || overwriteMode())
        return false;
    TColumnLayout* layout = ColumnLayout();
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !layout->LaidOutInPieces(cursor.block()))
        return false;
    event->accept();
    // The widget's own typing asks the paragraph's own layout where the
    // caret is, and that layout takes the whole paragraph apart again at
    // each key. Inside an edit block the cursor leaves its column to be
    // worked out when it is needed; the widget's cursor moves along with
    // the text, as it does when the widget types.
    // Keys typed one after the other are one undo step, as the widget's own
    // typing is.
    if (cursor.position() == FTypedEnd && document()->revision() == FTypedRevision)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    FTypedEnd = cursor.position();
    FTypedRevision = document()->revision();
    // The caret shows while typing, whatever its blinking was doing.
    layout->ShowCaretAt(textCursor().position());
    FCaretShownTimer.start(std::max(QApplication::cursorFlashTime() / 2, 1));
    EnsureVisible(QRectF());
    RepaintCaret();
    return true;
}

bool TSuperRichEdit::MoveByLines(QKeyEvent* event) {
    int direction = 0;
    bool page = false;
    bool home = false;
    bool end = false;
    QTextCursor::MoveMode mode = QTextCursor::MoveAnchor;
    const struct {
        QKeySequence::StandardKey Key;
        int Direction;
        bool Page, Home, End, Select;
    } moves[] = {
        {QKeySequence::MoveToPreviousLine, -1, false, false, false, false},
        {QKeySequence::SelectPreviousLine, -1, false, false, false, true},
        {QKeySequence::MoveToNextLine, 1, false, false, false, false},
        {QKeySequence::SelectNextLine, 1, false, false, false, true},
        {QKeySequence::MoveToPreviousPage, -1, true, false, false, false},
        {QKeySequence::SelectPreviousPage, -1, true, false, false, true},
        {QKeySequence::MoveToNextPage, 1, true, false, false, false},
        {QKeySequence::SelectNextPage, 1, true, false, false, true},
        {QKeySequence::MoveToStartOfLine, 0, false, true, false, false},
        {QKeySequence::SelectStartOfLine, 0, false, true, false, true},
        {QKeySequence::MoveToEndOfLine, 0, false, false, true, false},
        {QKeySequence::SelectEndOfLine, 0, false, false, true, true},
    };
    bool found = false;
    for (const auto& move : moves) {
        if (event->matches(move.Key)) {
            direction = move.Direction;
            page = move.Page;
            home = move.Home;
            end = move.End;
            mode = move.Select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    event->accept();
    if (page) {
        MovePage(direction, mode);
        return true;
    }
    TColumnLayout* layout = ColumnLayout();
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int index = layout->LineIndexAt(block, cursor.positionInBlock());
    if (direction != 0) {
        // The widget's own move, unless a long paragraph is on either side.
        QTextBlock target = block;
        // (Whether a line follows, rather than how many: a long paragraph's
        // lines far below wait to be laid out until asked for.)
        if (direction < 0 && index <= 0)
            target = block.previous();
        else if (direction > 0 && layout->Line(block, index + 1).Start < 0)
            target = block.next();
        if (!layout->InPieces(block) && !(target.isValid() && layout->InPieces(target)) &&
            FWalkEnd != cursor.position())
            return false;
        if (MoveLine(cursor, direction, mode))
            setTextCursor(cursor);
        return true;
    }
    if (!(home || end) || !layout->InPieces(block) || index < 0)
        return false;
    const TColumnLayout::TLine line = layout->Line(block, index);
    int position = line.Start;
    if (end) {
        position = line.Start + line.Length;
        // A line that breaks at a space ends before it, as the widget's own do.
        if (layout->Line(block, index + 1).Start >= 0 && position > line.Start &&
            document()->characterAt(block.position() + position - 1).isSpace())
            --position;
    }
    cursor.setPosition(block.position() + position, mode);
    setTextCursor(cursor);
    return true;
}

bool TSuperRichEdit::MoveLine(QTextCursor& cursor, int direction, QTextCursor::MoveMode mode) {
    TColumnLayout* layout = ColumnLayout();
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.positionInBlock();
    QTextBlock target = block;
    int line = layout->LineIndexAt(block, inBlock) + direction;
    if (line < 0) {
        target = block.previous();
        if (!target.isValid())
            return false;
        line = layout->LineCount(target) - 1;
    } else if (layout->Line(block, line).Start < 0) {
        target = block.next();
        if (!target.isValid())
            return false;
        line = 0;
    }
    const bool walking = FWalkEnd == cursor.position();
    if (!walking && !layout->InPieces(block) && !layout->InPieces(target)) {
        FWalkEnd = -1;
        return cursor.movePosition(direction < 0 ? QTextCursor::Up : QTextCursor::Down, mode);
    }
    const double x = walking ? FWalkX : layout->CursorX(block, inBlock);
    const int position = target.position() + layout->CursorAt(target, line, x);
    cursor.setPosition(position, mode);
    FWalkX = x;
    FWalkEnd = position;
    return true;
}

void TSuperRichEdit::MovePage(int direction, QTextCursor::MoveMode mode) {
    // As the widget pages: lines are moved over until a view's height is
    // covered, the last one taken back, and the view scrolled by a page.
    const TColumnLayout* layout = ColumnLayout();
    QTextCursor cursor = textCursor();
    bool moved = false;
    double lastY = layout->CaretRect(cursor.position()).top();
    double distance = 0;
    do {
        const double y = layout->CaretRect(cursor.position()).top();
        distance += std::abs(y - lastY);
        lastY = y;
        moved = MoveLine(cursor, direction, mode);
    } while (moved && distance < viewport()->height());
    if (moved) {
        MoveLine(cursor, -direction, mode);
        verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderPageStepSub
                                                         : QAbstractSlider::SliderPageStepAdd);
    }
    setTextCursor(cursor);
}

QRect TSuperRichEdit::CaretRect(const QTextCursor& cursor) const {
    if (cursor.isNull())
        return {};
    QRect rect = ColumnLayout()->CaretRect(cursor.position()).toRect();
    rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return rect;
}

QVariant TSuperRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        QTextCursor cursor = textCursor();
        if (query == Qt::ImAnchorRectangle)
            cursor.setPosition(cursor.anchor());
        if (ColumnLayout()->InPieces(cursor.block()))
            return ColumnLayout()
                ->CaretRect(cursor.position())
                .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    }
    return QTextEdit::inputMethodQuery(query);
}

void TSuperRichEdit::EnsureVisible(const QRectF& rect) {
    QRectF target = rect;
    const QTextCursor cursor = textCursor();
    if (ColumnLayout()->InPieces(cursor.block()))
        target = ColumnLayout()->CaretRect(cursor.position()).adjusted(-5, 0, 5, 0);
    QMetaObject::invokeMethod(this, "_q_ensureVisible", Qt::DirectConnection,
                              Q_ARG(QRectF, target));
}

void TSuperRichEdit::RepaintCaret() {
    // Runs inside the document's changes too: it lays nothing out.
    TColumnLayout* layout = ColumnLayout();
    const QTextCursor cursor = textCursor();
    const bool caretInPieces = layout->LaidOutInPieces(cursor.block());
    const bool selectionInPieces =
        cursor.hasSelection() &&
        (caretInPieces || layout->LaidOutInPieces(document()->findBlock(cursor.anchor())));
    if (selectionInPieces || FPieceSelection)
        viewport()->update();
    FPieceSelection = selectionInPieces;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    auto repaint = [&](const QRectF& rect) {
        viewport()->update(rect.translated(-scroll).toAlignedRect().adjusted(-2, -1, 2, 1));
    };
    if (const QRectF drawn = layout->DrawnCaretInPieces(); !drawn.isNull()) {
        repaint(drawn);
        layout->ForgetDrawnCaret();
    }
    if (caretInPieces)
        repaint(layout->CaretRect(cursor.position()));
}

void TSuperRichEdit::inputMethodEvent(QInputMethodEvent* event) {
    FinishLoading();
    const QString commit = event->commitString();
    if (commit.isEmpty() || !OnKeyPress) {
        QTextEdit::inputMethodEvent(event);
    } else if (const QString typed = FilterCharacters(commit); typed == commit) {
        QTextEdit::inputMethodEvent(event);
    } else {
        QInputMethodEvent changed(event->preeditString(), event->attributes());
        changed.setCommitString(typed, event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&changed);
        event->accept();
    }
    if (!commit.isEmpty())
        KeepTypingLine();
}

bool TSuperRichEdit::event(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTextEdit::event(event);
}

void TSuperRichEdit::dropEvent(QDropEvent* event) {
    FinishLoading(); // a drop may move text: the whole of it is there first
    QTextEdit::dropEvent(event);
}

void TSuperRichEdit::wheelEvent(QWheelEvent* event) {
    // Whole text lines per step, as the desktop says; never zoom, never move the caret.
    event->accept();
    const int linesPerStep =
        ReadWheelScrollLines ? ReadWheelScrollLines() : QApplication::wheelScrollLines();
    if (linesPerStep <= 0)
        return;
    FWheelRemainder += event->angleDelta().y();
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps != 0)
        ScrollLines(-steps * linesPerStep);
}
