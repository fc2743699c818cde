#include "editor/SlicedSetText.h"

#include "editor/EditorText.h"

#include <QElapsedTimer>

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
        if (EndsParagraph(text[i]) && !(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r'))
            return i;
    }
    return text.size();
}

qsizetype TSlicedSetText::IndexOfPosition(QStringView text, qsizetype position) {
    qsizetype i = 0;
    for (qsizetype p = 0; p < position && i < text.size(); ++p, ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return i;
}

void TSlicedSetText::Start(QString text, qsizetype from) {
    Cancel();
    FText = std::move(text);
    FIndex = std::clamp<qsizetype>(from, 0, FText.size());
    FSlices = 0;
    if (FIndex >= FText.size()) {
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
    FIndex = 0;
}

qsizetype TSlicedSetText::RemainingPositions() const {
    if (!FBusy)
        return 0;
    const QStringView rest = QStringView(FText).sliced(FIndex);
    return rest.size() - rest.count(QStringLiteral("\r\n"));
}

void TSlicedSetText::Finish() {
    if (!FBusy)
        return;
    FTimer.stop();
    // One append: cheaper than the pieces, and nothing waits between them.
    FAppend(TextForEditor(FText.sliced(FIndex)));
    Done();
}

void TSlicedSetText::Step() {
    if (!FBusy)
        return;
    ++FSlices;
    QElapsedTimer slice;
    slice.start();
    while (FIndex < FText.size()) {
        qsizetype end = FIndex;
        for (int n = 0; n < FPieceParagraphs && end < FText.size(); ++n)
            end = ParagraphEndFrom(FText, end + 1);
        end = std::max(end, ParagraphEndFrom(FText, FIndex + PieceChars));
        FAppend(TextForEditor(FText.sliced(FIndex, end - FIndex)));
        FIndex = end;
        if (FIndex < FText.size() && slice.nsecsElapsed() >= FSliceNs) {
            FTimer.start();
            return;
        }
    }
    Done();
}

void TSlicedSetText::Done() {
    FBusy = false;
    FText = QString();
    FIndex = 0;
    if (OnDone)
        OnDone();
}
