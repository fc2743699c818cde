#include "editor/FocusMode.h"

#include "editor/ColumnLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

bool IsTerminator(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case 0x2026: // …
    case 0x203C: // ‼
    case 0x2047: // ⁇
    case 0x2048: // ⁈
    case 0x2049: // ⁉
        return true;
    default:
        return false;
    }
}

// What may close a sentence after its full stop: quotes of any language and
// closing brackets.
bool IsCloser(QChar c) {
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case u'}':
    case 0x00BB: // »
    case 0x00AB: // « (closes in Danish and Swiss styles)
    case 0x2019: // ’
    case 0x2018: // ‘ (closes in German style)
    case 0x201D: // ”
    case 0x201C: // “ (closes in German style)
    case 0x203A: // ›
    case 0x2039: // ‹
        return true;
    default:
        return false;
    }
}

// Whether a sentence begins at `at`: a character other than white space,
// after white space that follows a terminator and its closers.
bool SentenceStartsAt(QStringView text, qsizetype at) {
    if (at <= 0 || at >= text.size() || text[at].isSpace() || !text[at - 1].isSpace())
        return false;
    qsizetype i = at - 1;
    while (i >= 0 && text[i].isSpace())
        --i;
    while (i >= 0 && IsCloser(text[i]))
        --i;
    return i >= 0 && IsTerminator(text[i]);
}

} // namespace

TFocusRange FocusLitRange(QStringView paragraph, int caret, TFocusUnit unit, int lineStart,
                          int lineLength) {
    const int length = int(paragraph.size());
    caret = std::clamp(caret, 0, length);
    switch (unit) {
    case fuLine: {
        const int start = std::clamp(lineStart, 0, length);
        const int end = std::clamp(lineStart + std::max(lineLength, 0), start, length);
        return {start, end - start};
    }
    case fuSentence: {
        int start = caret;
        while (start > 0 && !SentenceStartsAt(paragraph, start))
            --start;
        int end = caret + 1;
        while (end < length && !SentenceStartsAt(paragraph, end))
            ++end;
        end = std::min(end, length);
        return {start, end - start};
    }
    case fuParagraph:
    default:
        return {0, length};
    }
}

QColor FocusDimColor(const QColor& text, const QColor& background, int percent) {
    const double share = std::clamp(percent, 0, 100) / 100.0;
    auto blend = [share](int from, int to) { return int(std::lround(from + (to - from) * share)); };
    return QColor(blend(text.red(), background.red()), blend(text.green(), background.green()),
                  blend(text.blue(), background.blue()));
}

TFocusMode::TFocusMode(QTextEdit* edit)
    : QObject(edit), FEdit(edit), FLitStart(edit->document()), FLitEnd(edit->document()) {
    // Text typed at the start of the lit range joins it, as it does at its end.
    FLitStart.setKeepPositionOnInsert(true);
    connect(edit, &QTextEdit::cursorPositionChanged, this, &TFocusMode::Refresh);
    connect(edit->document(), &QTextDocument::contentsChanged, this, &TFocusMode::Refresh);
    // Lines wrap anew when the column's width changes, and paragraphs get
    // their lines only when they are laid out: the lit line follows once the
    // layout has settled.
    connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, [this] {
                if (!FEnabled || FUnit != fuLine || FRefreshQueued)
                    return;
                FRefreshQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        FRefreshQueued = false;
                        Refresh();
                    },
                    Qt::QueuedConnection);
            });
}

void TFocusMode::SetEnabled(bool enabled) {
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    if (FEnabled) {
        const auto [start, end] = RangeForCaret();
        FLitStart.setPosition(start);
        FLitEnd.setPosition(end);
    }
    RepaintAll();
}

void TFocusMode::SetUnit(TFocusUnit unit) {
    if (unit == FUnit)
        return;
    FUnit = unit;
    Refresh();
}

void TFocusMode::SetDimColor(const QColor& color) {
    if (color == FDimColor)
        return;
    FDimColor = color;
    if (FEnabled)
        RepaintAll();
}

std::pair<int, int> TFocusMode::LitRange() const {
    if (!FEnabled)
        return {0, 0};
    return {FLitStart.position(), FLitEnd.position()};
}

