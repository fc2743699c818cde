#include "editor/ColumnLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// A line's slot: its height in the column and how far its glyphs sit above the
// slot's top, as Qt's own layout places them.
struct TLineSlot {
    double Height = 0;
    double Adjustment = 0;
};

TLineSlot SlotOf(const QTextBlockFormat& format, const QTextLine& line, double scale) {
    TLineSlot slot;
    slot.Height = format.lineHeight(line.height(), scale);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::FixedHeight:
        slot.Adjustment = line.ascent() + std::max(line.leading(), qreal(0)) - slot.Height * 4 / 5;
        break;
    case QTextBlockFormat::MinimumHeight:
        slot.Adjustment = line.height() - slot.Height;
        break;
    default:
        break;
    }
    return slot;
}

// Keeps of the ranges only what lies on the lines that the clip shows (at
// offset, as the layout is drawn). A range on the paragraph's other lines, or
// one that only touches them, changes nothing drawn but would still send the
// paint through the slower way of drawing formats.
void KeepRangesInClip(const QTextLayout* layout, const QPointF& offset, const QRectF& clip,
                      QList<QTextLayout::FormatRange>& ranges) {
    if (ranges.isEmpty())
        return;
    const int count = layout->lineCount();
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        const double top = offset.y() + line.y();
        if (top >= clip.bottom())
            break;
        if (top + line.height() <= clip.top())
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0) {
        ranges.clear();
        return;
    }
    const int start = layout->lineAt(first).textStart();
    const QTextLine lastLine = layout->lineAt(last);
    const int end = lastLine.textStart() + lastLine.textLength() + (last == count - 1 ? 1 : 0);
    QList<QTextLayout::FormatRange> kept;
    for (QTextLayout::FormatRange range : ranges) {
        const int from = std::max(range.start, start);
        const int to = std::min(range.start + range.length, end);
        if (to <= from)
            continue;
        range.start = from;
        range.length = to - from;
        kept.append(range);
    }
    ranges.swap(kept);
}

// The colour a range only recolours the text with; invalid when its format
// does more.
QColor RecolourOf(const QTextLayout::FormatRange& range) {
    const QTextCharFormat& format = range.format;
    if (format.propertyCount() != 1 || !format.hasProperty(QTextFormat::ForegroundBrush))
        return {};
    const QBrush brush = format.foreground();
    return brush.style() == Qt::SolidPattern ? brush.color() : QColor();
}

// Draws the paragraph's lines in the clip, each in one colour, when every
// range recolours whole lines (the dimming of focus mode): a line in a range
// is drawn with that colour as its pen and the formats' colours suppressed;
// the others as they are. The same glyphs and colours the toolkit draws for
// the ranges, without its way of drawing formats (clip paths, every line drawn
// again around them), which costs a typed key far more than its line. False,
// and nothing drawn, when a range does more or covers part of a line.
bool DrawRecoloured(QPainter* painter, QTextLayout* layout, const QPointF& offset,
                    const QRectF& clip, const QList<QTextLayout::FormatRange>& ranges) {
    if (ranges.isEmpty())
        return false;
    std::vector<QColor> colours(size_t(ranges.size()));
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        colours[size_t(i)] = RecolourOf(ranges[i]);
        if (!colours[size_t(i)].isValid())
            return false;
    }
    // The lines the toolkit draws for this clip (from the last one above it).
    const int count = layout->lineCount();
    const double clipTop = clip.top() - offset.y();
    const double clipBottom = clip.bottom() - offset.y();
    int first = 0;
    int last = count;
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        if (line.y() > clipBottom) {
            last = i;
            break;
        }
        if (line.y() + line.height() < clipTop)
            first = i;
    }
    std::vector<QColor> pens(size_t(std::max(last - first, 0)));
    for (int i = first; i < last; ++i) {
        const QTextLine line = layout->lineAt(i);
        const int start = line.textStart();
        const int end = start + line.textLength();
        for (qsizetype r = 0; r < ranges.size(); ++r) {
            const int from = ranges[r].start;
            const int to = from + ranges[r].length;
            if (to <= start || from >= end)
                continue;
            if (from > start || to < end)
                return false; // part of the line
            pens[size_t(i - first)] = colours[size_t(r)];
        }
    }
    const QTextOption plain = layout->textOption();
    QTextOption recoloured = plain;
    recoloured.setFlags(plain.flags() | QTextOption::SuppressColors);
    const QPen pen = painter->pen();
    for (int i = first; i < last; ++i) {
        const QColor& colour = pens[size_t(i - first)];
        if (colour.isValid()) {
            layout->setTextOption(recoloured);
            painter->setPen(colour);
        }
        layout->lineAt(i).draw(painter, offset);
        if (colour.isValid()) {
            layout->setTextOption(plain);
            painter->setPen(pen);
        }
    }
    // The toolkit's draw lets a paragraph's shaping go unless the paragraph
    // keeps it: a draw whose clip lies above the first line does only that
    // (near enough for the toolkit's fixed-point coordinates).
    if (!layout->cacheEnabled())
        layout->draw(painter, offset, {}, QRectF(0, offset.y() - 10000, 1, 1));
    return true;
}

} // namespace

