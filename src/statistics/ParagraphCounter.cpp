#include "statistics/ParagraphCounter.h"

#include "statistics/TextScan.h"

#include <algorithm>

namespace {

// The share of one paragraph in the counts of the document. A paragraph that
// is not the first with content begins with the line feed of the paragraph end
// before it; one that is not the last with content ends with the carriage
// return of its own end. The first is trimmed at its start, the last at its
// end, as the whole text is.
TTextCounts ParagraphShare(QStringView text, bool first, bool last) {
    if (first) {
        while (!text.isEmpty() && text.front().unicode() <= u' ')
            text = text.sliced(1);
    }
    if (last) {
        while (!text.isEmpty() && text.back().unicode() <= u' ')
            text.chop(1);
    }
    const char16_t* begin = text.utf16();
    TextScan::TScanState s;
    const bool reachedEnd = TextScan::ScanRange(begin, begin + text.size(), !first, s);
    if (reachedEnd && !last)
        s.VisitLineBreak();
    // Whatever the paragraph leaves open is closed by the next line break the
    // scan visits, or by the end of the text: either way it is counted once,
    // and here.
    s.Flush();
    TTextCounts c;
    c.Words = s.Words;
    c.Paragraphs = s.Paragraphs;
    c.Lines = s.Lines;
    c.Characters = text.size() + (first ? 0 : 1) + (last ? 0 : 1) - s.Uncounted;
    c.NonSpaces = c.Characters - s.Blanks;
    return c;
}

bool HasContent(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > u' '; });
}

} // namespace

TParagraphCounter::TParagraphCounter(int chunkSize) : FChunkSize(std::max(chunkSize, 1)) {}

TParagraphCounter::TEntry TParagraphCounter::Summarize(QStringView text) {
    const TTextCounts c = ParagraphShare(text, false, false);
    TEntry e;
    e.Length = qint32(text.size());
    e.HasContent = HasContent(text);
    e.Words = qint32(c.Words);
    e.Paragraphs = qint32(c.Paragraphs);
    e.Lines = qint32(c.Lines);
    e.Characters = qint32(c.Characters);
    e.NonSpaces = qint32(c.NonSpaces);
    return e;
}

TTextCounts TParagraphCounter::Share(const TEntry& e) {
    return {e.Words, e.Paragraphs, e.Lines, e.Characters, e.NonSpaces};
}

void TParagraphCounter::Reset(const TParagraphText& document) {
    std::vector<TEntry> items;
    const int count = document.ParagraphCount();
    items.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        items.push_back(Summarize(document.ParagraphText(i)));
    FChunks.clear();
    FParagraphCount = 0;
    FPositionCount = 0;
    RebuildChunks(0, 0, items);
}

void TParagraphCounter::FallBack(const TParagraphText& document) {
    ++FFallbacks;
    Reset(document);
}

void TParagraphCounter::Recalculate(TChunk& chunk) const {
    chunk.Positions = 0;
    chunk.Sum = TTextCounts();
    for (const TEntry& e : chunk.Items) {
        chunk.Positions += qint64(e.Length) + 1;
        chunk.Sum += Share(e);
    }
}

// Replaces chunkCount chunks from firstChunk by chunks holding items.
void TParagraphCounter::RebuildChunks(size_t firstChunk, size_t chunkCount,
                                      std::vector<TEntry>& items) {
    for (size_t i = firstChunk; i < firstChunk + chunkCount; ++i) {
        FParagraphCount -= int(FChunks[i].Items.size());
        FPositionCount -= FChunks[i].Positions;
    }
    FChunks.erase(FChunks.begin() + qsizetype(firstChunk),
                  FChunks.begin() + qsizetype(firstChunk + chunkCount));
    const size_t n = items.size();
    const size_t pieces = (n + size_t(FChunkSize) - 1) / size_t(FChunkSize);
    std::vector<TChunk> built(pieces);
    size_t from = 0;
    for (size_t p = 0; p < pieces; ++p) {
        const size_t to = n * (p + 1) / pieces; // balanced pieces
        built[p].Items.assign(items.begin() + qsizetype(from), items.begin() + qsizetype(to));
        Recalculate(built[p]);
        FParagraphCount += int(to - from);
        FPositionCount += built[p].Positions;
        from = to;
    }
    FChunks.insert(FChunks.begin() + qsizetype(firstChunk), std::make_move_iterator(built.begin()),
                   std::make_move_iterator(built.end()));
}

