#pragma once

// The counting scan, shared by the whole-text count (Statistics) and the
// per-paragraph counter (ParagraphCounter), so that both count alike by
// construction. Internal to src/statistics.

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Character classes of the scan's hot loop.
enum : quint8 {
    ccSeparator = 1, // ends a word
    ccBlank = 2,     // tab or space: a character, but not a non-space
    ccRare = 4,      // line break or second half of a surrogate pair
};

inline quint8 ClassOf(char16_t c) {
    if (c < 0x80) {
        if (c > u' ')
            return 0;
        if (c == u' ' || c == u'\t')
            return ccSeparator | ccBlank;
        return c == LineFeed || c == CarriageReturn ? ccRare : 0;
    }
    if (c == EmDash)
        return ccSeparator;
    return IsLowSurrogate(c) ? ccRare : 0;
}

// The number of bits set in a 16-bit mask.
inline int BitCount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555);
    x = (x & 0x3333) + ((x >> 2) & 0x3333);
    x = (x + (x >> 4)) & 0x0F0F;
    return int((x + (x >> 8)) & 0x1F);
}

// Scans [begin, end). The range starts at a point where note lines are looked
// for: the start of the text, or (afterLineFeed) just after a line feed that
// belongs before the range and has not been visited yet; that line feed is
// visited unless a note line follows it. Every line feed inside the range is
// such a point too. Returns false when the range ends inside a skipped note
// line, true when its last character was reached normally.
inline bool ScanRange(const char16_t* begin, const char16_t* end, bool afterLineFeed,
                      TScanState& state) {
    const char16_t* p = begin;
    bool onLineFeed = afterLineFeed;
    while (const char16_t* r = NoteLineEnd(p, end, state.Uncounted)) {
        if (r == end)
            return false;
        onLineFeed = true;
        p = r + 1;
    }
    if (onLineFeed)
        state.VisitLineBreak();

    // The hot loop works on locals, so that they stay in registers.
    TScanState s = state;
    qint64 words = 0, blanks = 0;
    int lineLength = s.LineLength;
    bool inWord = s.InWord;
    bool inParagraph = s.InParagraph;
    bool reachedEnd = true;
    const char16_t* careful = p; // one character at a time until here
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen characters at a time while no line break or surrogate half
        // needs the careful path: only words, blanks and line lengths change.
        if (p >= careful && end - p >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
            const __m128i lf = _mm_set1_epi16(LineFeed), cr = _mm_set1_epi16(CarriageReturn);
            const __m128i surrogateBits = _mm_set1_epi16(short(0xFC00));
            const __m128i lowSurrogate = _mm_set1_epi16(short(0xDC00));
            const __m128i rareA =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(a, cr)),
                             _mm_cmpeq_epi16(_mm_and_si128(a, surrogateBits), lowSurrogate));
            const __m128i rareB =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(b, lf), _mm_cmpeq_epi16(b, cr)),
                             _mm_cmpeq_epi16(_mm_and_si128(b, surrogateBits), lowSurrogate));
            if (_mm_movemask_epi8(_mm_or_si128(rareA, rareB)) == 0) {
                const __m128i space = _mm_set1_epi16(u' '), tab = _mm_set1_epi16(u'\t');
                const __m128i dash = _mm_set1_epi16(short(EmDash));
                const __m128i blankA =
                    _mm_or_si128(_mm_cmpeq_epi16(a, space), _mm_cmpeq_epi16(a, tab));
                const __m128i blankB =
                    _mm_or_si128(_mm_cmpeq_epi16(b, space), _mm_cmpeq_epi16(b, tab));
                const __m128i sepA = _mm_or_si128(blankA, _mm_cmpeq_epi16(a, dash));
                const __m128i sepB = _mm_or_si128(blankB, _mm_cmpeq_epi16(b, dash));
                // One bit per character, the first character in bit 0.
                const unsigned blankMask =
                    unsigned(_mm_movemask_epi8(_mm_packs_epi16(blankA, blankB)));
                const unsigned sepMask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(sepA, sepB)));
                const unsigned wordMask = ~sepMask & 0xFFFF;
                // A separator after a word character ends a word.
                words += BitCount16(sepMask & ((wordMask << 1) | unsigned(inWord)));
                blanks += BitCount16(blankMask);
                inWord = (wordMask >> 15) != 0;
                inParagraph = true;
                lineLength += 16;
                if (lineLength >= LineWidth) {
                    ++s.Lines;
                    lineLength -= LineWidth;
                }
                p += 16;
                continue;
            }
            careful = p + 16;
        }
#endif
        const char16_t c = *p++;
        const quint8 k = ClassOf(c);
        if (k & ccRare) [[unlikely]] {
            if (IsLowSurrogate(c)) {
                ++s.Uncounted;
                continue;
            }
            if (c == LineFeed) {
                // Standing on a line feed: skip the note lines that follow it;
                // the line feed that ends the last of them is visited instead.
                const char16_t* r;
                while ((r = NoteLineEnd(p, end, s.Uncounted)) != nullptr && r != end)
                    p = r + 1;
                if (r == end) {
                    reachedEnd = false;
                    break;
                }
            }
            s.Lines += lineLength > 0;
            lineLength = 0;
            ++s.Uncounted;
            words += inWord;
            inWord = false;
            s.Paragraphs += inParagraph;
            inParagraph = false;
            continue;
        }
        const bool separator = k & ccSeparator;
        blanks += (k & ccBlank) != 0;
        words += inWord & separator;
        inWord = !separator;
        inParagraph = true;
        if (++lineLength == LineWidth) [[unlikely]] {
            ++s.Lines;
            lineLength = 0;
        }
    }
    s.Words += words;
    s.Blanks += blanks;
    s.LineLength = lineLength;
    s.InWord = inWord;
    s.InParagraph = inParagraph;
    state = s;
    return reachedEnd;
}

} // namespace TextScan
