#include "shell/SuperRichEdit.h"

#include "shell/EditorLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace VirtualKey;

namespace {

constexpr char16_t ParagraphEnd = 0x2029; // QChar::ParagraphSeparator

// Letters and digits by their place on a PC keyboard: XKB key code (evdev + 8)
// to virtual key.
int VirtualKeyFromScanCode(quint32 code) {
    static constexpr char TopRow[] = "QWERTYUIOP";   // evdev 16..25
    static constexpr char HomeRow[] = "ASDFGHJKL";   // evdev 30..38
    static constexpr char BottomRow[] = "ZXCVBNM";   // evdev 44..50
    static constexpr char DigitRow[] = "1234567890"; // evdev 2..11
    if (code < 8)
        return 0;
    const quint32 evdev = code - 8;
    if (evdev >= 2 && evdev <= 11)
        return DigitRow[evdev - 2];
    if (evdev >= 16 && evdev <= 25)
        return TopRow[evdev - 16];
    if (evdev >= 30 && evdev <= 38)
        return HomeRow[evdev - 30];
    if (evdev >= 44 && evdev <= 50)
        return BottomRow[evdev - 44];
    return 0;
}

// Paragraph ends of incoming text: CR LF, CR and LF all become LF, which the
// document turns into one paragraph end each.
QString NormaliseLineEnds(const QString& text) {
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

QColor ColorOf(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

bool IsWordDelimiter(QChar c) {
    return c.isSpace() || c.isNull();
}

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

    if (!FShaped.isNull()) {
        if (const QTextBlock shaped = FShaped.block(); shaped.isValid())
            shaped.layout()->setCacheEnabled(false);
        FShaped = QTextCursor();
    }
    std::vector<double> heights;
    heights.reserve(size_t(doc->blockCount()));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.clearLayout();
        heights.push_back(EstimatedHeight(block));
    }
    FHeights.Assign(std::move(heights));
    FFrontier = 0;
    FFrontierBlock = first;
    if (FHeights.Count() > 0)
        FTimer.start(0, this);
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

void TColumnLayout::LayoutUpTo(int index) const {
    if (!FValid || FFrontier > index || FFrontier >= FHeights.Count())
        return;
    if (!FFrontierBlock.isValid() || FFrontierBlock.blockNumber() != FFrontier)
        FFrontierBlock = document()->findBlockByNumber(FFrontier);
    while (FFrontier <= index && FFrontierBlock.isValid()) {
        FHeights.Set(FFrontier, LayoutParagraph(FFrontierBlock));
        FFrontierBlock = FFrontierBlock.next();
        ++FFrontier;
    }
    // Exact heights replaced estimates: the view's scroll range must know,
    // before it scrolls to what was just laid out. Not from inside a paint.
    if (!FPainting)
        EmitSizeIfChanged();
}

int TColumnLayout::ParagraphAt(double y) const {
    // Laying out may change the estimates below; repeat until the paragraph
    // found is an exact one.
    int index = FHeights.IndexAt(y - FMargin);
    while (index >= FFrontier && FFrontier < FHeights.Count()) {
        LayoutUpTo(index);
        index = FHeights.IndexAt(y - FMargin);
    }
    return index;
}

void TColumnLayout::EmitSizeIfChanged() const {
    const QSizeF size = documentSize();
    if (size != FReportedSize) {
        FReportedSize = size;
        emit const_cast<TColumnLayout*>(this)->documentSizeChanged(size);
    }
}

void TColumnLayout::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FTimer.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    while (FValid && FFrontier < FHeights.Count() && slice.elapsed() < SliceMilliseconds)
        LayoutUpTo(FFrontier + 16);
    if (!FValid || FFrontier >= FHeights.Count())
        FTimer.stop();
    EmitSizeIfChanged();
}

void TColumnLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    if (doc->pageSize().isNull()) {
        // Laid out once the page has a size again.
        FValid = false;
        FTimer.stop();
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

    // Paragraphs at the frontier or before it are laid out at once, unless
    // there are so many that a paint is better placed to do it.
    const bool eager = first < FFrontier && newCount <= EagerParagraphs;
    std::vector<double> heights;
    heights.reserve(size_t(newCount));
    // The paragraph being typed in keeps its shaped glyphs for the paint that
    // follows; the one that kept them before lets them go at its next paint.
    // A cursor follows that paragraph through edits, unlike a block handle.
    if (!FShaped.isNull()) {
        if (const QTextBlock previous = FShaped.block(); previous.isValid())
            previous.layout()->setCacheEnabled(false);
    }
    const bool shaped = eager && newCount == 1;
    FShaped = shaped ? QTextCursor(firstBlock) : QTextCursor();
    QTextBlock block = firstBlock;
    for (int i = 0; i < newCount; ++i, block = block.next()) {
        block.clearLayout();
        if (shaped)
            block.layout()->setCacheEnabled(true);
        heights.push_back(eager ? LayoutParagraph(block) : EstimatedHeight(block));
    }
    FHeights.Splice(first, oldCount, heights);
    if (FFrontier > first) {
        if (!eager)
            FFrontier = first;
        else if (FFrontier >= first + oldCount)
            FFrontier += delta;
        else
            FFrontier = first + newCount;
    }
    FFrontierBlock = QTextBlock();
    if (FFrontier < FHeights.Count() && !FTimer.isActive())
        FTimer.start(0, this);

    double newHeight = 0;
    for (const double h : heights)
        newHeight += h;
    const double wide = std::max(FPageWidth, 1.0) + 2 * FMargin;
    if (delta == 0 && newHeight == oldHeight)
        emit update(QRectF(0, oldTop, wide, oldHeight));
    else
        emit update(QRectF(0, oldTop, wide, 1e9)); // what follows moved
    EmitSizeIfChanged();
}

QRectF TColumnLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!FValid || !block.isValid())
        return QRectF();
    const int index = block.blockNumber();
    LayoutUpTo(index);
    if (index >= FFrontier)
        return QRectF();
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
        LayoutUpTo(index);
        const QTextBlockFormat format = block.blockFormat();
        const double top = Top(index);
        if (top > clip.bottom())
            break;
        const QPointF offset(FMargin, top + TopMargin(format));
        const int position = block.position();
        const int length = block.length();
        QTextLayout* layout = block.layout();

        QList<QTextLayout::FormatRange> selections;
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
        layout->draw(painter, offset, selections, clip);

        int caret = context.cursorPosition;
        if (caret < -1)
            caret = layout->preeditAreaPosition() - (caret + 2) + position;
        if (caret >= position && caret < position + length)
            layout->drawCursor(painter, offset, caret - position, cursorWidth);
    }
    FPainting = false;
    painter->restore();
    if (documentSize() != FReportedSize)
        QMetaObject::invokeMethod(
            this, [this] { EmitSizeIfChanged(); }, Qt::QueuedConnection);
}

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break; // navigation keys of the keypad: as the ordinary ones
        }
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Select:
        return 0x29;
    case Qt::Key_Execute:
        return 0x2B;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return 0x2F;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return VK_LWIN;
    case Qt::Key_Super_R:
        return 0x5C;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Sleep:
        return 0x5F;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (const int byPlace = VirtualKeyFromScanCode(nativeScanCode))
        return byPlace;
    switch (qtKey) {
    // Shifted digits of the US layout, for platforms without key codes.
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    case Qt::Key_unknown:
        return VK_PACKET;
    default:
        return 0;
    }
}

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
    document()->setDocumentMargin(0);
    setTabStopDistance(logicalDpiX() / 2.0); // tab stops every half inch
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
    UpdateColours();
}

