#pragma once

#include <QString>
#include <functional>
#include <limits>
#include <vector>

// The lines of a paragraph too long to lay out whole at every key. Its line
// breaks are kept; an edit lays out again only from the line before the edit
// until the new breaks meet the old ones, and the lines after it keep their
// breaks, moved. Laying text out is the caller's (TMakeLines): this keeps the
// lines and decides what to lay out.
class TLongParagraph {
public:
    struct TLine {
        int Start = 0;     // in the paragraph
        int Length = 0;    // with the spaces that end it
        double Top = 0;    // the slot's top, from the first slot's top
        double Height = 0; // the slot's height
        double Y = 0;      // the glyphs' line (QTextLine::y), from the same origin
        double Ascent = 0; // of the glyphs
        double Descent = 0;
        double Natural = 0; // the glyphs' line height (QTextLine::height)
        // Where the next slot starts, unrounded: lines are placed in 1/64
        // pixels, and the next layout goes on from here as the whole one does.
        double Next = 0;
    };
    // Lays out text[from, to) as the paragraph's lines from `from` (a line
    // start) would be, the first slot's top at `top`. Short of the text's end,
    // the last lines may come out otherwise than in the whole paragraph.
    using TMakeLines =
        std::function<std::vector<TLine>(const QString& text, int from, int to, double top)>;

    // Characters laid out at a time when the whole paragraph is.
    static constexpr int Window = 8192;

    void LayOut(const QString& text, const TMakeLines& make);

    // What an edit changed: lines [First, First + Count) are new; the lines
    // after them kept their breaks, moved.
    struct TChange {
        int First = 0;
        int Count = 0;
    };
    // After an edit at `at` that removed that many characters and put
    // `added` in their place: the kept text follows it (copying the whole
    // paragraph's text at every key would cost more than laying out its line).
    // Lines that stayed as they were before the edit are not among the new.
    // New lines that have not met the old ones by `stopBelow` (a slot top)
    // stop there: the rest waits (see PendingLine).
    TChange Edit(int at, int removed, const QString& added, const TMakeLines& make,
                 double stopBelow = std::numeric_limits<double>::infinity());

    // --- Lines that wait -------------------------------------------------
    // A word moved to the next line can move one on every line after it, a
    // long way down. What lies past where an edit's caller needs lines (the
    // view) waits to be laid out until asked for, and keys typed meanwhile
    // do not lay it out again each time. Where an edit's new lines stop, the
    // text up to the next old line start is not laid out (a hole, its height
    // a guess); the old lines after it keep their breaks, moved, and each is
    // taken as it is once new lines break at its start. The lines before
    // the first hole are the paragraph's.
    // The line after the first hole (-1: none; the line count when the hole
    // is the text after the last line).
    int PendingLine() const { return FHoles.empty() ? -1 : FHoles.front(); }
    // Where the first hole starts (INT_MAX: nowhere).
    int PendingStart() const {
        if (FHoles.empty())
            return std::numeric_limits<int>::max();
        const TLine& last = FLines[size_t(FHoles.front()) - 1];
        return last.Start + last.Length;
    }
    // The slot top where it starts (infinity: nowhere).
    double PendingTop() const {
        return FHoles.empty() ? std::numeric_limits<double>::infinity()
                              : FLines[size_t(FHoles.front()) - 1].Next;
    }
    // Lays out what waits, up to `stopBelow` (the rest waits on).
    void Finish(const TMakeLines& make, double stopBelow = std::numeric_limits<double>::infinity());

    const std::vector<TLine>& Lines() const { return FLines; }
    const QString& Text() const { return FText; }
    // The slots' total height.
    double Height() const;
    // The unrounded top of a line's slot, where laying out from it starts.
    double ExactTop(int index) const { return index > 0 ? FLines[size_t(index) - 1].Next : 0; }
    // The line that holds the position: a line's end is the next line's
    // start; the text's end is on the last line.
    int LineIndexAt(int position) const;
    // The line whose slot holds y (from the first slot's top); above the
    // first or below the last, those.
    int LineIndexAtY(double y) const;

private:
    // The lines laid out from `from` on, whole where the window is cut
    // short: without the last two, which may change with the text after.
    std::vector<TLine> TrustedLines(const QString& text, int from, int to, double top,
                                    const TMakeLines& make, bool& reachedEnd) const;

    // Lays out lines from `from` (a line start), the first slot's top at
    // `top`, in place of line `first` on, a window of `span` characters first,
    // until they break where an old line from `matchFrom` on starts (`delta`
    // characters before in the old text), the text ends, or they reach past
    // `stopBelow` and past `editEnd` (then the rest waits).
    TChange Relay(int first, int matchFrom, int from, double top, int at, int editEnd, int delta,
                  int span, const TMakeLines& make, double stopBelow);
    // Lays out the first hole's text and on, up to `stopBelow`.
    void FinishFirst(const TMakeLines& make, double stopBelow);
    // Lines from `first` to `end` (old) give way to `fresh`; the old lines
    // after them move by `delta` characters and follow from `slotTop`; the
    // holes they reached are gone.
    void Replace(int first, int end, const std::vector<TLine>& fresh, int delta, double slotTop);
    // The new lines from `first` stop here: the old ones after them wait.
    // Gives how many new lines there are.
    int Defer(int first, const std::vector<TLine>& fresh, int delta);
    // How many of the new lines from `first` are the old lines from there
    // (those before index `end`) unchanged, before the edit at `at`.
    int Unchanged(const std::vector<TLine>& fresh, int first, int end, int at) const;

    std::vector<TLine> FLines;
    QString FText;
    // Each lies before the line of that index, in order.
    std::vector<int> FHoles;
};
