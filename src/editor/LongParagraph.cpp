#include "editor/LongParagraph.h"

#include <algorithm>
#include <cmath>

std::vector<TLongParagraph::TLine> TLongParagraph::TrustedLines(const QString& text, int from,
                                                                int to, double top,
                                                                const TMakeLines& make,
                                                                bool& reachedEnd) const {
    const int length = int(text.size());
    reachedEnd = to >= length;
    std::vector<TLine> lines = make(text, from, std::min(to, length), top);
    if (!reachedEnd) {
        // The last line stops where the window does, and the one before it
        // was broken looking at the word the window may have cut.
        lines.resize(lines.size() > 2 ? lines.size() - 2 : 0);
    }
    return lines;
}

void TLongParagraph::LayOut(const QString& text, const TMakeLines& make) {
    FText = text;
    FLines.clear();
    FHoles.clear();
    const int length = int(text.size());
    int from = 0;
    double top = 0;
    int window = Window;
    for (;;) {
        bool reachedEnd = false;
        std::vector<TLine> lines = TrustedLines(text, from, from + window, top, make, reachedEnd);
        if (lines.empty() && !reachedEnd) {
            window *= 2; // too few lines in it to trust one
            continue;
        }
        FLines.insert(FLines.end(), lines.begin(), lines.end());
        if (reachedEnd || FLines.empty())
            break;
        const TLine& last = FLines.back();
        from = last.Start + last.Length;
        top = last.Next;
        window = Window;
        if (from >= length)
            break;
    }
    if (FLines.empty())
        FLines.push_back({});
}

TLongParagraph::TChange TLongParagraph::Edit(int at, int removed, const QString& added,
                                             const TMakeLines& make, double stopBelow) {
    at = std::clamp(at, 0, int(FText.size()));
    removed = std::clamp(removed, 0, int(FText.size()) - at);
    // The lines are laid out again from a line that is the paragraph's, with
    // those up to the edit's end.
    while (at + removed >= PendingStart())
        FinishFirst(make, std::numeric_limits<double>::infinity());
    const int delta = int(added.size()) - removed;
    FText.replace(at, removed, added);
    const QString& text = FText;
    // A word that did not fit on its line starts the next one, so shortening
    // it may bring it back to the line before its start: the lines change
    // from the line before the one where the unbroken run holding the edit
    // starts. A run that starts two lines up or more is longer than a line
    // and stays broken where it was before the edit's line (this also keeps
    // text without spaces from being scanned back to its start).
    const int lineOfEdit = LineIndexAt(at);
    const int scanFloor = FLines[size_t(std::max(lineOfEdit - 1, 0))].Start;
    int runStart = at;
    while (runStart > scanFloor && !text.at(runStart - 1).isSpace())
        --runStart;
    // One line more is laid out before it, unchanged, so that the lines
    // shaped for the change have a line on either side, as the caret and the
    // paint that follow want them.
    const int first = std::max(LineIndexAt(runStart) - 2, 0);
    const int editEnd = at + int(added.size());
    const int from = FLines[size_t(first)].Start;
    // The first window holds the old lines up to three after the edit's:
    // when the breaks meet at once, the lines on either side of the caret's
    // are among those it can trust, and what is shaped for them serves the
    // caret and the paint that follow.
    const int ahead = std::min(LineIndexAt(at + removed) + 3, int(FLines.size()) - 1);
    const int aheadEnd = FLines[size_t(ahead)].Start + FLines[size_t(ahead)].Length + delta;
    const int span = std::max(editEnd, aheadEnd) - from + 64;
    return Relay(first, first + 1, from, ExactTop(first), at, editEnd, delta, span, make,
                 stopBelow);
}

void TLongParagraph::Finish(const TMakeLines& make, double stopBelow) {
    while (!FHoles.empty() && PendingTop() <= stopBelow)
        FinishFirst(make, stopBelow);
}

void TLongParagraph::FinishFirst(const TMakeLines& make, double stopBelow) {
    const int first = FHoles.front();
    const TLine& last = FLines[size_t(first) - 1];
    const int from = last.Start + last.Length;
    Relay(first, first, from, last.Next, from, from, 0, Window / 4, make, stopBelow);
}

