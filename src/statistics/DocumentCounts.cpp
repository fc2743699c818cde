#include "statistics/DocumentCounts.h"

#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <limits>

int TDocumentParagraphs::ParagraphCount() const {
    return FDocument.blockCount();
}

QString TDocumentParagraphs::ParagraphText(int index) const {
    if (FLastIndex >= 0 && index == FLastIndex + 1)
        FLast = FLast.next();
    else if (index != FLastIndex)
        FLast = FDocument.findBlockByNumber(index);
    FLastIndex = index;
    return FLast.text();
}

namespace {

// The document's paragraphs, told as a document of count paragraphs: while a
// change is read in slices, the counter holds the paragraphs read so far in
// place of the ones they replace.
class TPartialParagraphs : public TDocumentParagraphs {
public:
    TPartialParagraphs(const QTextDocument& document, int count)
        : TDocumentParagraphs(document), FCount(count) {}
    int ParagraphCount() const override { return FCount; }

private:
    int FCount;
};

} // namespace

TDocumentCounts::TDocumentCounts(QTextDocument* document, QObject* parent)
    : QObject(parent), FDocument(document), FTimer(new QTimer(this)) {
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (!Advance() || UpToDate())
            FTimer->stop();
    });
    if (!document)
        return;
    // The document tells its changes only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &TDocumentCounts::ContentsChange);
    PendWholeDocument();
}

TDocumentCounts::~TDocumentCounts() = default;

void TDocumentCounts::SetSliceSize(int characters) {
    FSliceSize = std::max(characters, 1);
}

void TDocumentCounts::PendWholeDocument() {
    FPending = true;
    FStart = 0;
    FRemoved = FCounter.PositionCount();
    FAdded = FDocument ? FDocument->characterCount() : 0;
    if (FAdded > FSliceSize)
        FTimer->start();
}

void TDocumentCounts::Reset() {
    PendWholeDocument();
}

// On every keystroke: only positions are merged here, nothing is read.
void TDocumentCounts::ContentsChange(int position, int removed, int added) {
    if (!FDocument)
        return;
    const qint64 length = FDocument->characterCount();
    if (position < 0 || removed < 0 || added < 0 || qint64(position) + added > length) {
        ++FRebuilds;
        PendWholeDocument();
        return;
    }
    if (!FPending) {
        FPending = true;
        FStart = position;
        FRemoved = removed;
        FAdded = added;
    } else {
        // Both ranges in the positions before this change: the union of the
        // pending one and the one now replaced.
        const qint64 start = std::min<qint64>(FStart, position);
        const qint64 end = std::max<qint64>(FStart + FAdded, qint64(position) + removed);
        FRemoved = end - FAdded + FRemoved - start;
        FAdded = end + added - removed - start;
        FStart = start;
    }
    if (FStart + FRemoved > FCounter.PositionCount() ||
        FCounter.PositionCount() - FRemoved + FAdded != length) {
        // Told a change that does not fit what was counted.
        ++FRebuilds;
        PendWholeDocument();
        return;
    }
    if (FAdded > FSliceSize && !FTimer->isActive())
        FTimer->start();
}

bool TDocumentCounts::CatchUp(qint64 budget) {
    if (!FPending)
        return true;
    if (!FDocument) {
        FPending = false;
        return true;
    }
    const QTextDocument& doc = *FDocument;
    const qint64 length = doc.characterCount();
    // What was read does not fit the document: count everything again, in
    // slices; should that not fit either, in one go.
    bool rebuilding = false;
    auto rebuild = [&] {
        if (rebuilding) {
            FCounter.Reset(TDocumentParagraphs(doc));
            FPending = false;
            return;
        }
        rebuilding = true;
        ++FRebuilds;
        PendWholeDocument();
    };
    if (FCounter.PositionCount() - FRemoved + FAdded != length)
        rebuild(); // a change went by untold
    qint64 read = 0;
    while (FPending && read < budget) {
        if (FRemoved == 0 && FAdded == 0) {
            FPending = false;
            break;
        }
        // The paragraphs the change touched: from the one holding its start to
        // the one holding the first position after it. Before the start and
        // after the end the document and the counter agree, positions and
        // paragraphs alike.
        const QTextBlock first = doc.findBlock(int(std::min(FStart, length - 1)));
        const qint64 after = FStart + FAdded;
        const QTextBlock last = after < length ? doc.findBlock(int(after)) : doc.lastBlock();
        const qint64 start = first.position();
        const qint64 end = after < length ? qint64(last.position()) + last.length() : length;
        const int firstIndex = first.blockNumber();
        const int added = last.blockNumber() - firstIndex + 1;
        const int removed = added + FCounter.ParagraphCount() - doc.blockCount();
        // Counted positions of the removed paragraphs.
        const qint64 removedPositions = end - FAdded + FRemoved - start;
        if (removed < 0 || firstIndex + removed > FCounter.ParagraphCount()) {
            rebuild();
            continue;
        }

        // As many of the new paragraphs as the budget allows, one at least.
        int taken = 0;
        qint64 takenPositions = 0;
        for (QTextBlock b = first; taken < added && (taken == 0 || read < budget); b = b.next()) {
            ++taken;
            takenPositions += b.length();
            read += b.length();
        }
        const qint64 positionsBefore = FCounter.PositionCount();
        const TPartialParagraphs paragraphs(doc, FCounter.ParagraphCount() - removed + taken);
        FCounter.ReplaceParagraphs(firstIndex, removed, taken, paragraphs);
        if (FCounter.PositionCount() != positionsBefore - removedPositions + takenPositions) {
            rebuild();
            continue;
        }
        if (taken < added) {
            // The rest of the new paragraphs are still to be read; the removed
            // ones are gone from the counter.
            FStart = start + takenPositions;
            FRemoved = 0;
            FAdded = end - FStart;
        } else {
            FPending = false;
            if (!Consistent())
                rebuild();
        }
    }
    return !FPending;
}

bool TDocumentCounts::Consistent() const {
    return FDocument && FCounter.ParagraphCount() == FDocument->blockCount() &&
           FCounter.PositionCount() == FDocument->characterCount();
}

bool TDocumentCounts::Advance() {
    if (!FPending)
        return false;
    CatchUp(FSliceSize);
    return true;
}

TTextCounts TDocumentCounts::Totals() {
    CatchUp(std::numeric_limits<qint64>::max());
    FTimer->stop();
    if (!FDocument)
        return TTextCounts();
    const TDocumentParagraphs paragraphs(*FDocument);
    return FCounter.Totals(paragraphs);
}

TStatisticsThread::TCountStep TDocumentCounts::FetchStep() {
    if (!FDocument)
        return nullptr;
    if (!CatchUp(FSliceSize)) {
        // The rest is read in slices between events; the thread comes back
        // for the counts.
        FTimer->start();
        RecountRequested = true;
        return nullptr;
    }
    return TStatisticsThread::PublishCountsStep(Totals());
}
