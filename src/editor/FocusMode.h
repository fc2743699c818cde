#pragma once

// Focus mode: every part of the text but the one being written (the caret's
// paragraph, sentence or line) is drawn in a dimmed colour. The dimming is
// drawn by the editor's column layout over the lines it paints: it never
// changes the document, its formats, its undo history or its modified state.
// When the caret moves to another range, only the lines whose dimming changed
// are painted again.

#include "settings/Settings.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringView>
#include <QTextCursor>
#include <QTextLayout>

class QTextBlock;
class QTextEdit;

// A range of a paragraph, in positions of the paragraph's text.
struct TFocusRange {
    int Start = 0;
    int Length = 0;
    int End() const { return Start + Length; }
    bool operator==(const TFocusRange&) const = default;
};

// The range of a paragraph that stays lit for a caret at `caret` (0 to the
// text's length): the whole paragraph; its sentence; or its line, which the
// caller gives from the paragraph's layout (lineStart, lineLength).
//
// Sentences: a run of . ! ? or … followed by closing quotes or brackets ends a
// sentence when white space or the paragraph's end follows; the white space
// after it belongs to the sentence it ends, so a caret after "end. " still
// lights that sentence until the next one has begun. A simple rule without a
// list of abbreviations: "e.g. this" ends a sentence after "e.g.", "3.14" does
// not.
TFocusRange FocusLitRange(QStringView paragraph, int caret, TFocusUnit unit, int lineStart = 0,
                          int lineLength = 0);

// The text colour blended towards the background by `percent` (0: the text
// colour; 100: the background).
QColor FocusDimColor(const QColor& text, const QColor& background, int percent);

class TFocusMode : public QObject {
    Q_OBJECT

public:
    explicit TFocusMode(QTextEdit* edit);

    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }
    void SetUnit(TFocusUnit unit);
    TFocusUnit Unit() const { return FUnit; }
    // The colour of the dimmed text.
    void SetDimColor(const QColor& color);
    QColor DimColor() const { return FDimColor; }

    // The lit range in document positions (start, end); an empty range at 0
    // when focus mode is off.
    std::pair<int, int> LitRange() const;

    // The dimmed parts of a paragraph as formats, for the paragraph's paint
    // (the column layout calls it for each paragraph it paints).
    void AddDimRanges(const QTextBlock& block, QList<QTextLayout::FormatRange>& ranges) const;

private:
    // Finds the lit range for the caret where it is now and paints again the
    // lines whose dimming changed.
    void Refresh();
    // The range lit for the caret now, in document positions.
    std::pair<int, int> RangeForCaret() const;
    // Paints again the visible lines that hold positions from..to.
    void RepaintSpan(int from, int to) const;
    void RepaintAll() const;

    QTextEdit* FEdit;
    bool FEnabled = false;
    TFocusUnit FUnit = fuParagraph;
    QColor FDimColor = QColor(128, 128, 128);
    // The lit range as shown; the cursors follow it through edits.
    QTextCursor FLitStart;
    QTextCursor FLitEnd;
    bool FRefreshQueued = false;
};