// ---------------------------------------------------------------- Text

QString TSuperRichEdit::ReadText() const {
    const QString raw = document()->toRawText(); // paragraph ends as U+2029
    const int paragraphEnds = document()->blockCount() - 1;
    if (paragraphEnds == 0)
        return raw;
    QString text(raw.size() + paragraphEnds, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : raw) {
        if (c.unicode() == ParagraphEnd) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    text.truncate(int(out - text.constData()));
    return text;
}

int TSuperRichEdit::TextLength() const {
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
    const QString plain = NormaliseLineEnds(text);
    LockDrawing();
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
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UnlockDrawing();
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
    setTextCursor(cursor);
    vertical->setValue(top);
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
    if (block.layout() && block.layout()->lineCount() > 0) {
        const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
        if (line.isValid()) {
            QScrollBar* bar = verticalScrollBar();
            const int top = int(std::floor(LineTop(block, line.lineNumber())));
            if (bar->value() > top)
                bar->setValue(top);
        }
    }
}

QString TSuperRichEdit::SelectedText() const {
    QString text = textCursor().selectedText();
    text.replace(QChar(ParagraphEnd), u'\r');
    return text;
}

void TSuperRichEdit::InsertPlain(const QString& text, const QTextCharFormat* format) {
    QTextCursor cursor = textCursor();
    if (format)
        cursor.insertText(NormaliseLineEnds(text), *format);
    else
        cursor.insertText(NormaliseLineEnds(text));
    setTextCursor(cursor);
}

void TSuperRichEdit::ReplaceSelection(const QString& text) {
    InsertPlain(text, nullptr);
}

QString TSuperRichEdit::WordAtCaret() const {
    const QTextDocument* doc = document();
    const int end = doc->characterCount() - 1; // the final paragraph end is at `end`
    const int caret = textCursor().position();
    auto charAt = [&](int i) { return i >= end ? QChar(ParagraphEnd) : doc->characterAt(i); };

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
    word.replace(QChar(ParagraphEnd), u'\r');
    return word.trimmed();
}

// ---------------------------------------------------------------- Clipboard

bool TSuperRichEdit::CanPaste() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

void TSuperRichEdit::PasteReformatted() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return;
    // The clipboard keeps the text as pasted, without what formatting it brought.
    clipboard->setText(text);
    InsertPlain(text, &FCharFormat);
}

