#pragma once

// Counts of a document kept per paragraph, so that after an edit only the
// changed paragraphs are scanned again. The totals always equal what
// CountText gives for the document's text as the editor reads it: the
// paragraphs joined by CR LF, trimmed at both ends (TrimForCount).
//
// Why the counts add up per paragraph: a CR LF between paragraphs closes every
// word, line and paragraph, unless note lines swallow the carriage return; then
// whatever was open stays open until the next line break the scan visits, or
// the end of the text. Each paragraph's share therefore includes the closing of
// what it leaves open, and a paragraph made only of note lines adds characters
// and nothing else. The line feed of each paragraph end is counted with the
// paragraph after it, since a note line there decides whether it is visited.
// Only the first and last paragraphs with content depend on where they stand
// (the trimming and the missing paragraph ends): their shares are worked out
// from their text when totals are asked for.
//
// Positions follow the editor's rule: every paragraph end, the last one
// included, is one position (a paragraph of n characters spans n + 1).

#include "statistics/Statistics.h"

#include <QString>
#include <vector>

// Read access to a document's paragraphs as they stand (after a change). The
// text of a paragraph is given without its end, exactly as it appears in the
// text the editor reads.
class TParagraphText {
public:
    virtual ~TParagraphText() = default;
    virtual int ParagraphCount() const = 0;
    virtual QString ParagraphText(int index) const = 0;
};

class TParagraphCounter {
public:
    // Paragraphs are kept in chunks of about chunkSize, so that inserting or
    // removing paragraphs and finding a position cost little in any document.
    explicit TParagraphCounter(int chunkSize = 512);

    // Counts every paragraph of document.
    void Reset(const TParagraphText& document);

    // Paragraphs [first, first + removedCount) were replaced by document's
    // paragraphs [first, first + addedCount). Inconsistent arguments lead to
    // counting everything again.
    void ReplaceParagraphs(int first, int removedCount, int addedCount,
                           const TParagraphText& document);

    // The counts of the whole document. Scans only the first and last
    // paragraphs that have content. Counts everything again first when the
    // document's paragraph count differs from the counter's.
    TTextCounts Totals(const TParagraphText& document);

    int ParagraphCount() const { return FParagraphCount; }
    // Positions of the document (characters plus one per paragraph end).
    qint64 PositionCount() const { return FPositionCount; }
    // How often an inconsistent change made the counter count everything.
    int Fallbacks() const { return FFallbacks; }

private:
    // One paragraph: its length and its share of the counts when it stands
    // between two others.
    struct TEntry {
        qint32 Length = 0;
        bool HasContent = false; // a character above code 32
        qint32 Words = 0;
        qint32 Paragraphs = 0;
        qint32 Lines = 0;
        qint32 Characters = 0;
        qint32 NonSpaces = 0;
    };
    struct TChunk {
        std::vector<TEntry> Items;
        qint64 Positions = 0;
        TTextCounts Sum;
    };

    static TEntry Summarize(QStringView text);
    static TTextCounts Share(const TEntry& entry);
    void FallBack(const TParagraphText& document);
    // The chunk holding paragraph index (index == count: the end of the last chunk).
    void FindIndex(int index, size_t& chunk, size_t& offset) const;
    void Recalculate(TChunk& chunk) const;
    void RebuildChunks(size_t firstChunk, size_t lastChunk, std::vector<TEntry>& items);

    int FChunkSize;
    std::vector<TChunk> FChunks;
    int FParagraphCount = 0;
    qint64 FPositionCount = 0;
    int FFallbacks = 0;
};
