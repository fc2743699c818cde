/*
 * Reads a document's paragraphs into one string a slice at a time, with a zero-interval
 * single-shot timer running Step between events. Start resets the state and schedules the first
 * Step. Each Step appends paragraphs, putting CR LF between them, until its time budget runs out,
 * and then schedules itself again. The last Step hands the text to the done callback. Any change
 * of contents calls Cancel, which drops the callback and the partial text.
 */
#include "editor/SlicedReadText.h"

#include <QElapsedTimer>
#include <QTextDocument>

TSlicedReadText::TSlicedReadText(QTextDocument* document, QObject* parent)
    : QObject(parent), FDocument(document) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TSlicedReadText::Step);
    connect(FDocument, &QTextDocument::contentsChanged, this, &TSlicedReadText::Cancel);
}

void TSlicedReadText::Start(TDone done) {
    FDone = std::move(done);
    FText = QString();
    // Each paragraph end becomes two characters.
    FText.reserve(FDocument->characterCount() + FDocument->blockCount());
    FBlock = FDocument->begin();
    FBusy = true;
    FSlices = 0;
    FTimer.start();
}

void TSlicedReadText::Cancel() {
    if (!FBusy)
        return;
    FTimer.stop();
    FBusy = false;
    FDone = nullptr;
    FBlock = QTextBlock();
    FText = QString();
}

void TSlicedReadText::Step() {
    if (!FBusy)
        return;
    ++FSlices;
    QElapsedTimer slice;
    slice.start();
    while (FBlock.isValid()) {
        FText += FBlock.text();
        FBlock = FBlock.next();
        if (FBlock.isValid())
            FText += QLatin1String("\r\n");
        // The validity check keeps the slice that reads the last paragraph from scheduling one
        // more Step.
        if (slice.nsecsElapsed() >= FSliceNs && FBlock.isValid()) {
            FTimer.start();
            return;
        }
    }
    FBusy = false;
    // The callback and text are taken out before done runs, so done may call Start again without
    // its new state being wiped.
    TDone done = std::move(FDone);
    FDone = nullptr;
    QString text = std::move(FText);
    FText = QString();
    if (done)
        done(std::move(text));
}