bool TSuperRichEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void TSuperRichEdit::insertFromMimeData(const QMimeData* source) {
    // Plain text only, in the format at the caret: no pictures, no foreign formats.
    if (source->hasText())
        InsertPlain(source->text(), nullptr);
}

QMimeData* TSuperRichEdit::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    QString text = textCursor().selectedText();
    text.replace(QChar(ParagraphEnd), u'\n');
    data->setText(text);
    return data;
}

// ---------------------------------------------------------------- Undo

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

    QFont qfont(font.Name);
    if (font.Size > 0)
        qfont.setPointSize(font.Size);
    qfont.setBold(font.Style & fsBold);
    qfont.setItalic(font.Style & fsItalic);
    qfont.setUnderline(font.Style & fsUnderline);
    qfont.setStrikeOut(font.Style & fsStrikeOut);
    QTextCharFormat chars;
    chars.setFont(qfont);
    chars.setForeground(ColorOf(font.Color));

    FBlockFormat = block;
    FCharFormat = chars;

    LockDrawing();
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
    if (!textCursor().hasSelection())
        setCurrentCharFormat(chars);
    UnlockDrawing();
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
    if (const auto* layout = dynamic_cast<const TColumnLayout*>(document()->documentLayout()))
        return layout->LineTop(block, index);
    return document()->documentLayout()->blockBoundingRect(block).top();
}

void TSuperRichEdit::ScrollLines(int lines) {
    if (lines == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    const QTextDocument* doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();

    qreal y = bar->value();
    const int steps = std::abs(lines);
    for (int step = 0; step < steps; ++step) {
        const int position = layout->hitTest(QPointF(0, y), Qt::FuzzyHit);
        QTextBlock block = doc->findBlock(std::max(position, 0));
        qreal target = 0;
        bool found = false;
        while (block.isValid() && !found) {
            layout->blockBoundingRect(block); // lays the block out
            const int count = block.layout()->lineCount();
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
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    static const bool scanCodesArePlaces =
        QGuiApplication::platformName() == u"xcb" || QGuiApplication::platformName() == u"wayland";
    int key = VirtualKeyFromQtKey(event->key(), event->modifiers(),
                                  scanCodesArePlaces ? event->nativeScanCode() : 0);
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
        else
            QTextEdit::keyPressEvent(event);
        return;
    }

    const QString typed = FilterCharacters(text);
    if (swallowed) {
        event->accept();
        return;
    }
    if (typed == text) {
        QTextEdit::keyPressEvent(event);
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
    QTextEdit::keyPressEvent(&changed);
}

void TSuperRichEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || !OnKeyPress) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    const QString typed = FilterCharacters(commit);
    if (typed == commit) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(typed, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&changed);
    event->accept();
}

bool TSuperRichEdit::event(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTextEdit::event(event);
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