std::pair<int, int> TFocusMode::RangeForCaret() const {
    const QTextCursor caret = FEdit->textCursor();
    const QTextBlock block = caret.block();
    const int position = block.position();
    const int inBlock = caret.position() - position;
    if (FUnit == fuParagraph) // needs no text
        return {position, position + block.length() - 1};
    const int length = block.length() - 1;
    int lineStart = 0;
    int lineLength = length;
    if (FUnit == fuLine) {
        const auto* layout =
            qobject_cast<const TColumnLayout*>(FEdit->document()->documentLayout());
        if (const int index = layout ? layout->LineIndexAt(block, inBlock) : -1; index >= 0) {
            const TColumnLayout::TLine line = layout->Line(block, index);
            lineStart = line.Start;
            lineLength = line.Length;
        }
        // The line's span as the rule takes it, without a copy of the text:
        // this runs twice for every typed key.
        const int start = std::clamp(lineStart, 0, length);
        const int end = std::clamp(lineStart + std::max(lineLength, 0), start, length);
        return {position + start, position + end};
    }
    const TFocusRange range = FocusLitRange(block.text(), inBlock, FUnit, lineStart, lineLength);
    return {position + range.Start, position + range.End()};
}

void TFocusMode::Refresh() {
    if (!FEnabled)
        return;
    const auto [start, end] = RangeForCaret();
    const int oldStart = FLitStart.position();
    const int oldEnd = FLitEnd.position();
    if (start == oldStart && end == oldEnd)
        return;
    FLitStart.setPosition(start);
    FLitEnd.setPosition(end);
    // Only what changed between dimmed and lit is painted again: both ranges
    // when they are apart, else what lies between their starts and their ends.
    if (oldEnd <= start || end <= oldStart) {
        RepaintSpan(oldStart, oldEnd);
        RepaintSpan(start, end);
    } else {
        RepaintSpan(std::min(oldStart, start), std::max(oldStart, start));
        RepaintSpan(std::min(oldEnd, end), std::max(oldEnd, end));
    }
}

void TFocusMode::RepaintSpan(int from, int to) const {
    if (from >= to)
        return;
    const QTextDocument* doc = FEdit->document();
    QAbstractTextDocumentLayout* documentLayout = doc->documentLayout();
    QWidget* view = FEdit->viewport();
    const int top = FEdit->verticalScrollBar()->value();
    const int bottom = top + view->height();
    const auto* layout = qobject_cast<const TColumnLayout*>(documentLayout);
    if (!layout) {
        view->update();
        return;
    }
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        // A paragraph not laid out was not painted as it is: its next paint
        // dims it as it should.
        if (!layout->LaidOut(block))
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > bottom)
            break;
        if (rect.bottom() < top)
            continue;
        const int textLength = block.length() - 1;
        const int first = std::clamp(from - block.position(), 0, textLength);
        const int last = std::clamp(to - 1 - block.position(), 0, textLength); // the last one in
        int firstIndex = layout->LineIndexAt(block, first);
        int lastIndex = layout->LineIndexAt(block, last);
        if (firstIndex < 0)
            firstIndex = 0;
        if (lastIndex < 0)
            lastIndex = layout->LineCount(block) - 1;
        const TColumnLayout::TLine firstLine = layout->Line(block, firstIndex);
        const TColumnLayout::TLine lastLine = layout->Line(block, lastIndex);
        // The glyphs of the lines, with a pixel or two for their edges.
        const double y0 = rect.top() + firstLine.Y - 2;
        const double y1 = rect.top() + lastLine.Y + lastLine.Natural + 2;
        view->update(QRect(0, int(std::floor(y0)) - top, view->width(),
                           int(std::ceil(y1 - std::floor(y0)))));
    }
}

void TFocusMode::RepaintAll() const {
    FEdit->viewport()->update();
}

void TFocusMode::AddDimRanges(const QTextBlock& block,
                              QList<QTextLayout::FormatRange>& ranges) const {
    if (!FEnabled)
        return;
    const int position = block.position();
    const int textLength = block.length() - 1;
    QTextCharFormat format;
    format.setForeground(FDimColor);
    auto dim = [&](int from, int to) {
        from = std::max(from, 0);
        to = std::min(to, textLength);
        if (to > from)
            ranges.append({from, to - from, format});
    };
    const int litStart = FLitStart.position() - position;
    const int litEnd = FLitEnd.position() - position;
    if (litEnd <= 0 || litStart >= textLength) { // not the caret's paragraph
        dim(0, textLength);
        return;
    }
    dim(0, litStart);
    dim(litEnd, textLength);
}
