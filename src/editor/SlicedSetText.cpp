#include "editor/SlicedSetText.h"

#include <QElapsedTimer>
#include <algorithm>

TSlicedSetText::TSlicedSetText(TAppend append, QObject* parent)
    : QObject(parent), FAppend(std::move(append)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TSlicedSetText::Step);
}

qsizetype TSlicedSetText::ParagraphEndFrom(QStringView text, qsizetype position) {
    if (position >= text.size())
        return text.size();
    const qsizetype end = text.indexOf(u'\n', std::max<qsizetype>(position, 0));
    return end < 0 ? text.size() : end;
}

void TSlicedSetText::Start(QString text, qsizetype from) {
    Cancel();
    FText = std::move(text);
    FPosition = std::clamp<qsizetype>(from, 0, FText.size());
    FSlices = 0;
    if (FPosition >= FText.size()) {
        FText = QString();
        return;
    }
    FBusy = true;
    FTimer.start();
}

void TSlicedSetText::Cancel() {
    FTimer.stop();
    FBusy = false;
    FText = QString();
    FPosition = 0;
}

void TSlicedSetText::Finish() {
    if (!FBusy)
        return;
    FTimer.stop();
    // One append: cheaper than the pieces, and nothing waits between them.
    FAppend(FPosition == 0 ? FText : FText.sliced(FPosition));
    Done();
}

void TSlicedSetText::Step() {
    if (!FBusy)
        return;
    ++FSlices;
    QElapsedTimer slice;
    slice.start();
    while (FPosition < FText.size()) {
        qsizetype end = FPosition;
        for (int n = 0; n < FPieceParagraphs && end < FText.size(); ++n)
            end = ParagraphEndFrom(FText, end + 1);
        end = std::max(end, ParagraphEndFrom(FText, FPosition + PieceChars));
        FAppend(FText.sliced(FPosition, end - FPosition));
        FPosition = end;
        if (FPosition < FText.size() && slice.nsecsElapsed() >= FSliceNs) {
            FTimer.start();
            return;
        }
    }
    Done();
}

void TSlicedSetText::Done() {
    FBusy = false;
    FText = QString();
    FPosition = 0;
    if (OnDone)
        OnDone();
}