void TParagraphCounter::FindIndex(int index, size_t& chunk, size_t& offset) const {
    for (chunk = 0; chunk < FChunks.size(); ++chunk) {
        const size_t size = FChunks[chunk].Items.size();
        if (size_t(index) < size || chunk + 1 == FChunks.size()) {
            offset = std::min(size_t(index), size);
            return;
        }
        index -= int(size);
    }
    chunk = 0;
    offset = 0;
}

void TParagraphCounter::ReplaceParagraphs(int first, int removedCount, int addedCount,
                                          const TParagraphText& document) {
    if (first < 0 || removedCount < 0 || addedCount < 0 || first + removedCount > FParagraphCount ||
        document.ParagraphCount() != FParagraphCount - removedCount + addedCount) {
        FallBack(document);
        return;
    }
    if (removedCount == 0 && addedCount == 0)
        return;

    std::vector<TEntry> added;
    added.reserve(size_t(addedCount));
    for (int i = first; i < first + addedCount; ++i)
        added.push_back(Summarize(document.ParagraphText(i)));

    if (FChunks.empty()) {
        RebuildChunks(0, 0, added);
        return;
    }
    size_t chunk = 0, offset = 0;
    FindIndex(first, chunk, offset);
    // The chunks the removal reaches into.
    size_t lastChunk = chunk;
    size_t reach = FChunks[chunk].Items.size() - offset;
    while (reach < size_t(removedCount)) {
        ++lastChunk;
        reach += FChunks[lastChunk].Items.size();
    }
    // A nearly empty result joins the next chunk, so that chunks stay large.
    size_t kept = reach - size_t(removedCount) + offset + added.size();
    if (kept < size_t(FChunkSize) / 4 && lastChunk + 1 < FChunks.size())
        ++lastChunk;

    std::vector<TEntry> items;
    for (size_t c = chunk; c <= lastChunk; ++c)
        items.insert(items.end(), FChunks[c].Items.begin(), FChunks[c].Items.end());
    items.erase(items.begin() + qsizetype(offset),
                items.begin() + qsizetype(offset) + removedCount);
    items.insert(items.begin() + qsizetype(offset), added.begin(), added.end());
    RebuildChunks(chunk, lastChunk - chunk + 1, items);
}

TTextCounts TParagraphCounter::Totals(const TParagraphText& document) {
    if (document.ParagraphCount() != FParagraphCount)
        FallBack(document);
    TTextCounts total;
    for (const TChunk& chunk : FChunks)
        total += chunk.Sum;

    // Paragraphs before the first with content and after the last one are
    // trimmed away with the white space around the text.
    const TEntry* firstEntry = nullptr;
    int first = 0;
    for (const TChunk& chunk : FChunks) {
        for (const TEntry& e : chunk.Items) {
            if (e.HasContent) {
                firstEntry = &e;
                break;
            }
            total -= Share(e);
            ++first;
        }
        if (firstEntry)
            break;
    }
    if (!firstEntry)
        return TTextCounts();
    const TEntry* lastEntry = nullptr;
    int last = FParagraphCount - 1;
    for (auto chunk = FChunks.rbegin(); chunk != FChunks.rend() && !lastEntry; ++chunk) {
        for (auto e = chunk->Items.rbegin(); e != chunk->Items.rend(); ++e) {
            if (e->HasContent) {
                lastEntry = &*e;
                break;
            }
            total -= Share(*e);
            --last;
        }
    }

    total -= Share(*firstEntry);
    if (last == first) {
        total += ParagraphShare(document.ParagraphText(first), true, true);
    } else {
        total -= Share(*lastEntry);
        total += ParagraphShare(document.ParagraphText(first), true, false);
        total += ParagraphShare(document.ParagraphText(last), false, true);
    }
    return total;
}
