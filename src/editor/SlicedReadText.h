#pragma once

#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTimer>
#include <functional>

class QTextDocument;

// Reads a document's text (as the editor's read text: CR LF after each
// paragraph) in short slices between events, so that copying a large
// document never holds up the window. Any change of the document while it
// reads drops the reading: a text half old and half new is never given.
class TSlicedReadText : public QObject {
    Q_OBJECT
public:
    using TDone = std::function<void(QString text)>;

    // The longest a slice runs before the window gets its events again.
    static constexpr qint64 DefaultSliceNs = 4'000'000;

    explicit TSlicedReadText(QTextDocument* document, QObject* parent = nullptr);

    // Starts reading (over again if it was reading); done gets the whole text,
    // on this thread, unless the document changes first.
    void Start(TDone done);
    void Cancel();
    bool Busy() const { return FBusy; }
    // At least one paragraph is read per slice, however short the budget.
    void SetSliceBudgetNs(qint64 ns) { FSliceNs = ns; }
    // How many slices the last reading took (for measurements).
    int Slices() const { return FSlices; }

private:
    void Step();

    QTextDocument* FDocument;
    QTimer FTimer;
    TDone FDone;
    QTextBlock FBlock;
    QString FText;
    qint64 FSliceNs = DefaultSliceNs;
    bool FBusy = false;
    int FSlices = 0;
};