TLongParagraph::TChange TLongParagraph::Relay(int first, int matchFrom, int from, double top,
                                              int at, int editEnd, int delta, int span,
                                              const TMakeLines& make, double stopBelow) {
    const QString& text = FText;
    const int length = int(text.size());
    // The new lines from `first` on, laid out a window at a time, each one
    // going on from the last line the one before could trust, until they
    // break where the old ones did after the edit or the text ends. An edit
    // that moves a word to the next line can move one on every line after it
    // for a long way; its text is laid out once, not again from the edit.
    std::vector<TLine> fresh;
    for (;;) {
        bool reachedEnd = false;
        std::vector<TLine> lines = TrustedLines(text, from, from + span, top, make, reachedEnd);
        for (size_t j = 0; j < lines.size(); ++j) {
            const int next = lines[j].Start + lines[j].Length;
            if (next < editEnd || next >= length)
                continue;
            // Where the old lines broke at the same text, the rest is as it was.
            const int old = next - delta;
            auto match =
                std::lower_bound(FLines.begin() + matchFrom, FLines.end(), old,
                                 [](const TLine& line, int start) { return line.Start < start; });
            if (match == FLines.end() || match->Start != old)
                continue;
            fresh.insert(fresh.end(), lines.begin(), lines.begin() + std::ptrdiff_t(j + 1));
            const int matched = int(match - FLines.begin());
            const int same = Unchanged(fresh, first, matched, at);
            Replace(first, matched, fresh, delta, lines[j].Next);
            return {first + same, int(fresh.size()) - same};
        }
        fresh.insert(fresh.end(), lines.begin(), lines.end());
        if (reachedEnd) {
            const int same = Unchanged(fresh, first, int(FLines.size()), at);
            FLines.erase(FLines.begin() + first, FLines.end());
            FLines.insert(FLines.end(), fresh.begin(), fresh.end());
            if (FLines.empty())
                FLines.push_back({});
            FHoles.clear();
            return {first + same, int(fresh.size()) - same};
        }
        if (!lines.empty()) {
            from = lines.back().Start + lines.back().Length;
            top = lines.back().Next;
        }
        // Past where the caller needs lines and past the edit, the rest waits.
        if (!fresh.empty() && top > stopBelow && from >= editEnd) {
            const int same = Unchanged(fresh, first, int(FLines.size()), at);
            return {first + same, Defer(first, fresh, delta) - same};
        }
        // Too few lines to trust one, or no meeting yet: a larger window,
        // up to the one a whole layout uses (a quarter of it when laying out
        // may stop early, so as not to lay out much past where it stops).
        span = std::min(span * 2, std::isinf(stopBelow) ? Window : Window / 4);
        if (lines.empty())
            span *= 2;
    }
}

void TLongParagraph::Replace(int first, int end, const std::vector<TLine>& fresh, int delta,
                             double slotTop) {
    for (auto it = FLines.begin() + end; it != FLines.end(); ++it) {
        it->Start += delta;
        // Placed as a layout from the top would place it (in 1/64 pixels,
        // cut as the toolkit cuts).
        const double adjustment = it->Top - it->Y;
        it->Y = std::trunc((slotTop - adjustment) * 64) / 64;
        it->Top = it->Y + adjustment;
        it->Next = slotTop + it->Height;
        slotTop = it->Next;
    }
    const auto kept = FLines.erase(FLines.begin() + first, FLines.begin() + end);
    FLines.insert(kept, fresh.begin(), fresh.end());
    // Text not laid out before a line the new lines reached is laid out now;
    // the places of the others follow the lines.
    const int shift = int(fresh.size()) - (end - first);
    std::erase_if(FHoles, [&](int hole) { return hole >= first && hole <= end; });
    for (int& hole : FHoles)
        hole += shift;
}

int TLongParagraph::Defer(int first, const std::vector<TLine>& fresh, int delta) {
    // The old lines that start after the new ones end keep their breaks,
    // moved, until laid out; the text between is given the height of the
    // old line that held it.
    const TLine& last = fresh.back();
    const int oldEnd = last.Start + last.Length - delta;
    const int holding = LineIndexAt(oldEnd);
    const double gap = FLines[size_t(holding)].Height;
    Replace(first, holding + 1, fresh, delta, last.Next + gap);
    const int hole = first + int(fresh.size());
    FHoles.insert(std::lower_bound(FHoles.begin(), FHoles.end(), hole), hole);
    return int(fresh.size());
}

int TLongParagraph::Unchanged(const std::vector<TLine>& fresh, int first, int end, int at) const {
    // A line that ends before the edit kept its text; in the same place it
    // shows the same (one that ends at the edit may be shaped with what
    // follows it).
    int same = 0;
    while (same < int(fresh.size()) && first + same < end) {
        const TLine& now = fresh[size_t(same)];
        const TLine& old = FLines[size_t(first + same)];
        if (now.Start + now.Length >= at || now.Start != old.Start || now.Length != old.Length ||
            now.Top != old.Top || now.Y != old.Y || now.Height != old.Height)
            break;
        ++same;
    }
    return same;
}

double TLongParagraph::Height() const {
    return FLines.empty() ? 0 : FLines.back().Next;
}

int TLongParagraph::LineIndexAt(int position) const {
    auto after = std::upper_bound(FLines.begin(), FLines.end(), position,
                                  [](int p, const TLine& line) { return p < line.Start; });
    return std::max(int(after - FLines.begin()) - 1, 0);
}

int TLongParagraph::LineIndexAtY(double y) const {
    auto after = std::upper_bound(FLines.begin(), FLines.end(), y,
                                  [](double v, const TLine& line) { return v < line.Top; });
    return std::max(int(after - FLines.begin()) - 1, 0);
}
