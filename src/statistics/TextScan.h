#pragma once

// The counting scan, shared by the whole-text count (Statistics) and the
// per-paragraph counter (ParagraphCounter), so that both count alike by
// construction. Internal to src/statistics.

#include <QtGlobal>

namespace TextScan {

constexpr char16_t LineFeed = u'\n';
constexpr char16_t CarriageReturn = u'\r';
constexpr char16_t EmDash = u'\u2014';
// A line wraps after this many characters.
constexpr int LineWidth = 61;

inline bool IsLowSurrogate(char16_t c) {
    return char16_t(c - 0xDC00) < 0x400;
}

// The running state of one scan. Characters and non-spaces are taken from the
// length of the scanned text by subtracting what the scan removes from them.
struct TScanState {
    qint64 Words = 0;
    qint64 Paragraphs = 0;
    qint64 Lines = 0;
    // Code units that are not characters: visited line breaks, and the second
    // halves of surrogate pairs (a pair is one character).
    qint64 Uncounted = 0;
    // Visited tabs and spaces: characters, but not non-spaces.
    qint64 Blanks = 0;
    int LineLength = 0;
    bool InWord = false;
    bool InParagraph = false;

    void VisitLineBreak() {
        Lines += LineLength > 0;
        LineLength = 0;
        ++Uncounted;
        Words += InWord;
        InWord = false;
        Paragraphs += InParagraph;
        InParagraph = false;
    }

    void Visit(char16_t c) {
        if (c > u' ' && c != EmDash) {
            if (IsLowSurrogate(c)) {
                ++Uncounted;
                return;
            }
            InWord = true;
        } else if (c == LineFeed || c == CarriageReturn) {
            VisitLineBreak();
            return;
        } else if (c == u' ' || c == u'\t') {
            ++Blanks;
            Words += InWord;
            InWord = false;
        } else if (c == EmDash) {
            Words += InWord;
            InWord = false;
        } else {
            InWord = true; // other control characters are word characters
        }
        InParagraph = true;
        if (++LineLength >= LineWidth) {
            ++Lines;
            LineLength = 0;
        }
    }

    // The end of the text closes the open word, paragraph and line.
    void Flush() {
        Words += InWord;
        Paragraphs += InParagraph;
        Lines += LineLength > 0;
        InWord = InParagraph = false;
        LineLength = 0;
    }
};

// When the line that starts at p is a note line (after tabs and spaces, two
// full stops), the position of the line feed that ends it, or end when none
// does; nullptr otherwise. Second halves of surrogate pairs inside the note
// line are added to uncounted.
inline const char16_t* NoteLineEnd(const char16_t* p, const char16_t* end, qint64& uncounted) {
    while (p < end && (*p == u' ' || *p == u'\t'))
        ++p;
    if (end - p < 2 || p[0] != u'.' || p[1] != u'.')
        return nullptr;
    for (p += 2; p < end && *p != LineFeed; ++p)
        uncounted += IsLowSurrogate(*p);
    return p;
}

// Scans [begin, end). The range starts at a point where note lines are looked
// for: the start of the text, or (afterLineFeed) just after a line feed that
// belongs before the range and has not been visited yet; that line feed is
// visited unless a note line follows it. Every line feed inside the range is
// such a point too. Returns false when the range ends inside a skipped note
// line, true when its last character was reached normally.
inline bool ScanRange(const char16_t* begin, const char16_t* end, bool afterLineFeed,
                      TScanState& s) {
    const char16_t* p = begin;
    bool onLineFeed = afterLineFeed;
    while (const char16_t* r = NoteLineEnd(p, end, s.Uncounted)) {
        if (r == end)
            return false;
        onLineFeed = true;
        p = r + 1;
    }
    if (onLineFeed)
        s.VisitLineBreak();
    while (p < end) {
        const char16_t c = *p++;
        if (c != LineFeed) {
            s.Visit(c);
            continue;
        }
        // Standing on a line feed: skip the note lines that follow it; the
        // line feed that ends the last of them is visited in its place.
        while (const char16_t* r = NoteLineEnd(p, end, s.Uncounted)) {
            if (r == end)
                return false;
            p = r + 1;
        }
        s.VisitLineBreak();
    }
    return true;
}

} // namespace TextScan
