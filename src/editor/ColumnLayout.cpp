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

// What an edit put in the paragraph at `from`: a typed key's character is
// read alone; the paragraph's whole text is copied only for a large change
// (a cursor would ask the layout to place itself, and a fragment's text may
// be most of the paragraph's).
QString AddedText(const QTextBlock& block, int from, int count) {
    if (count > 256)
        return block.text().mid(from - block.position(), count);
    const QTextDocument* doc = block.document();
    QString text(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        text[i] = doc->characterAt(from + i);
    return text;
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
    FCaretCache.Revision = -1;
    FShapedRun.Layout.reset();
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
    FPieces.clear();
    FPieces.resize(size_t(doc->blockCount()));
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

QTextOption TColumnLayout::OptionFor(const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection direction = block.textDirection();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    if (format.nonBreakableLines() || FPageWidth < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    return option;
}

double
TColumnLayout::LayOutLines(QTextLayout* layout, const QTextBlockFormat& format, bool paragraphStart,
                           double y,
                           const std::function<void(const QTextLine& line, double slotTop,
                                                    double slotHeight, double next)>& each) const {
    const double left = format.leftMargin();
    const double right = format.rightMargin();
    const double width = FPageWidth - 2 * FMargin - left - right;
    const bool rightToLeft = layout->textOption().textDirection() == Qt::RightToLeft;
    bool firstLine = paragraphStart;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        const double indent = firstLine ? format.textIndent() : 0;
        firstLine = false;
        line.setLineWidth(std::max(0.0, width - indent));
        const TLineSlot slot = SlotOf(format, line, FScale);
        line.setPosition(QPointF(left + (rightToLeft ? 0 : indent), y - slot.Adjustment));
        // The slot's top as the line reports it (its place is kept in 1/64
        // pixels), so that lines laid out in pieces or whole say the same.
        y += slot.Height;
        if (each)
            each(line, line.y() + slot.Adjustment, slot.Height, y);
    }
    layout->endLayout();
    return y;
}

bool TColumnLayout::WantsPieces(const QTextBlock& block, bool inPieces) const {
    // Text being composed by an input method lives in the paragraph's own
    // layout: the paragraph is laid out whole meanwhile.
    if (!block.layout()->preeditAreaText().isEmpty())
        return false;
    const int length = block.length() - 1;
    return length >= (inPieces ? FPieceThreshold * 3 / 4 : FPieceThreshold);
}

void TColumnLayout::SetPieceThreshold(int characters) {
    FPieceThreshold = std::max(characters, 1);
    if (FValid)
        Reset();
}

std::unique_ptr<QTextLayout> TColumnLayout::MakePiece(const QTextBlock& block, const QString& text,
                                                      int from, int to) const {
    auto layout = std::make_unique<QTextLayout>(text.mid(from, to - from),
                                                document()->defaultFont(), paintDevice());
    layout->setTextOption(OptionFor(block));
    // The paragraph's formats over the piece, one range per run of a format.
    QList<QTextLayout::FormatRange> formats;
    const int position = block.position();
    int lastFormat = -1;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fragmentStart = fragment.position() - position;
        const int start = std::max(fragmentStart, from) - from;
        const int end = std::min(fragmentStart + fragment.length(), to) - from;
        if (end <= start)
            continue;
        if (fragment.charFormatIndex() == lastFormat &&
            formats.last().start + formats.last().length == start) {
            formats.last().length += end - start;
            continue;
        }
        formats.append({start, end - start, fragment.charFormat()});
        lastFormat = fragment.charFormatIndex();
    }
    layout->setFormats(formats);
    return layout;
}

TLongParagraph::TMakeLines TColumnLayout::LineMaker(const QTextBlock& block, bool keep) const {
    return [this, block, keep](const QString& text, int from, int to, double top) {
        std::unique_ptr<QTextLayout> layout = MakePiece(block, text, from, to);
        layout->setCacheEnabled(keep);
        std::vector<TLongParagraph::TLine> lines;
        LayOutLines(layout.get(), block.blockFormat(), from == 0, top,
                    [&](const QTextLine& line, double slotTop, double slotHeight, double next) {
                        lines.push_back({from + line.textStart(), line.textLength(), slotTop,
                                         slotHeight, line.y(), line.ascent(), line.descent(),
                                         line.height(), next});
                    });
        if (keep) {
            FMadePiece.From = from;
            FMadePiece.Layout = std::move(layout);
        }
        return lines;
    };
}

void TColumnLayout::KeepEditedLines(const QTextBlock& block, const TLongParagraph& paragraph) {
    std::unique_ptr<QTextLayout> layout = std::move(FMadePiece.Layout);
    if (!layout)
        return;
    const auto& lines = paragraph.Lines();
    const int from = FMadePiece.From;
    const int first = paragraph.LineIndexAt(from);
    if (lines[size_t(first)].Start != from)
        return;
    // The last two lines of a piece cut short of the paragraph's end may
    // break otherwise in it; the others are kept only where they are the
    // paragraph's lines, in the same places.
    const int count = layout->lineCount();
    const bool toEnd = from + int(layout->text().size()) >= int(paragraph.Text().size());
    const int limit = std::min(toEnd ? count : count - 2, int(lines.size()) - first);
    int trusted = 0;
    for (; trusted < limit; ++trusted) {
        const QTextLine line = layout->lineAt(trusted);
        const TLongParagraph::TLine& kept = lines[size_t(first + trusted)];
        if (kept.Start != from + line.textStart() || kept.Length != line.textLength() ||
            kept.Y != line.y())
            break;
    }
    if (trusted == 0)
        return;
    FShapedRun.Layout = std::move(layout);
    FShapedRun.Revision = document()->revision();
    FShapedRun.Block = block.position();
    FShapedRun.ByEdit = true;
    FShapedRun.First = first;
    FShapedRun.Last = first + trusted - 1;
    FShapedRun.TextStart = from;
    FShapedRun.TextEnd =
        lines[size_t(FShapedRun.Last)].Start + lines[size_t(FShapedRun.Last)].Length;
}

std::unique_ptr<QTextLayout> TColumnLayout::ShapeLines(const QTextBlock& block,
                                                       const TLongParagraph& paragraph, int first,
                                                       int last, int& textStart, int& textEnd,
                                                       int& firstLine) const {
    const auto& lines = paragraph.Lines();
    const int count = int(lines.size());
    first = std::clamp(first - 1, 0, count - 1);
    last = std::clamp(last + 1, first, count - 1);
    textStart = lines[size_t(first)].Start;
    firstLine = first;
    const int end = lines[size_t(last)].Start + lines[size_t(last)].Length;
    std::unique_ptr<QTextLayout> layout = MakePiece(block, paragraph.Text(), textStart, end);
    textEnd = end;
    layout->setCacheEnabled(true); // kept for more questions and paints
    LayOutLines(layout.get(), block.blockFormat(), first == 0, paragraph.ExactTop(first), {});
    return layout;
}

QTextLayout& TColumnLayout::ShapedRun(const QTextBlock& block, const TLongParagraph& paragraph,
                                      int first, int last, int shapeFirst, int shapeLast) const {
    auto& kept = FShapedRun;
    const int revision = document()->revision();
    const int count = int(paragraph.Lines().size());
    // The lines and their neighbours must be in it: a line's ends are placed
    // as in the whole paragraph only between other lines.
    if (!(kept.Layout && kept.Revision == revision && kept.Block == block.position() &&
          kept.First <= std::max(first - 1, 0) && kept.Last >= std::min(last + 1, count - 1))) {
        kept.Layout = ShapeLines(block, paragraph, shapeFirst, shapeLast, kept.TextStart,
                                 kept.TextEnd, kept.First);
        kept.Last = kept.First + kept.Layout->lineCount() - 1;
        kept.Revision = revision;
        kept.Block = block.position();
        kept.ByEdit = false;
    }
    return *kept.Layout;
}

const QTextLayout& TColumnLayout::ShapedAround(const QTextBlock& block,
                                               const TLongParagraph& paragraph, int index,
                                               int& textStart, int& firstLine) const {
    // Right after an edit only the line asked about; otherwise a run of
    // lines, for the questions that follow.
    const bool run = FShapedRun.Revision == document()->revision() &&
                     FShapedRun.Block == block.position() && !FShapedRun.ByEdit;
    const QTextLayout& layout = ShapedRun(block, paragraph, index, index,
                                          run ? index - 8 : index - 1, run ? index + 24 : index);
    textStart = FShapedRun.TextStart;
    firstLine = FShapedRun.First;
    return layout;
}

const TLongParagraph* TColumnLayout::Pieces(const QTextBlock& block, int line) const {
    if (!FValid || !block.isValid())
        return nullptr;
    const int index = block.blockNumber();
    if (index < 0 || index >= FHeights.Count())
        return nullptr;
    EnsureLaidOut(index, block);
    const TLongParagraph* pieces = FPieces[size_t(index)].get();
    if (!pieces || line < 0)
        return pieces;
    if (line == std::numeric_limits<int>::max())
        FinishPending(index, block);
    // Only as far as the line asked for (and a slice more).
    while (pieces->PendingLine() >= 0 && line >= pieces->PendingLine())
        FinishPending(index, block, pieces->PendingTop() + SliceHeight());
    return pieces;
}

const TLongParagraph* TColumnLayout::PiecesAt(const QTextBlock& block, int positionInBlock) const {
    const TLongParagraph* pieces = Pieces(block, -1);
    while (pieces && positionInBlock >= pieces->PendingStart())
        FinishPending(block.blockNumber(), block, pieces->PendingTop() + SliceHeight());
    return pieces;
}

const TLongParagraph* TColumnLayout::PiecesAtY(const QTextBlock& block, double y) const {
    const TLongParagraph* pieces = Pieces(block, -1);
    if (pieces && y >= pieces->PendingTop())
        FinishPending(block.blockNumber(), block, y + SliceHeight());
    return pieces;
}

void TColumnLayout::FinishPending(int index, const QTextBlock& block, double stopBelow) const {
    TLongParagraph* pieces = FPieces[size_t(index)].get();
    if (!pieces || pieces->PendingLine() < 0)
        return;
    const double from = pieces->PendingTop();
    pieces->Finish(LineMaker(block), stopBelow);
    // Lines shaped before were counted as the paragraph's up to where they
    // waited: shaped again when next asked for (a paint may be drawing them).
    FCaretCache.Revision = -1;
    FShapedRun.Revision = -1;
    const QTextBlockFormat format = block.blockFormat();
    const double before = FHeights.At(index);
    FHeights.Set(index, TopMargin(format) + pieces->Height() + format.bottomMargin() * FScale);
    const double shift = FHeights.At(index) - before;
    if (index < FAnchor && shift != 0) {
        FPendingShift += shift;
        if (!FPainting)
            FlushShift();
    }
    const QRectF below(0, Top(index) + TopMargin(format) + from,
                       std::max(FPageWidth, 1.0) + 2 * FMargin, 1e9);
    auto* self = const_cast<TColumnLayout*>(this);
    if (FPainting) // the paint goes on with these lines; what lies beyond, after it
        QMetaObject::invokeMethod(
            self, [self, below] { emit self->update(below); }, Qt::QueuedConnection);
    else {
        emit self->update(below);
        EmitSizeIfChanged();
    }
}

void TColumnLayout::FinishSomePending() {
    // A slice at a time, between events, so that a key typed meanwhile waits
    // for no more than a slice.
    if (!FValid)
        return; // laid out again when valid
    const double slice = SliceHeight();
    for (int index = 0; index < int(FPieces.size()); ++index) {
        const TLongParagraph* pieces = FPieces[size_t(index)].get();
        if (!pieces || pieces->PendingLine() < 0)
            continue;
        FinishPending(index, document()->findBlockByNumber(index), pieces->PendingTop() + slice);
        FFinishTimer.start(0); // until none waits
        return;
    }
}

bool TColumnLayout::InPieces(const QTextBlock& block) const {
    return Pieces(block, -1) != nullptr;
}

bool TColumnLayout::LaidOut(const QTextBlock& block) const {
    if (!FValid || !block.isValid() || FHeights.Count() != document()->blockCount())
        return false;
    const int index = block.blockNumber();
    return index >= 0 && index < FHeights.Count() && FHeights.Exact(index) &&
           (FPieces[size_t(index)] != nullptr || block.layout()->lineCount() > 0);
}

bool TColumnLayout::LinesWait(const QTextBlock& block) const {
    if (!LaidOutInPieces(block))
        return false;
    return FPieces[size_t(block.blockNumber())]->PendingLine() >= 0;
}

bool TColumnLayout::LaidOutInPieces(const QTextBlock& block) const {
    if (!FValid || !block.isValid() || FHeights.Count() != document()->blockCount())
        return false;
    const int index = block.blockNumber();
    return index >= 0 && index < FHeights.Count() && FPieces[size_t(index)] != nullptr;
}

double TColumnLayout::LayoutParagraph(int index, const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    std::unique_ptr<TLongParagraph>& pieces = FPieces[size_t(index)];
    if (WantsPieces(block, pieces != nullptr)) {
        if (!pieces)
            pieces = std::make_unique<TLongParagraph>();
        pieces->LayOut(block.text(), LineMaker(block));
        QTextBlock(block).clearLayout(); // lines of an earlier whole layout
        return TopMargin(format) + pieces->Height() + format.bottomMargin() * FScale;
    }
    pieces.reset();
    QTextLayout* layout = block.layout();
    layout->setTextOption(OptionFor(block));
    const double y = LayOutLines(layout, format, true, 0, {});
    // Lines are relative to the paragraph; the paragraph's place comes from the
    // heights, so it never needs moving.
    layout->setPosition(QPointF(0, 0));
    return TopMargin(format) + y + format.bottomMargin() * FScale;
}

bool TColumnLayout::EnsureLaidOut(int index, const QTextBlock& block) const {
    if (FHeights.Exact(index) && (FPieces[size_t(index)] || block.layout()->lineCount() > 0))
        return false;
    FCaretCache.Revision = -1;
    const double before = FHeights.At(index);
    const bool estimated = !FHeights.Exact(index);
    FHeights.SetExact(index, LayoutParagraph(index, block));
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
    FViewBottom = bottom;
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
    FCaretCache.Revision = -1;
    FShapedRun.Layout.reset();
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
    // The pieces follow their paragraphs. A long paragraph edited in place
    // keeps its lines and lays out again only those the edit changed.
    std::unique_ptr<TLongParagraph> edited;
    if (oldCount == 1 && newCount == 1)
        edited = std::move(FPieces[size_t(first)]);
    if (oldCount == newCount) {
        for (int i = 0; i < newCount; ++i)
            FPieces[size_t(first + i)].reset();
    } else {
        std::vector<std::unique_ptr<TLongParagraph>> none(static_cast<size_t>(newCount));
        const auto at = FPieces.erase(FPieces.begin() + first, FPieces.begin() + first + oldCount);
        FPieces.insert(at, std::make_move_iterator(none.begin()),
                       std::make_move_iterator(none.end()));
    }
    const bool inPieces = eager && edited && WantsPieces(firstBlock, true);
    // Lines that waited, laid out first for an edit among them, may show
    // otherwise than before.
    const bool waited =
        inPieces && edited->PendingStart() <= from - firstBlock.position() + charsRemoved;
    TLongParagraph::TChange change;
    // The paragraph being typed in keeps its shaped glyphs for the paint that
    // follows; the one that kept them before lets them go at its next paint.
    // A cursor follows that paragraph through edits, unlike a block handle.
    ReleaseShaped();
    const bool shaped = eager && newCount == 1 && !inPieces;
    FShaped = shaped ? QTextCursor(firstBlock) : QTextCursor();
    // An edit inside one laid-out paragraph usually changes a line or two of
    // it: the old lines tell which, so that only those are painted again.
    std::vector<TLineSpan> oldLines;
    if (shaped && oldCount == 1 && FHeights.Exact(first))
        oldLines = LineSpans(firstBlock.layout());
    if (inPieces) {
        // Lines past the view and a few more wait (see PendingLine); a paint
        // of what scrolls into view lays out what it shows.
        const double stopBelow =
            FViewBottom + 4 * FEstimatedLine - Top(first) - TopMargin(firstBlock.blockFormat());
        change = edited->Edit(from - firstBlock.position(), charsRemoved,
                              AddedText(firstBlock, from, charsAdded), LineMaker(firstBlock, true),
                              stopBelow);
        if (edited->PendingLine() >= 0)
            FFinishTimer.start(FinishDelayMs);
        if (edited->Text().size() == firstBlock.length() - 1)
            KeepEditedLines(firstBlock, *edited);
        else { // not an edit in place after all
            edited->LayOut(firstBlock.text(), LineMaker(firstBlock));
            change = {0, int(edited->Lines().size())};
        }
        FMadePiece.Layout.reset();
        const QTextBlockFormat format = firstBlock.blockFormat();
        heights.push_back(TopMargin(format) + edited->Height() + format.bottomMargin() * FScale);
        FPieces[size_t(first)] = std::move(edited);
    } else {
        QTextBlock block = firstBlock;
        for (int i = 0; i < newCount; ++i, block = block.next()) {
            block.clearLayout();
            if (shaped)
                block.layout()->setCacheEnabled(true);
            heights.push_back(eager ? LayoutParagraph(first + i, block) : EstimatedHeight(block));
        }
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
    if (delta == 0 && newHeight == oldHeight && !waited) {
        double top = oldTop;
        double height = oldHeight;
        if (inPieces) {
            height = 0;
            const auto& lines = FPieces[size_t(first)]->Lines();
            if (change.Count > 0) {
                // The lines' slots, and their glyphs where they reach beyond.
                const TLongParagraph::TLine& a = lines[size_t(change.First)];
                const TLongParagraph::TLine& b = lines[size_t(change.First + change.Count - 1)];
                const double blockTop = oldTop + TopMargin(firstBlock.blockFormat());
                top = blockTop + std::min(a.Top, a.Y);
                height = blockTop + std::max(b.Top + b.Height, b.Y + b.Natural) - top;
            }
        } else if (!oldLines.empty()) {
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
    } else if (inPieces && change.Count > 0) {
        // What follows the changed lines moved.
        const TLongParagraph::TLine& a = FPieces[size_t(first)]->Lines()[size_t(change.First)];
        const double top = oldTop + TopMargin(firstBlock.blockFormat()) + std::min(a.Top, a.Y);
        emit update(QRectF(0, top, wide, 1e9));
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
    if (const TLongParagraph* pieces = Pieces(block, line)) {
        const auto& lines = pieces->Lines();
        if (line < 0 || line >= int(lines.size()))
            return rect.top();
        return rect.top() + lines[size_t(line)].Top;
    }
    const QTextLayout* layout = block.layout();
    if (!layout || line < 0 || line >= layout->lineCount())
        return rect.top();
    const QTextLine textLine = layout->lineAt(line);
    return rect.top() + textLine.y() + SlotOf(block.blockFormat(), textLine, FScale).Adjustment;
}

double TColumnLayout::LineHeight(const QTextBlock& block, int line) const {
    const QRectF rect = blockBoundingRect(block);
    if (const TLongParagraph* pieces = Pieces(block, line)) {
        const auto& lines = pieces->Lines();
        if (line < 0 || line >= int(lines.size()))
            return rect.height();
        return lines[size_t(line)].Height;
    }
    const QTextLayout* layout = block.layout();
    if (!layout || line < 0 || line >= layout->lineCount())
        return rect.height();
    return SlotOf(block.blockFormat(), layout->lineAt(line), FScale).Height;
}

int TColumnLayout::LineCount(const QTextBlock& block) const {
    blockBoundingRect(block); // lays it out
    if (const TLongParagraph* pieces = Pieces(block))
        return int(pieces->Lines().size());
    return block.isValid() ? block.layout()->lineCount() : 0;
}

TColumnLayout::TLine TColumnLayout::Line(const QTextBlock& block, int index) const {
    const QRectF rect = blockBoundingRect(block);
    TLine result;
    if (const TLongParagraph* pieces = Pieces(block, index)) {
        const auto& lines = pieces->Lines();
        if (index < 0 || index >= int(lines.size()))
            return result;
        const TLongParagraph::TLine& line = lines[size_t(index)];
        return {line.Start, line.Length, rect.top() + line.Top, line.Height,
                line.Y,     line.Ascent, line.Descent,          line.Natural};
    }
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || index < 0 || index >= layout->lineCount())
        return result;
    const QTextLine line = layout->lineAt(index);
    const TLineSlot slot = SlotOf(block.blockFormat(), line, FScale);
    return {line.textStart(), line.textLength(), rect.top() + line.y() + slot.Adjustment,
            slot.Height,      line.y(),          line.ascent(),
            line.descent(),   line.height()};
}

int TColumnLayout::LineIndexAt(const QTextBlock& block, int positionInBlock) const {
    blockBoundingRect(block);
    if (const TLongParagraph* pieces = PiecesAt(block, positionInBlock))
        return pieces->LineIndexAt(positionInBlock);
    if (!block.isValid())
        return -1;
    const QTextLine line = block.layout()->lineForTextPosition(positionInBlock);
    return line.isValid() ? line.lineNumber() : -1;
}

double TColumnLayout::CursorX(const QTextBlock& block, int positionInBlock) const {
    blockBoundingRect(block);
    if (const TLongParagraph* pieces = PiecesAt(block, positionInBlock)) {
        const int index = pieces->LineIndexAt(positionInBlock);
        int start = 0;
        int firstLine = 0;
        const QTextLayout& piece = ShapedAround(block, *pieces, index, start, firstLine);
        return piece.lineAt(index - firstLine).cursorToX(positionInBlock - start);
    }
    if (!block.isValid())
        return 0;
    const QTextLine line = block.layout()->lineForTextPosition(positionInBlock);
    return line.isValid() ? line.cursorToX(positionInBlock) : 0;
}

int TColumnLayout::CursorAt(const QTextBlock& block, int index, double x) const {
    blockBoundingRect(block);
    if (const TLongParagraph* pieces = Pieces(block, index)) {
        int start = 0;
        int firstLine = 0;
        const QTextLayout& piece = ShapedAround(block, *pieces, index, start, firstLine);
        return start + piece.lineAt(index - firstLine).xToCursor(x);
    }
    if (!block.isValid() || index < 0 || index >= block.layout()->lineCount())
        return 0;
    return block.layout()->lineAt(index).xToCursor(x);
}

int TColumnLayout::CursorWidth() const {
    bool ok = false;
    const int width = property("cursorWidth").toInt(&ok);
    return ok ? width : 1;
}

QRectF TColumnLayout::CaretRect(int position) const {
    const int revision = document()->revision();
    if (FCaretCache.Revision != revision || FCaretCache.Position != position) {
        FCaretCache.Rect = CaretRectOf(position);
        FCaretCache.Revision = revision;
        FCaretCache.Position = position;
    }
    return FCaretCache.Rect;
}

QRectF TColumnLayout::CaretRectOf(int position) const {
    const int width = CursorWidth();
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QRectF();
    const QRectF rect = blockBoundingRect(block);
    const int inBlock = position - block.position();
    const int index = LineIndexAt(block, inBlock);
    if (index < 0)
        return QRectF(rect.left(), rect.top(), width, 10);
    if (const TLongParagraph* pieces = Pieces(block, index)) {
        const TLongParagraph::TLine& line = pieces->Lines()[size_t(index)];
        return QRectF(rect.left() + CursorX(block, inBlock), rect.top() + line.Y, width,
                      line.Natural);
    }
    const QTextLine line = block.layout()->lineAt(index);
    return QRectF(rect.left() + line.cursorToX(inBlock), rect.top() + line.y(), width,
                  line.height());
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
    if (const TLongParagraph* pieces = PiecesAtY(block, point.y() - rect.top())) {
        // The line whose slot holds y, compared as for a whole paragraph.
        const auto& lines = pieces->Lines();
        const auto after = std::upper_bound(
            lines.begin(), lines.end(), point.y(),
            [&](double y, const TLongParagraph::TLine& line) { return y < rect.top() + line.Top; });
        const int lineIndex = std::max(int(after - lines.begin()) - 1, 0);
        const TLongParagraph::TLine& line = lines[size_t(lineIndex)];
        int start = 0;
        int firstLine = 0;
        const QTextLayout& piece = ShapedAround(block, *pieces, lineIndex, start, firstLine);
        const QTextLine shaped = piece.lineAt(lineIndex - firstLine);
        const double x = point.x() - rect.left();
        if (accuracy == Qt::ExactHit) {
            const double lineTop = rect.top() + line.Top;
            if (x < shaped.x() || x > shaped.x() + shaped.naturalTextWidth() ||
                point.y() < lineTop || point.y() >= lineTop + line.Height)
                return -1;
        }
        return block.position() + start + shaped.xToCursor(x);
    }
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
    const int cursorWidth = CursorWidth();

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
        if (const TLongParagraph* pieces = FPieces[size_t(index)].get()) {
            DrawPieces(painter, context, block, *pieces, offset, clip, cursorWidth);
            continue;
        }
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
            OnDrawBlock(painter, block, layout, 0, offset, clip);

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

void TColumnLayout::DrawPieces(QPainter* painter, const PaintContext& context,
                               const QTextBlock& block, const TLongParagraph& paragraph,
                               const QPointF& offset, const QRectF& clip, int cursorWidth) {
    // Lines that wait are laid out once they show.
    PiecesAtY(block, clip.bottom() - offset.y());
    // Only the lines in the clip are shaped, with the line on either side
    // (glyphs may reach beyond their slots).
    const int from = paragraph.LineIndexAtY(clip.top() - offset.y());
    const int to = paragraph.LineIndexAtY(clip.bottom() - offset.y());
    // The lines shaped for the caret serve its blinking; lines shaped here
    // serve the caret's questions after.
    QTextLayout* layout = &ShapedRun(block, paragraph, from, to, from, to);
    const int start = FShapedRun.TextStart;
    // The layout may hold more text than its lines that are the paragraph's.
    const int pieceLength = FShapedRun.TextEnd - start;
    const bool endsParagraph = start + pieceLength >= int(paragraph.Text().size());
    const int position = block.position() + start;

    // Ranges of the paragraph, in the piece.
    auto clipped = [&](int rangeStart, int rangeLength, const QTextCharFormat& format,
                       QList<QTextLayout::FormatRange>& ranges) {
        // A range from before the piece starts before it, as one from before
        // a paragraph does in its own layout (the toolkit fills such a line's
        // margin too).
        const int a = rangeStart;
        // A range past the paragraph's end covers its end too.
        const int b = std::min(rangeStart + rangeLength, pieceLength + (endsParagraph ? 1 : 0));
        if (b > a)
            ranges.append({a, b - a, format});
    };
    QList<QTextLayout::FormatRange> ranges;
    if (OnBlockFormats) {
        QList<QTextLayout::FormatRange> own;
        OnBlockFormats(block, own);
        for (const QTextLayout::FormatRange& range : own)
            clipped(range.start - start, range.length, range.format, ranges);
        KeepRangesInClip(layout, offset, clip, ranges);
    }
    const qsizetype ownRanges = ranges.size();
    for (const Selection& range : context.selections) {
        const int a = range.cursor.selectionStart() - position;
        const int b = range.cursor.selectionEnd() - position;
        if (b > a)
            clipped(a, b - a, range.format, ranges);
    }
    if (ranges.size() != ownRanges || !DrawRecoloured(painter, layout, offset, clip, ranges))
        layout->draw(painter, offset, ranges, clip);
    if (OnDrawBlock)
        OnDrawBlock(painter, block, layout, start, offset, clip);

    // The caret, when it is on one of the piece's lines: a line's end is the
    // next line's start.
    const int caret =
        (context.cursorPosition == -1 && FShownCaret >= 0 ? FShownCaret : context.cursorPosition) -
        position;
    if (caret >= 0 && (caret < pieceLength || (endsParagraph && caret == pieceLength))) {
        layout->drawCursor(painter, offset, caret, cursorWidth);
        const QTextLine line = layout->lineForTextPosition(caret);
        if (line.isValid())
            FDrawnCaret = QRectF(offset.x() + line.cursorToX(caret), offset.y() + line.y(),
                                 cursorWidth, line.height());
    }
}
