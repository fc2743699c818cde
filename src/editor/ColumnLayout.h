#pragma once

#include "editor/LongParagraph.h"

#include <QAbstractTextDocumentLayout>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

// ------------------------------------------------------------ Column layout
//
// The document layout of the editor. Qt's own layout moves every paragraph
// below an edit on each keystroke, which costs time in proportion to the text
// after the caret. This one keeps the paragraphs' heights in a Fenwick tree and
// each paragraph's lines relative to the paragraph, so an edit lays out only
// the paragraphs it touched; positions below follow from the tree in O(log n).
// It knows only what a plain-text column needs: paragraphs in the root frame
// with indents, margins and line heights; no tables, frames or floats.
//
// Any paragraph is laid out when something first needs it (a paint, a query,
// a caret move); the others carry an estimated height, so opening or jumping
// through a long document costs only what comes into view. An estimate
// replaced above the view's anchor is reported, so that the view can move by
// the same amount and nothing on screen jumps.

// Block heights with prefix sums in O(log n).
class TBlockHeights {
public:
    // Estimated heights: none is exact.
    void Assign(std::vector<double> heights) {
        FHeights = std::move(heights);
        FExact.assign(FHeights.size(), false);
        Build();
    }
    int Count() const { return int(FHeights.size()); }
    double At(int index) const { return FHeights[size_t(index)]; }
    // Whether the height is that of the laid-out paragraph, not an estimate.
    bool Exact(int index) const { return FExact[size_t(index)]; }
    void SetExact(int index, double height) {
        FExact[size_t(index)] = true;
        Set(index, height);
    }
    void Set(int index, double height) {
        const double delta = height - FHeights[size_t(index)];
        if (delta == 0)
            return;
        FHeights[size_t(index)] = height;
        for (size_t i = size_t(index) + 1; i <= FTree.size(); i += i & (~i + 1))
            FTree[i - 1] += delta;
        FTotal += delta;
    }
    // Replaces `count` heights from `first` by `heights`, exact or estimated.
    void Splice(int first, int count, const std::vector<double>& heights, bool exact) {
        if (int(heights.size()) == count) {
            for (int i = 0; i < count; ++i) {
                Set(first + i, heights[size_t(i)]);
                FExact[size_t(first + i)] = exact;
            }
            return;
        }
        FHeights.erase(FHeights.begin() + first, FHeights.begin() + first + count);
        FHeights.insert(FHeights.begin() + first, heights.begin(), heights.end());
        FExact.erase(FExact.begin() + first, FExact.begin() + first + count);
        FExact.insert(FExact.begin() + first, heights.size(), exact);
        Build();
    }
    // The sum of the heights before `index`.
    double Before(int index) const {
        double sum = 0;
        for (size_t i = size_t(index); i > 0; i -= i & (~i + 1))
            sum += FTree[i - 1];
        return sum;
    }
    double Total() const { return FTotal; }
    // The index whose span holds y (the last one for y past the end).
    int IndexAt(double y) const {
        if (FHeights.empty() || y <= 0)
            return 0;
        size_t index = 0;
        size_t step = 1;
        while (step * 2 <= FTree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (index + step <= FTree.size() && FTree[index + step - 1] <= y) {
                index += step;
                y -= FTree[index - 1];
            }
        }
        return std::min(int(index), Count() - 1);
    }

private:
    void Build() {
        FTree = FHeights;
        FTotal = 0;
        for (size_t i = 1; i <= FTree.size(); ++i) {
            FTotal += FHeights[i - 1];
            const size_t parent = i + (i & (~i + 1));
            if (parent <= FTree.size())
                FTree[parent - 1] += FTree[i - 1];
        }
    }

    std::vector<double> FHeights;
    std::vector<bool> FExact;
    std::vector<double> FTree; // 1-based Fenwick tree stored from 0
    double FTotal = 0;
};

class TColumnLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit TColumnLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
        FFinishTimer.setSingleShot(true);
        connect(&FFinishTimer, &QTimer::timeout, this, &TColumnLayout::FinishSomePending);
    }

    // A change of more paragraphs than this is laid out lazily.
    static constexpr int EagerParagraphs = 200;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override {
        if (!FValid)
            return QSizeF();
        return QSizeF(FPageWidth, FHeights.Total() + 2 * FMargin + FRoomBelow);
    }
    QRectF frameBoundingRect(QTextFrame* frame) const override {
        if (frame != document()->rootFrame())
            return QRectF();
        return QRectF(QPointF(0, 0), documentSize());
    }
    // Lays the paragraph out if it is not yet.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // A line of a laid-out paragraph: its text and its place in the paragraph.
    struct TLineSpan {
        int Start = 0;
        int Length = 0;
        double Y = 0;
    };
    static std::vector<TLineSpan> LineSpans(const QTextLayout* layout);
    // The lines of a paragraph that an edit at `at` (in the paragraph), which
    // removed and added that many characters, changed: the first one and how
    // many, from its lines before and after the edit. A line whose text and
    // place stayed is left out; every line counts when their number changed.
    static std::pair<int, int> ChangedLines(const std::vector<TLineSpan>& before,
                                            const std::vector<TLineSpan>& after, int at,
                                            int removed, int added);

    // The top of a line's slot in document coordinates.
    double LineTop(const QTextBlock& block, int line) const;
    // The height of a line's slot.
    double LineHeight(const QTextBlock& block, int line) const;

    // --- Lines ------------------------------------------------------------
    // A paragraph of PieceThreshold characters or more is laid out in pieces:
    // its line breaks are kept, an edit lays out only the lines from the one
    // before it until the breaks meet the old ones again, and only the lines
    // that show are shaped, when they are drawn. The toolkit's own layout of
    // such a paragraph has no lines, so the caret, the keys and the marks go
    // by these functions, which serve every paragraph alike. Each lays the
    // paragraph out if it is not yet, and lays out the lines it asks about
    // when they wait (lines far below an edit wait until asked for; see
    // TLongParagraph::PendingLine).
    struct TLine {
        int Start = -1;    // in the paragraph; -1: no such line
        int Length = 0;    // with the spaces that end it
        double Top = 0;    // the slot's top, in document coordinates
        double Height = 0; // the slot's height
        double Y = 0;      // where the line's glyphs start, in the paragraph (QTextLine::y)
        double Ascent = 0; // of the glyphs
        double Descent = 0;
        double Natural = 0; // the glyphs' line height (QTextLine::height)
    };
    int LineCount(const QTextBlock& block) const;
    TLine Line(const QTextBlock& block, int index) const;
    // The line that holds the position in the paragraph: a line's end is the
    // next line's start, the paragraph's end is on its last line.
    int LineIndexAt(const QTextBlock& block, int positionInBlock) const;
    // The caret's x at the position, from the paragraph's left (QTextLine::cursorToX).
    double CursorX(const QTextBlock& block, int positionInBlock) const;
    // The position in the paragraph on line `index` nearest to x (QTextLine::xToCursor).
    int CursorAt(const QTextBlock& block, int index, double x) const;
    // The caret at a document position, in document coordinates: as the
    // toolkit's edit gives it (the line's glyph top and height, that width).
    QRectF CaretRect(int position) const;
    // The caret's width, as the widget sets it.
    int CursorWidth() const;
    // Whether the paragraph is laid out in pieces (laying it out if it is not yet).
    bool InPieces(const QTextBlock& block) const;
    // Whether it is now; lays nothing out.
    bool LaidOutInPieces(const QTextBlock& block) const;
    // Whether the paragraph is laid out (whole or in pieces); lays nothing out.
    bool LaidOut(const QTextBlock& block) const;
    // Whether lines of the paragraph far below an edit wait to be laid out
    // (until something asks for them, or keys pause); lays nothing out.
    bool LinesWait(const QTextBlock& block) const;
    // Where the caret was last drawn in a paragraph in pieces (document
    // coordinates; null: nowhere since forgotten). The widget knows only its
    // own idea of the caret's place, so it asks to repaint this one too.
    QRectF DrawnCaretInPieces() const { return FDrawnCaret; }
    // A caret drawn at the position in a paragraph in pieces even while the
    // widget's blinking hides it (-1: none), so that it shows while typing.
    void ShowCaretAt(int position) { FShownCaret = position; }
    void ForgetDrawnCaret() { FDrawnCaret = QRectF(); }
    static constexpr int DefaultPieceThreshold = 2048;
    // From how many characters on paragraphs are laid out in pieces (a
    // paragraph in pieces stays so until it is under three quarters of it).
    void SetPieceThreshold(int characters);
    int PieceThreshold() const { return FPieceThreshold; }

    // Empty room below the text, so that the view can scroll the last line
    // up from the bottom edge. It is the view's: no paragraph, no position.
    void SetRoomBelow(double room);
    double RoomBelow() const { return FRoomBelow; }

    // --- The view's anchor ------------------------------------------------
    // When a paragraph before the anchor gets its exact height in place of an
    // estimate, everything from the anchor on moves by the difference; the
    // view moves with it through this callback (document y, positive: down).
    // Never called from inside draw: a shift found there follows it, queued.
    std::function<void(double shift)> OnShiftAboveAnchor;
    // Called for each paragraph painted, after its text and before the caret,
    // with the layout drawn (the paragraph's own, or the piece of a long one
    // whose text starts at `textStart` in the paragraph) and its offset:
    // marks drawn over the text.
    std::function<void(QPainter* painter, const QTextBlock& block, const QTextLayout* layout,
                       int textStart, const QPointF& offset, const QRectF& clip)>
        OnDrawBlock;
    // Called for each paragraph painted, before its selections are added:
    // formats for parts of its text (the dimmed parts of focus mode). The
    // selections come after them and win where they overlap.
    std::function<void(const QTextBlock& block, QList<QTextLayout::FormatRange>& ranges)>
        OnBlockFormats;
    // Anchors the view that shows document y from top to bottom: at the first
    // laid-out paragraph in it (what the user has seen), else at the
    // paragraph at top.
    void AnchorView(double top, double bottom);
    // Lays out the paragraphs that show from top to bottom. Stops early and
    // gives true when the view was moved to follow its anchor: call again
    // with the view's new place.
    bool LayOutView(double top, double bottom);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void Reset();
    // Lays out one paragraph, whole or in pieces; gives its height with margins.
    double LayoutParagraph(int index, const QTextBlock& block) const;
    // The text option the paragraph's lines are laid out with.
    QTextOption OptionFor(const QTextBlock& block) const;
    // Lays out the lines of a layout that holds the paragraph's text from its
    // start (or from a line start after it), the first slot's top at y; each
    // line goes to `line` with its slot's top and height and where the next
    // slot starts (unrounded). Gives the bottom of the last slot.
    double LayOutLines(QTextLayout* layout, const QTextBlockFormat& format, bool paragraphStart,
                       double y,
                       const std::function<void(const QTextLine& line, double slotTop,
                                                double slotHeight, double next)>& line) const;
    // A layout of the long paragraph's text from `from` to `to` with its formats.
    std::unique_ptr<QTextLayout> MakePiece(const QTextBlock& block, const QString& text, int from,
                                           int to) const;
    // Lines laid out by it, of a piece of the text; `keep`: the piece's
    // layout, shaped, is kept in FMadePiece (the last one made).
    TLongParagraph::TMakeLines LineMaker(const QTextBlock& block, bool keep = false) const;
    // The lines an edit of a long paragraph laid out last, when they are the
    // paragraph's, become the shaped run that the caret and the paint ask for.
    void KeepEditedLines(const QTextBlock& block, const TLongParagraph& paragraph);
    // The laid-out piece of a long paragraph holding lines [first, last] and
    // a line on either side (the toolkit places a line's ends as in the
    // whole paragraph only between other lines); gives the text's start and
    // end and the paragraph's line index of the piece's first line.
    std::unique_ptr<QTextLayout> ShapeLines(const QTextBlock& block,
                                            const TLongParagraph& paragraph, int first, int last,
                                            int& textStart, int& textEnd, int& firstLine) const;
    QRectF CaretRectOf(int position) const;
    // The kept run of shaped lines of a long paragraph, shaped anew (lines
    // shapeFirst to shapeLast) unless it holds lines first to last and the
    // line on either side while the text stays.
    QTextLayout& ShapedRun(const QTextBlock& block, const TLongParagraph& paragraph, int first,
                           int last, int shapeFirst, int shapeLast) const;
    // The shaped lines around line `index` of a long paragraph, for
    // questions about that line: kept while the text stays, and after a
    // first question without an edit before it, for a run of lines (walks
    // of the caret and pages ask line after line).
    const QTextLayout& ShapedAround(const QTextBlock& block, const TLongParagraph& paragraph,
                                    int index, int& textStart, int& firstLine) const;
    // Whether the paragraph should be laid out in pieces.
    bool WantsPieces(const QTextBlock& block, bool inPieces) const;
    // The long paragraph's pieces, when it is laid out in them, with its
    // lines laid out up to line `line` at least (what waits after it may
    // wait on; -1: any line may wait).
    const TLongParagraph* Pieces(const QTextBlock& block,
                                 int line = std::numeric_limits<int>::max()) const;
    // ... up to the line that holds the position, or the one at y (in the paragraph).
    const TLongParagraph* PiecesAt(const QTextBlock& block, int positionInBlock) const;
    const TLongParagraph* PiecesAtY(const QTextBlock& block, double y) const;
    // Lays out the paragraph's lines that wait, up to `stopBelow` (a slot top
    // in the paragraph).
    void FinishPending(int index, const QTextBlock& block,
                       double stopBelow = std::numeric_limits<double>::infinity()) const;
    // Lays out a slice of what waits, and comes back for more.
    void FinishSomePending();
    // How far down lines that wait are laid out at a time.
    double SliceHeight() const { return 64 * FEstimatedLine; }
    void DrawPieces(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                    const TLongParagraph& paragraph, const QPointF& offset, const QRectF& clip,
                    int cursorWidth);
    double EstimatedHeight(const QTextBlock& block) const;
    // Lays the paragraph out unless it is; reports a shift of the anchor.
    // Gives whether it was laid out now.
    bool EnsureLaidOut(int index, const QTextBlock& block) const;
    // The paragraph at y, laid out.
    int ParagraphAt(double y) const;
    double Top(int index) const { return FMargin + FHeights.Before(index); }
    double TopMargin(const QTextBlockFormat& format) const { return format.topMargin() * FScale; }
    void EmitSizeIfChanged() const;
    // The paragraph keeps its shaped glyphs from paint to paint, and the one
    // that kept them before lets them go at its next paint. The caret's
    // paragraph is painted again at every blink: without its glyphs, a long
    // paragraph would be itemized and shaped anew each time.
    void KeepShaped(const QTextBlock& block);
    // The paragraph that kept its glyphs lets them go (at its next paint);
    // none keeps them.
    void ReleaseShaped();
    // Hands the shifts found while painting to the view.
    void FlushShift() const;

    mutable TBlockHeights FHeights;
    // For each paragraph, its pieces when it is laid out in them.
    mutable std::vector<std::unique_ptr<TLongParagraph>> FPieces;
    mutable int FAnchor = 0;
    // The bottom of the view last laid out (document y; unknown: the
    // document's end).
    double FViewBottom = std::numeric_limits<double>::infinity();
    // Lines that wait are laid out once keys have paused that long.
    static constexpr int FinishDelayMs = 300;
    QTimer FFinishTimer;
    mutable double FPendingShift = 0;
    QTextCursor FShaped; // in the paragraph whose glyphs stay cached
    mutable QSizeF FReportedSize;
    bool FPainting = false;
    bool FValid = false;
    double FPageWidth = 0;
    double FMargin = 0;
    double FRoomBelow = 0;
    double FScale = 1;       // logical dpi / 96, as Qt scales margins and line heights
    double FAverageChar = 8; // estimates only
    double FEstimatedLine = 16;
    double FEstimatedMargins = 0;
    int FPieceThreshold = DefaultPieceThreshold;
    // The last caret asked for: the widget asks several times for the same
    // one at each key, and in a long paragraph each answer shapes lines.
    mutable struct {
        int Revision = -1;
        int Position = -1;
        QRectF Rect;
    } FCaretCache;
    QRectF FDrawnCaret;
    int FShownCaret = -1;
    // Lines of a long paragraph shaped for drawing and for questions (see
    // ShapedAround): the document's revision and the paragraph's position
    // they were shaped at, and the paragraph's lines they hold.
    mutable struct {
        int Revision = -1;
        int Block = -1;
        int First = 0;
        int Last = -1;
        int TextStart = 0;
        int TextEnd = 0;     // of line Last
        bool ByEdit = false; // laid out by an edit, not asked for
        std::unique_ptr<QTextLayout> Layout;
    } FShapedRun;
    // The piece last laid out by a line maker that keeps it.
    mutable struct {
        int From = 0;
        std::unique_ptr<QTextLayout> Layout;
    } FMadePiece;
};