std::vector<TColumnLayout::TLineSpan> TColumnLayout::LineSpans(const QTextLayout* layout) {
    std::vector<TLineSpan> spans;
    if (!layout)
        return spans;
    spans.reserve(size_t(layout->lineCount()));
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        spans.push_back({line.textStart(), line.textLength(), line.y()});
    }
    return spans;
}

std::pair<int, int> TColumnLayout::ChangedLines(const std::vector<TLineSpan>& before,
                                                const std::vector<TLineSpan>& after, int at,
                                                int removed, int added) {
    const int count = int(after.size());
    if (int(before.size()) != count)
        return {0, count};
    // Lines before the edit that kept their span and place show the same; so
    // do lines after it whose span moved by exactly what the edit added.
    auto same = [&](int i, int shift) {
        const TLineSpan& old = before[size_t(i)];
        const TLineSpan& now = after[size_t(i)];
        return now.Start == old.Start + shift && now.Length == old.Length && now.Y == old.Y;
    };
    int first = 0;
    while (first < count && same(first, 0) &&
           after[size_t(first)].Start + after[size_t(first)].Length <= at)
        ++first;
    int last = count - 1;
    while (last >= first && before[size_t(last)].Start >= at + removed &&
           same(last, added - removed))
        --last;
    return {first, last - first + 1};
}

void TColumnLayout::Reset() {
    QTextDocument* doc = document();
    FValid = true;
    FPageWidth = doc->pageSize().width();
    FMargin = doc->documentMargin();
    const QPaintDevice* device = paintDevice();
    FScale = device ? device->logicalDpiY() / 96.0 : 1.0;

    const QTextBlock first = doc->firstBlock();
    const QFontMetricsF metrics(first.charFormat().font());
    FAverageChar = std::max(1.0, metrics.averageCharWidth());
    const QTextBlockFormat format = first.blockFormat();
    FEstimatedLine = format.lineHeight(metrics.lineSpacing(), FScale);
    FEstimatedMargins = (format.topMargin() + format.bottomMargin()) * FScale;

    ReleaseShaped();
    std::vector<double> heights;
    heights.reserve(size_t(doc->blockCount()));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.clearLayout();
        heights.push_back(EstimatedHeight(block));
    }
    FHeights.Assign(std::move(heights));
    FAnchor = 0;
    FPendingShift = 0;
    EmitSizeIfChanged();
    emit update(QRectF());
}

double TColumnLayout::EstimatedHeight(const QTextBlock& block) const {
    const double width = std::max(1.0, FPageWidth - 2 * FMargin);
    const double lines = std::max(1.0, std::ceil((block.length() - 1) * FAverageChar / width));
    return lines * FEstimatedLine + FEstimatedMargins;
}

double TColumnLayout::LayoutParagraph(const QTextBlock& block) const {
    const QTextDocument* doc = document();
    const QTextBlockFormat format = block.blockFormat();
    QTextLayout* layout = block.layout();

    QTextOption option = doc->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || FPageWidth < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);

    const double left = format.leftMargin();
    const double right = format.rightMargin();
    const double width = FPageWidth - 2 * FMargin - left - right;
    const bool rightToLeft = direction == Qt::RightToLeft;

    double y = 0;
    bool firstLine = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        const double indent = firstLine ? format.textIndent() : 0;
        firstLine = false;
        line.setLineWidth(std::max(0.0, width - indent));
        const TLineSlot slot = SlotOf(format, line, FScale);
        line.setPosition(QPointF(left + (rightToLeft ? 0 : indent), y - slot.Adjustment));
        y += slot.Height;
    }
    layout->endLayout();
    // Lines are relative to the paragraph; the paragraph's place comes from the
    // heights, so it never needs moving.
    layout->setPosition(QPointF(0, 0));
    return TopMargin(format) + y + format.bottomMargin() * FScale;
}

