#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>

// Puts the rest of a long text into the editor's document in short slices
// between events, after its first screens went in at once: the window shows
// and answers while the rest arrives. Each slice appends whole paragraphs.
// The rest is kept as it was read (CR, LF, CR LF and U+2029 end paragraphs);
// each piece takes the editor's form (TextForEditor) as it goes in. The
// first slices copy the text into chunks, one a slice, and let the text go;
// a chunk is let go once it is in. So what is in the document is soon no
// longer held here as well.
class TSlicedSetText : public QObject {
    Q_OBJECT
public:
    // Appends text in the editor's form that begins with a paragraph end (the
    // one closing the paragraph before it) to the end of the document.
    using TAppend = std::function<void(const QString& paragraphs)>;

    // The longest a slice runs before the window gets its events again.
    static constexpr qint64 DefaultSliceNs = 4'000'000;
    // Characters appended at a time within a slice (up to the next paragraph end).
    static constexpr qsizetype PieceChars = 16 * 1024;
    // Characters of the text held in one chunk (up to the next paragraph end).
    static constexpr qsizetype ChunkChars = 1024 * 1024;

    explicit TSlicedSetText(TAppend append, QObject* parent = nullptr);

    // Where the paragraph end at or after index begins (a CR LF is one end,
    // never cut in two), or the text's length.
    static qsizetype ParagraphEndFrom(QStringView text, qsizetype index);
    // Where the last paragraph end begins (a CR LF is one end), or -1.
    static qsizetype LastParagraphEnd(QStringView text);
    // The index in the text of an editor position (one per paragraph end),
    // or the text's length past its end.
    static qsizetype IndexOfPosition(QStringView text, qsizetype position);

    // Takes the text (shared, not copied) and appends it from index `from`
    // on (where a paragraph end begins, or its length: nothing to do) in
    // slices from the event loop; a load still running is dropped first.
    // With more, the text is only the beginning of one still being read:
    // the load waits for More once it has appended it.
    void Start(QString text, qsizetype from, bool more = false);
    // The whole text of which the one started with more is the beginning
    // (it goes on where that one ended, with a paragraph end).
    void More(QString whole);
    // Appends all that is left at once; then Done. A text still being read
    // is asked for first through OnMoreNeeded, which calls More.
    void Finish();
    // Drops what is left, without Done.
    void Cancel();
    bool Busy() const { return FBusy; }
    // The editor positions still to be appended (of what is there while
    // more is to come).
    qsizetype RemainingPositions() const;
    bool WaitsForMore() const { return FMore; }
    // Paragraphs a piece holds at least (the last piece of a chunk excepted).
    void SetPieceParagraphs(int paragraphs) { FPieceParagraphs = std::max(paragraphs, 1); }
    // While held, no slice runs (Finish still appends all): the first screen
    // is painted before the rest begins to arrive.
    void Hold(bool held);
    // At least one piece is appended per slice, however short the budget.
    void SetSliceBudgetNs(qint64 ns) { FSliceNs = ns; }
    // How many slices the last load took (for measurements).
    int Slices() const { return FSlices; }

    // All of the text is in (by the slices or by Finish).
    std::function<void()> OnDone;
    // Finish needs the rest of a text started with more: it calls More.
    std::function<void()> OnMoreNeeded;

private:
    void Step();
    // Copies the next chunk of the text; lets the text go after the last one.
    void TakeChunk();
    void Done();

    TAppend FAppend;
    QTimer FTimer;
    // The rest: chunks that each begin with a paragraph end, the first one
    // from FIndex on, then the text from FTextIndex on.
    std::deque<QString> FChunks;
    qsizetype FIndex = 0;
    QString FText;
    qsizetype FTextIndex = 0;
    // Where the chunks taken so far end in the text started with.
    qsizetype FTaken = 0;
    bool FMore = false;
    bool FHeld = false;
    qint64 FSliceNs = DefaultSliceNs;
    int FPieceParagraphs = 1;
    bool FBusy = false;
    int FSlices = 0;
};
