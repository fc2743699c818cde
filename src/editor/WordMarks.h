#pragma once

// Marks under words of the editor's paragraphs (the misspelled ones, as the
// spelling as you type finds them), kept per paragraph in the paragraph's own
// user data so that they follow it through every edit, undo and replacement.
// The marks are drawn by the editor's column layout over the lines in view
// only: they never change the document, its formats, its undo history or its
// modified state, and nothing is laid out again for them.
//
// Whoever finds the marks gets requests (a paragraph's key, a token and its
// text) and answers with SetMarks; an answer for a text the paragraph no
// longer holds is dropped. Paragraphs in view are asked for first, at once;
// an edited paragraph after a pause in typing; the rest of the document in
// the background, a slice at a time.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTextBlock>
#include <functional>
#include <memory>

class QPainter;
class QTextEdit;
class QTimer;

struct TWordMark {
    int Start = 0; // in the paragraph
    int Length = 0;
    bool operator==(const TWordMark&) const = default;
};

struct TWordMarkRequest {
    quint64 Key = 0;
    quint64 Token = 0;
    QString Text; // the paragraph without its end
};

class TWordMarks : public QObject {
    Q_OBJECT

public:
    explicit TWordMarks(QTextEdit* edit);
    ~TWordMarks() override;

    // Off drops every mark (and asks for nothing); on asks for the paragraphs
    // in view, then for the rest.
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }
    void SetColor(const QColor& color);
    QColor Color() const { return FColor; }

    // Every paragraph is asked for again (another dictionary, other rules);
    // the marks shown stay until their answers come.
    void CheckAllAgain();
    // The marks on this word, in any letter case, go at once (the word is
    // accepted from now on).
    void DropWord(const QString& word);

    // The answer to a request: the paragraph's marks, kept when the paragraph
    // still holds the text it was asked for with.
    void SetMarks(quint64 key, quint64 token, const QList<TWordMark>& marks);

    // The marked word at a document position (or touching it): its document
    // start and length; false when there is none.
    bool MarkAt(int position, int& start, int& length) const;
    // The marks of a paragraph as they are drawn (the word being typed left
    // out), in paragraph positions.
    QList<TWordMark> VisibleMarks(const QTextBlock& block) const;
    // Whether the paragraph's marks were found in the text it holds now.
    bool Checked(const QTextBlock& block) const;
    // Paragraphs holding marks, and the memory the kept marks take (bytes, roughly).
    int MarkedParagraphs() const;
    qint64 MemoryUsed() const;

    // Requests, urgent (in view, edited) or for the background.
    std::function<void(const QList<TWordMarkRequest>&, bool urgent)> OnCheck;
    // Characters of background requests not answered yet: the background
    // feed waits while there are many.
    std::function<qint64()> ReadBacklog;

    // The pause in typing after which an edited paragraph is asked for (ms).
    void SetPause(int milliseconds);
    // Asks for the edited paragraphs now, without waiting for the pause.
    void CheckEditedNow();
    // True when no paragraph waits to be asked for (in view, edited or in
    // the background).
    bool AllAsked() const;

    // Draws the marks of a laid-out paragraph on the layout drawn at offset:
    // the paragraph's own, or a piece of it whose text starts at textStart
    // (the column layout calls it for each paragraph it paints).
    void Draw(QPainter* painter, const QTextBlock& block, const QTextLayout* layout, int textStart,
              const QPointF& offset, const QRectF& clip);

private:
    struct TData;
    struct TRegistry;
    TData* DataOf(const QTextBlock& block) const;
    TData* Attach(const QTextBlock& block);
    void ContentsChange(int position, int removed, int added);
    void CursorMoved();
    // Whether the paragraph needs asking for; compares the text it was
    // checked with when the paragraph may have changed.
    bool NeedsRequest(const QTextBlock& block, TData* data) const;
    TWordMarkRequest MakeRequest(const QTextBlock& block, TData* data);
    void FlushUrgent();
    void WalkStep();
    void StartWalk(int from);
    void ClearAll();

    QTextEdit* FEdit;
    std::shared_ptr<TRegistry> FRegistry;
    bool FEnabled = false;
    QColor FColor = Qt::red;
    quint32 FGeneration = 1;
    QList<TWordMarkRequest> FUrgent; // found while painting, sent after it
    QTimer* FUrgentTimer;
    QTimer* FPauseTimer;
    QTimer* FWalkTimer;
    QList<quint64> FEdited;            // keys of paragraphs edited since the last pause
    int FWalkPosition = -1;            // where the background walk goes on; -1: done
    quint64 FTyped = 0;                // the paragraph whose word at the caret is being typed
    mutable bool FTypedHidden = false; // a mark of it was held back when drawn
    // The tile of the wavy underline, in the colour it was drawn in.
    const QPixmap& Wave(qreal devicePixelRatio);
    QPixmap FWave;
    QColor FWaveColor;
};