bool TColumnLayout::EnsureLaidOut(int index, const QTextBlock& block) const {
    if (FHeights.Exact(index) && block.layout()->lineCount() > 0)
        return false;
    const double before = FHeights.At(index);
    const bool estimated = !FHeights.Exact(index);
    FHeights.SetExact(index, LayoutParagraph(block));
    // What the view shows stays in place when an estimate above it turns
    // exact: the view moves with its anchor.
    const double shift = FHeights.At(index) - before;
    if (estimated && index < FAnchor && shift != 0) {
        FPendingShift += shift;
        if (!FPainting)
            FlushShift();
    }
    return true;
}

void TColumnLayout::FlushShift() const {
    const double shift = FPendingShift;
    FPendingShift = 0;
    if (shift != 0 && OnShiftAboveAnchor)
        OnShiftAboveAnchor(shift);
}

int TColumnLayout::ParagraphAt(double y) const {
    // Laying a paragraph out moves only those after it: step on until the
    // paragraph found, exact, holds y.
    const int count = FHeights.Count();
    int index = FHeights.IndexAt(y - FMargin);
    QTextBlock block = document()->findBlockByNumber(index);
    bool changed = EnsureLaidOut(index, block);
    while (index + 1 < count && Top(index + 1) <= y) {
        ++index;
        block = block.next();
        changed = EnsureLaidOut(index, block) || changed;
    }
    if (changed && !FPainting)
        EmitSizeIfChanged();
    return index;
}

void TColumnLayout::AnchorView(double top, double bottom) {
    FAnchor = 0;
    const int count = FHeights.Count();
    if (count == 0)
        return;
    const int first = FHeights.IndexAt(top - FMargin);
    FAnchor = first;
    for (int index = first; index < count && Top(index) < bottom; ++index) {
        if (FHeights.Exact(index)) {
            FAnchor = index;
            return;
        }
    }
}

bool TColumnLayout::LayOutView(double top, double bottom) {
    const int count = FHeights.Count();
    if (!FValid || count == 0)
        return false;
    int index = FHeights.IndexAt(top - FMargin);
    QTextBlock block = document()->findBlockByNumber(index);
    bool moved = false;
    bool changed = false;
    for (; index < count && block.isValid() && Top(index) < bottom && !moved;
         ++index, block = block.next()) {
        moved = index < FAnchor && !FHeights.Exact(index);
        changed = EnsureLaidOut(index, block) || changed;
    }
    if (changed)
        EmitSizeIfChanged();
    return moved;
}

void TColumnLayout::EmitSizeIfChanged() const {
    const QSizeF size = documentSize();
    if (size != FReportedSize) {
        FReportedSize = size;
        emit const_cast<TColumnLayout*>(this)->documentSizeChanged(size);
    }
}

void TColumnLayout::KeepShaped(const QTextBlock& block) {
    if (!FShaped.isNull() && FShaped.block() == block)
        return;
    ReleaseShaped();
    FShaped = QTextCursor(block);
    block.layout()->setCacheEnabled(true);
}

void TColumnLayout::ReleaseShaped() {
    if (FShaped.isNull())
        return;
    if (const QTextBlock shaped = FShaped.block(); shaped.isValid())
        shaped.layout()->setCacheEnabled(false);
    FShaped = QTextCursor();
}

void TColumnLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    if (doc->pageSize().isNull()) {
        // Laid out once the page has a size again.
        FValid = false;
        return;
    }
    const int characters = doc->characterCount();
    if (!FValid || doc->pageSize().width() != FPageWidth || doc->documentMargin() != FMargin ||
        (from == 0 && charsRemoved == 0 && charsAdded >= characters - 1)) {
        Reset();
        return;
    }

    const QTextBlock firstBlock = doc->findBlock(std::clamp(from, 0, characters - 1));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(from + charsAdded, 0, characters - 1));
    const int first = firstBlock.blockNumber();
    const int newCount = lastBlock.blockNumber() - first + 1;
    const int delta = doc->blockCount() - FHeights.Count();
    const int oldCount = newCount - delta;
    if (first < 0 || newCount < 1 || oldCount < 1 || first + oldCount > FHeights.Count()) {
        Reset(); // not a change this bookkeeping can follow
        return;
    }

    const double oldTop = Top(first);
    double oldHeight = 0;
    for (int i = 0; i < oldCount; ++i)
        oldHeight += FHeights.At(first + i);

    // An edit of laid-out text is laid out at once, unless it made so many
    // paragraphs that a paint is better placed to lay out those it shows.
    const bool eager = (FHeights.Exact(first) || FHeights.Exact(first + oldCount - 1)) &&
                       newCount <= EagerParagraphs;
    std::vector<double> heights;
    heights.reserve(size_t(newCount));
    // The paragraph being typed in keeps its shaped glyphs for the paint that
    // follows; the one that kept them before lets them go at its next paint.
    // A cursor follows that paragraph through edits, unlike a block handle.
    ReleaseShaped();
    const bool shaped = eager && newCount == 1;
    FShaped = shaped ? QTextCursor(firstBlock) : QTextCursor();
    // An edit inside one laid-out paragraph usually changes a line or two of
    // it: the old lines tell which, so that only those are painted again.
    std::vector<TLineSpan> oldLines;
    if (shaped && oldCount == 1 && FHeights.Exact(first))
        oldLines = LineSpans(firstBlock.layout());
    QTextBlock block = firstBlock;
    for (int i = 0; i < newCount; ++i, block = block.next()) {
        block.clearLayout();
        if (shaped)
            block.layout()->setCacheEnabled(true);
        heights.push_back(eager ? LayoutParagraph(block) : EstimatedHeight(block));
    }
    FHeights.Splice(first, oldCount, heights, eager);
    // The anchor stays with its paragraph; in the edited ones, at their start.
    if (FAnchor >= first + oldCount)
        FAnchor += delta;
    else if (FAnchor > first)
        FAnchor = first;

    double newHeight = 0;
    for (const double h : heights)
        newHeight += h;
    const double wide = std::max(FPageWidth, 1.0) + 2 * FMargin;
    if (delta == 0 && newHeight == oldHeight) {
        double top = oldTop;
        double height = oldHeight;
        if (!oldLines.empty()) {
            const auto [firstChanged, changedCount] =
                ChangedLines(oldLines, LineSpans(firstBlock.layout()), from - firstBlock.position(),
                             charsRemoved, charsAdded);
            height = 0;
            if (changedCount > 0) {
                // The lines' slots, and their glyphs where they reach beyond.
                const QTextBlockFormat format = firstBlock.blockFormat();
                const QTextLayout* layout = firstBlock.layout();
                const QTextLine firstLine = layout->lineAt(firstChanged);
                const QTextLine lastLine = layout->lineAt(firstChanged + changedCount - 1);
                const TLineSlot firstSlot = SlotOf(format, firstLine, FScale);
                const TLineSlot lastSlot = SlotOf(format, lastLine, FScale);
                const double blockTop = oldTop + TopMargin(format);
                top = blockTop + std::min(firstLine.y() + firstSlot.Adjustment, firstLine.y());
                const double bottom =
                    blockTop + std::max(lastLine.y() + lastSlot.Adjustment + lastSlot.Height,
                                        lastLine.y() + lastLine.height());
                height = bottom - top;
            }
        }
        if (height > 0)
            emit update(QRectF(0, top, wide, height));
    } else
        emit update(QRectF(0, oldTop, wide, 1e9)); // what follows moved
    EmitSizeIfChanged();
}

QRectF TColumnLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!FValid || !block.isValid())
        return QRectF();
    const int index = block.blockNumber();
    if (index < 0 || index >= FHeights.Count())
        return QRectF();
    if (EnsureLaidOut(index, block) && !FPainting)
        EmitSizeIfChanged();
    const QTextBlockFormat format = block.blockFormat();
    const double top = Top(index) + TopMargin(format);
    const double height = FHeights.At(index) - TopMargin(format) - format.bottomMargin() * FScale;
    return QRectF(FMargin, top, std::max(0.0, FPageWidth - 2 * FMargin), height);
}

double TColumnLayout::LineTop(const QTextBlock& block, int line) const {
    const QRectF rect = blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || line < 0 || line >= layout->lineCount())
        return rect.top();
    const QTextLine textLine = layout->lineAt(line);
    return rect.top() + textLine.y() + SlotOf(block.blockFormat(), textLine, FScale).Adjustment;
}

