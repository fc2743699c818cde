#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <algorithm>
#include <functional>

// Puts the rest of a long text into the editor's document in short slices
// between events, after its first screens went in at once: the window shows
// and answers while the rest arrives. Each slice appends whole paragraphs.
// The text is the editor's (LF ends a paragraph, as TextForEditor gives it).
class TSlicedSetText : public QObject {
    Q_OBJECT
public:
    // Appends text that begins with a paragraph end (the one closing the
    // paragraph before it) to the end of the document.
    using TAppend = std::function<void(const QString& paragraphs)>;

    // The longest a slice runs before the window gets its events again.
    static constexpr qint64 DefaultSliceNs = 4'000'000;
    // Characters appended at a time within a slice (up to the next paragraph end).
    static constexpr qsizetype PieceChars = 16 * 1024;

    explicit TSlicedSetText(TAppend append, QObject* parent = nullptr);

    // The first paragraph end (LF) at or after position, or the text's length.
    static qsizetype ParagraphEndFrom(QStringView text, qsizetype position);

    // Takes the text and appends it from position `from` on (a paragraph end,
    // or its length: nothing to do) in slices from the event loop; a load
    // still running is dropped first.
    void Start(QString text, qsizetype from);
    // Appends all that is left at once; then Done.
    void Finish();
    // Drops what is left, without Done.
    void Cancel();
    bool Busy() const { return FBusy; }
    // Characters still to be appended.
    qsizetype Remaining() const { return FBusy ? FText.size() - FPosition : 0; }
    // Paragraphs a piece holds at least (its text's last piece excepted).
    void SetPieceParagraphs(int paragraphs) { FPieceParagraphs = std::max(paragraphs, 1); }
    // At least one piece is appended per slice, however short the budget.
    void SetSliceBudgetNs(qint64 ns) { FSliceNs = ns; }
    // How many slices the last load took (for measurements).
    int Slices() const { return FSlices; }

    // All of the text is in (by the slices or by Finish).
    std::function<void()> OnDone;

private:
    void Step();
    void Done();

    TAppend FAppend;
    QTimer FTimer;
    QString FText;
    qsizetype FPosition = 0;
    qint64 FSliceNs = DefaultSliceNs;
    int FPieceParagraphs = 1;
    bool FBusy = false;
    int FSlices = 0;
};
