#pragma once

// The counts of one QTextDocument, kept up to date per paragraph so that a
// recount after typing reads only the paragraphs that changed, never the whole
// text.
//
// A change notification only records where the document changed: all changes
// since the last catch-up are merged into one range of positions, which costs
// a few additions per keystroke. The changed paragraphs are read when counts
// are wanted. A large change (a loaded document, a big paste, a replaced
// selection that spans the text) is read in slices of bounded size, from a
// zero-delay timer and from the fetch step, so that no single step on the main
// thread grows with the size of the document.
//
// Everything here runs on the document's (the main) thread, except the count
// step that FetchStep hands to the statistics thread.

#include "statistics/ParagraphCounter.h"
#include "statistics/Statistics.h"
#include "statistics/StatisticsThread.h"

#include <QObject>
#include <QPointer>
#include <QTextBlock>

class QTextDocument;
class QTimer;

// The paragraphs of a QTextDocument as the counter reads them: each block's
// text, without its end. Sequential reads walk the blocks instead of looking
// each one up, so an object is only good while the document does not change.
class TDocumentParagraphs : public TParagraphText {
public:
    explicit TDocumentParagraphs(const QTextDocument& document) : FDocument(document) {}
    int ParagraphCount() const override;
    QString ParagraphText(int index) const override;

private:
    const QTextDocument& FDocument;
    mutable QTextBlock FLast;
    mutable int FLastIndex = -1;
};

class TDocumentCounts : public QObject {
    Q_OBJECT

public:
    // Follows document from now on (counting it is left for later: the first
    // counts are built in slices like any large change). A document without a
    // layout sends no change notifications; it is given one.
    explicit TDocumentCounts(QTextDocument* document, QObject* parent = nullptr);
    ~TDocumentCounts() override;

    // The counts of the document's read text (the paragraphs joined by CR LF,
    // trimmed: what ScanText(TrimForCount(...)) gives). Catches up with every
    // change first, however large: after loading a 10 MB document this reads
    // all of it at once. All zeros once the document is gone.
    TTextCounts Totals();

    // The fetch step of the statistics thread. When the counter is up to date,
    // or the pending change fits into one slice, the step publishes the totals
    // (PublishCounts) on the statistics thread. Otherwise it reads one slice,
    // leaves the rest to the timer, asks for another recount (RecountRequested)
    // and gives an empty step.
    TStatisticsThread::TCountStep FetchStep();

    // Counts everything again, in slices; for when changes may have been
    // missed. The whole text being replaced needs no call: its notification
    // leads to the same.
    void Reset();

    // Reads one slice of the pending change; false when nothing is pending.
    // The timer calls it; callers may too.
    bool Advance();

    // No change waits to be read.
    bool UpToDate() const { return !FPending; }
    // Characters of the document still to be read (0 when up to date).
    qint64 PendingCharacters() const { return FPending ? FAdded : 0; }

    // Characters of changed paragraphs read per slice (at least 1). A slice
    // ends at a paragraph end, so one long paragraph is read whole.
    void SetSliceSize(int characters);
    int SliceSize() const { return FSliceSize; }

    // How often a notification that did not fit the counted document made the
    // whole document count again.
    int Rebuilds() const { return FRebuilds; }

private:
    void ContentsChange(int position, int removed, int added);
    // Everything pending: the whole document replaces what was counted.
    void PendWholeDocument();
    // Reads changed paragraphs until at most budget characters were read (one
    // paragraph at least); true when nothing is pending afterwards.
    bool CatchUp(qint64 budget);
    // The counter equals the document; recounts everything when it does not.
    bool Consistent() const;

    QPointer<QTextDocument> FDocument;
    TParagraphCounter FCounter;
    QTimer* FTimer;
    // Pending change: counted positions [FStart, FStart + FRemoved) were
    // replaced by the document's positions [FStart, FStart + FAdded).
    bool FPending = false;
    qint64 FStart = 0;
    qint64 FRemoved = 0;
    qint64 FAdded = 0;
    int FSliceSize = 1 << 18;
    int FRebuilds = 0;
};