double TColumnLayout::LineHeight(const QTextBlock& block, int line) const {
    const QRectF rect = blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || line < 0 || line >= layout->lineCount())
        return rect.height();
    return SlotOf(block.blockFormat(), layout->lineAt(line), FScale).Height;
}

void TColumnLayout::SetRoomBelow(double room) {
    room = std::max(0.0, room);
    if (room == FRoomBelow)
        return;
    FRoomBelow = room;
    EmitSizeIfChanged();
}

int TColumnLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    if (!FValid || FHeights.Count() == 0)
        return -1;
    const QTextDocument* doc = document();
    if (point.y() < FMargin)
        return accuracy == Qt::ExactHit ? -1 : 0;
    const int index = ParagraphAt(point.y());
    const QTextBlock block = doc->findBlockByNumber(index);
    const QRectF rect = blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return accuracy == Qt::ExactHit ? -1 : block.position();

    // The line whose slot holds y; above the first or below the last, those.
    int lineIndex = 0;
    const QTextBlockFormat format = block.blockFormat();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (rect.top() + line.y() + SlotOf(format, line, FScale).Adjustment <= point.y())
            lineIndex = i;
        else
            break;
    }
    const QTextLine line = layout->lineAt(lineIndex);
    const double x = point.x() - rect.left();
    if (accuracy == Qt::ExactHit) {
        const TLineSlot slot = SlotOf(format, line, FScale);
        const double lineTop = rect.top() + line.y() + slot.Adjustment;
        if (x < line.x() || x > line.x() + line.naturalTextWidth() || point.y() < lineTop ||
            point.y() >= lineTop + slot.Height)
            return -1;
    }
    return block.position() + line.xToCursor(x);
}

void TColumnLayout::draw(QPainter* painter, const PaintContext& context) {
    if (!FValid || FHeights.Count() == 0)
        return;
    const QTextDocument* doc = document();
    const QRectF clip =
        context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;

    painter->save();
    FPainting = true;
    painter->setPen(context.palette.color(QPalette::Text));
    int index = ParagraphAt(clip.top());
    for (QTextBlock block = doc->findBlockByNumber(index); block.isValid();
         block = block.next(), ++index) {
        const double top = Top(index);
        if (top > clip.bottom())
            break;
        EnsureLaidOut(index, block);
        const QTextBlockFormat format = block.blockFormat();
        const QPointF offset(FMargin, top + TopMargin(format));
        const int position = block.position();
        const int length = block.length();
        QTextLayout* layout = block.layout();
        if (context.cursorPosition >= position && context.cursorPosition < position + length)
            KeepShaped(block);

        QList<QTextLayout::FormatRange> selections;
        if (OnBlockFormats) {
            OnBlockFormats(block, selections);
            KeepRangesInClip(layout, offset, clip, selections);
        }
        const qsizetype ownRanges = selections.size();
        for (const Selection& range : context.selections) {
            const int start = range.cursor.selectionStart() - position;
            const int end = range.cursor.selectionEnd() - position;
            if (start < length && end > 0 && end > start) {
                QTextLayout::FormatRange r;
                r.start = start;
                r.length = end - start;
                r.format = range.format;
                selections.append(r);
            } else if (!range.cursor.hasSelection() &&
                       range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(range.cursor.position())) {
                const QTextLine line =
                    layout->lineForTextPosition(range.cursor.position() - position);
                QTextLayout::FormatRange r;
                r.start = line.textStart();
                r.length = line.textLength();
                if (r.start + r.length == length - 1)
                    ++r.length; // the paragraph end
                r.format = range.format;
                selections.append(r);
            }
        }
        // A selection in the paragraph keeps the toolkit's drawing of formats.
        if (selections.size() != ownRanges ||
            !DrawRecoloured(painter, layout, offset, clip, selections))
            layout->draw(painter, offset, selections, clip);
        if (OnDrawBlock)
            OnDrawBlock(painter, block, offset, clip);

        int caret = context.cursorPosition;
        if (caret < -1)
            caret = layout->preeditAreaPosition() - (caret + 2) + position;
        if (caret >= position && caret < position + length)
            layout->drawCursor(painter, offset, caret - position, cursorWidth);
    }
    FPainting = false;
    painter->restore();
    // Estimates replaced while painting reach the view after the paint.
    if (documentSize() != FReportedSize || FPendingShift != 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                FlushShift();
                EmitSizeIfChanged();
            },
            Qt::QueuedConnection);
}
