/*
 * Feeds a text to an append callback in pieces that end on paragraph ends, spread over timer
 * slices. Step cuts a chunk of about ChunkChars from the text, then appends pieces converted by
 * TextForEditor until the slice budget runs out. With `more`, Start gets only a beginning; More
 * later gives the whole text, and reading goes on from FTaken, where the chunks end. Hold pauses
 * the timer. Finish appends everything left in one call. Done resets the state and calls OnDone.
 */
#include "editor/SlicedSetText.h"

#include "editor/EditorText.h"

#include <QElapsedTimer>
#include <malloc.h>

namespace {
bool EndsParagraph(QChar c) {
    return c == u'\n' || c == u'\r' || c.unicode() == ParagraphSeparator;
}
} // namespace

TSlicedSetText::TSlicedSetText(TAppend append, QObject* parent)
    : QObject(parent), FAppend(std::move(append)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TSlicedSetText::Step);
}

qsizetype TSlicedSetText::ParagraphEndFrom(QStringView text, qsizetype index) {
    for (qsizetype i = std::max<qsizetype>(index, 0); i < text.size(); ++i) {
        // A LF right after a CR is passed over, so a CR LF pair ends its paragraph at the CR: for
        // "a\r\nb" from 0 this gives 1.
        if (EndsParagraph(text[i]) && !(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r'))
            return i;
    }
    return text.size();
}

// Gives -1 when there is no paragraph end; a final CR LF gives the CR's index, so "a\r\n" gives 1.
qsizetype TSlicedSetText::LastParagraphEnd(QStringView text) {
    qsizetype last = text.size() - 1;
    while (last >= 0 && !EndsParagraph(text[last]))
        --last;
    if (last > 0 && text[last] == u'\n' && text[last - 1] == u'\r')
        --last;
    return last;
}

// Positions count CR LF as one character: in "a\r\nb", position 2 gives index 3.
qsizetype TSlicedSetText::IndexOfPosition(QStringView text, qsizetype position) {
    qsizetype i = 0;
    for (qsizetype p = 0; p < position && i < text.size(); ++p, ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return i;
}

void TSlicedSetText::Start(QString text, qsizetype from, bool more) {
    Cancel();
    FSlices = 0;
    FTextIndex = std::clamp<qsizetype>(from, 0, text.size());
    FTaken = FTextIndex;
    FMore = more;
    // Nothing is left past `from`. It stays busy, with no timer running, only while More is
    // awaited.
    if (FTextIndex >= text.size()) {
        FTaken = text.size();
        FBusy = more;
        return;
    }
    FText = std::move(text);
    FBusy = true;
    if (!FHeld)
        FTimer.start();
}

void TSlicedSetText::Hold(bool held) {
    FHeld = held;
    if (held)
        FTimer.stop();
    else if (FBusy && (!FChunks.empty() || !FText.isNull()))
        FTimer.start();
}

void TSlicedSetText::More(QString whole) {
    if (!FMore)
        return;
    FMore = false;
    // The beginning already held the whole text, so it ends now, or after Step has appended the
    // chunks that remain.
    if (FTaken >= whole.size()) {
        if (FChunks.empty())
            Done();
        return;
    }
    // What is left of the beginning is in the chunks: the whole goes on
    // from where they end.
    FText = std::move(whole);
    FTextIndex = FTaken;
    if (!FHeld)
        FTimer.start();
}

void TSlicedSetText::Cancel() {
    FTimer.stop();
    FBusy = false;
    FMore = false;
    FTaken = 0;
    FChunks.clear();
    FIndex = 0;
    FText = QString();
    FTextIndex = 0;
}

void TSlicedSetText::TakeChunk() {
    // The chunk stops just before the first paragraph end at least ChunkChars on, and that end
    // begins the next chunk.
    const qsizetype end = ParagraphEndFrom(FText, FTextIndex + ChunkChars);
    FChunks.push_back(FText.sliced(FTextIndex, end - FTextIndex));
    FTextIndex = end;
    FTaken = end;
    if (FTextIndex >= FText.size()) {
        FText = QString();
        FTextIndex = 0;
    }
}

qsizetype TSlicedSetText::RemainingPositions() const {
    // Positions here count CR LF as one, as IndexOfPosition does.
    auto positions = [](QStringView rest) { return rest.size() - rest.count(u"\r\n"); };
    qsizetype remaining = positions(QStringView(FText).sliced(FTextIndex));
    for (size_t n = 0; n < FChunks.size(); ++n)
        remaining += positions(QStringView(FChunks[n]).sliced(n == 0 ? FIndex : 0));
    return remaining;
}

void TSlicedSetText::Finish() {
    // If only a beginning was given, the whole text is asked for first. If it still has not come,
    // nothing is appended.
    if (FBusy && FMore && OnMoreNeeded)
        OnMoreNeeded(); // may start another text as well
    if (!FBusy || FMore)
        return;
    FTimer.stop();
    // One append: cheaper than the pieces, and nothing waits between them.
    QString rest;
    for (; !FChunks.empty(); FChunks.pop_front(), FIndex = 0)
        rest += QStringView(FChunks.front()).sliced(FIndex);
    rest += QStringView(FText).sliced(FTextIndex);
    FText = QString();
    FAppend(TextForEditor(rest));
    Done();
}

void TSlicedSetText::Step() {
    if (!FBusy)
        return;
    ++FSlices;
    QElapsedTimer slice;
    slice.start();
    if (!FText.isNull())
        TakeChunk();
    while (!FChunks.empty()) {
        const QString& chunk = FChunks.front();
        qsizetype end = FIndex;
        // A piece runs to its FPieceParagraphs-th paragraph end or to the first end past
        // PieceChars, whichever is later.
        for (int n = 0; n < FPieceParagraphs && end < chunk.size(); ++n)
            end = ParagraphEndFrom(chunk, end + 1);
        end = std::max(end, ParagraphEndFrom(chunk, FIndex + PieceChars));
        const QString piece = TextForEditor(chunk.sliced(FIndex, end - FIndex));
        FIndex = end;
        if (FIndex >= chunk.size()) {
            FChunks.pop_front(); // let go of what went in
            FIndex = 0;
            // The allocator keeps what the document's growth left behind
            // unless asked: a load would otherwise hold far more than the text.
            malloc_trim(0);
            // Another chunk is cut as soon as the last one is used up, so the loop goes on while
            // text remains.
            if (FChunks.empty() && !FText.isNull())
                TakeChunk();
        }
        FAppend(piece);
        // The budget is checked only after an append, so every slice appends at least one piece.
        if (!FChunks.empty() && slice.nsecsElapsed() >= FSliceNs) {
            FTimer.start();
            return;
        }
    }
    if (!FMore)
        Done(); // else More goes on
}

void TSlicedSetText::Done() {
    FBusy = false;
    FMore = false;
    FTaken = 0;
    FChunks.clear();
    FIndex = 0;
    FText = QString();
    FTextIndex = 0;
    if (OnDone)
        OnDone();
}
