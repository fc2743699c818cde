#pragma once

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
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
// Paragraphs are laid out in order: those before the frontier are exact, those
// after it carry an estimated height until a paint, a query or the background
// timer reaches them, so that nothing on screen ever moves for an estimate.

// Block heights with prefix sums in O(log n).
class TBlockHeights {
public:
    void Assign(std::vector<double> heights) {
        FHeights = std::move(heights);
        Build();
    }
    int Count() const { return int(FHeights.size()); }
    double At(int index) const { return FHeights[size_t(index)]; }
    void Set(int index, double height) {
        const double delta = height - FHeights[size_t(index)];
        if (delta == 0)
            return;
        FHeights[size_t(index)] = height;
        for (size_t i = size_t(index) + 1; i <= FTree.size(); i += i & (~i + 1))
            FTree[i - 1] += delta;
        FTotal += delta;
    }
    // Replaces `count` heights from `first` by `heights`.
    void Splice(int first, int count, const std::vector<double>& heights) {
        if (int(heights.size()) == count) {
            for (int i = 0; i < count; ++i)
                Set(first + i, heights[size_t(i)]);
            return;
        }
        FHeights.erase(FHeights.begin() + first, FHeights.begin() + first + count);
        FHeights.insert(FHeights.begin() + first, heights.begin(), heights.end());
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
    std::vector<double> FTree; // 1-based Fenwick tree stored from 0
    double FTotal = 0;
};

class TColumnLayout : public QAbstractTextDocumentLayout {
public:
    explicit TColumnLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

    // How long one slice of the background layout may run. The slices follow
    // each other whenever the event loop is idle, so a long document is laid
    // out in a few seconds while keys and paints still come first.
    static constexpr int SliceMilliseconds = 4;
    // A change of more paragraphs than this is laid out lazily.
    static constexpr int EagerParagraphs = 200;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override {
        if (!FValid)
            return QSizeF();
        return QSizeF(FPageWidth, FHeights.Total() + 2 * FMargin);
    }
    QRectF frameBoundingRect(QTextFrame* frame) const override {
        if (frame != document()->rootFrame())
            return QRectF();
        return QRectF(QPointF(0, 0), documentSize());
    }
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The top of a line's slot in document coordinates.
    double LineTop(const QTextBlock& block, int line) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Reset();
    // Lays out one paragraph; gives its height with margins.
    double LayoutParagraph(const QTextBlock& block) const;
    double EstimatedHeight(const QTextBlock& block) const;
    // Lays out every paragraph up to and including `index`.
    void LayoutUpTo(int index) const;
    // The paragraph at y, laid out.
    int ParagraphAt(double y) const;
    double Top(int index) const { return FMargin + FHeights.Before(index); }
    double TopMargin(const QTextBlockFormat& format) const { return format.topMargin() * FScale; }
    void EmitSizeIfChanged() const;

    mutable TBlockHeights FHeights;
    mutable int FFrontier = 0; // paragraphs before it are laid out
    mutable QTextBlock FFrontierBlock;
    QTextCursor FShaped; // in the paragraph whose glyphs stay cached
    mutable QSizeF FReportedSize;
    bool FPainting = false;
    QBasicTimer FTimer;
    bool FValid = false;
    double FPageWidth = 0;
    double FMargin = 0;
    double FScale = 1;       // logical dpi / 96, as Qt scales margins and line heights
    double FAverageChar = 8; // estimates only
    double FEstimatedLine = 16;
    double FEstimatedMargins = 0;
};
