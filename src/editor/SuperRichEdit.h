#pragma once

#include "base/FontValue.h"
#include "editor/VirtualKeys.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <utility>

class TColumnLayout;
class TFocusMode;
class TSlicedSetText;
class TWordMarks;

// The editor surface: a rich-text edit used for plain text in one document
// format. Positions follow one rule everywhere: a paragraph end is one position.
// Its own document layout lays out only the paragraphs an edit touches, so a
// keystroke costs the same anywhere in a long document.
class TSuperRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TSuperRichEdit(QWidget* parent = nullptr);

    // --- Text -------------------------------------------------------------
    // The whole text with CR LF between paragraphs (none after the last one, so
    // "abc" reads as "abc" and a trailing empty paragraph as a final CR LF).
    QString ReadText() const;
    // Replaces the whole text; CR, LF, CR LF and U+2029 all end paragraphs (the
    // text is held as TextForEditor gives it). The new text
    // takes the document format, the caret goes to the start, the view to the
    // top, and the undo history is cleared.
    void SetText(const QString& text);
    // Length of ReadText(), without building it.
    int TextLength() const;
    void ClearText() { SetText(QString()); }
    // SetText for a document just read: a long text shows its first screens
    // (up to position showUpTo and a few screens past it) at once, and the
    // rest follows in slices between events, without undo and without
    // OnChange. Until it is all in, whatever needs the whole text (ReadText,
    // TextLength, edits, SelectAll, undo) finishes the loading first.
    void LoadText(const QString& text, int showUpTo = 0);
    // LoadText of the first part of a text still being read (cut anywhere:
    // what follows its last paragraph end waits for the rest). The load
    // goes on with LoadMore; finishing it asks OnMoreNeeded for the rest.
    void LoadFirstPart(const QString& part, int showUpTo = 0);
    // The whole text of which the first part loading is the beginning.
    void LoadMore(const QString& whole);
    // Finishing a load needs the rest of its text: it is to be given through
    // LoadMore (or another text through LoadText) before this returns.
    std::function<void()> OnMoreNeeded;
    // Texts longer than this (in characters) load in slices; the first part
    // goes in at once.
    static constexpr qsizetype SlicedLoadFrom = 256 * 1024;
    static constexpr qsizetype FirstPartChars = 64 * 1024;
    bool Loading() const;
    // Puts the rest in at once, under the busy pointer.
    void FinishLoading();
    // The position at the end of the whole text, the part still loading
    // included (of what there is of it while the rest is read).
    int EndPosition() const;
    // The whole text is in, after a load in slices.
    std::function<void()> OnLoaded;

    // --- Selection (positions: one per paragraph end) ---------------------
    int SelStart() const;
    int SelLength() const;
    // Empty selection at the position (past the end means the end); the view
    // does not move.
    void SetSelStart(int position);
    // Selects from the selection start over that many positions (clipped to the
    // end) and scrolls the caret into view.
    void SetSelLength(int length);
    // The selection with a single CR for each paragraph end.
    QString SelectedText() const;
    // The selection as the read text has it: CR LF for each paragraph end.
    QString SelectedReadText() const;
    // Replaces the selection (or inserts at the caret) as one undoable step, in
    // the character format current at the caret; the caret ends after the text.
    // CR, LF and CR LF end paragraphs.
    void ReplaceSelection(const QString& text);
    // Selects the whole text; the document's final paragraph end cannot be
    // selected, so SelLength() is then TextLength() less the CR LF extras.
    void SelectAll() {
        FinishLoading();
        selectAll();
    }
    // The word around the caret: the start is the beginning of the word at the
    // caret (of the word to its left when the caret stands on white space), the
    // end the next word break to the right; white space trimmed at both ends.
    // Words are separated by white space and paragraph ends.
    QString WordAtCaret() const;

    // --- Clipboard ------------------------------------------------------------
    void CopySelection() { copy(); }
    void CutSelection();
    // The control's own paste: plain text in the format current at the caret.
    void PasteClipboard() {
        FinishLoading();
        paste();
    }
    // Whether the clipboard holds text (the only thing this editor pastes).
    bool CanPaste() const;
    // Pastes the clipboard's text in the document format in place of the
    // selection and leaves that plain text on the clipboard. Does nothing when
    // the clipboard holds no text.
    void PasteReformatted();

    // --- Undo -----------------------------------------------------------------
    // Typing, pastes and ReplaceSelection are undo steps. Qt's text document
    // keeps every step: it has no limit to set.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndoHistory();

    // --- Format -----------------------------------------------------------------
    // Sets the paragraph format (first-line indent, space after, exact line
    // spacing, from the settings FirstIndent, SpaceAfter and LineSpacing) and the
    // character format (MainFont) on the whole text and for text typed or loaded
    // later. Not recorded for undo; clears the undo history. The caret and the
    // selection stay. Fast on large documents: the text is laid out once, after.
    void ApplyDocumentFormat(const TFontValue& font, int firstIndent, int spaceAfter,
                             int lineSpacing);
    // The colour and style of the font become the typing format at the caret.
    void SetTypingColorAndStyle(const TFontValue& font);
    const QTextBlockFormat& DocumentBlockFormat() const { return FBlockFormat; }

    // --- View -----------------------------------------------------------------
    // Scrolls the view by whole text lines (negative: up) without moving the caret.
    void ScrollLines(int lines);
    // The first position of the line at the top of the view; 0 at the very top.
    int TopLinePosition() const;
    // Scrolls so that the line holding the position is the top one in view,
    // laying out no more than that paragraph and what then shows.
    void ScrollToTopLine(int position);
    // Typewriter scrolling: the height, in percent of the view's height from
    // its top, at which the caret's line stays while typing, moving, paging,
    // undoing and after jumps. The text can then scroll past its end until its
    // last line reaches that height; the room below it is the view's, not the
    // text's. 0 (off): the caret is only kept in view.
    void SetTypingLine(int percent);
    int TypingLine() const { return FTypingLine; }
    // Shows the caret after a jump (to the end, a found word, a note, a word of
    // the spell check): at the typing line, or, with that off, in view with at
    // least JumpContextLines lines below its line, where the text has them.
    void ShowCaretAfterJump();
    static constexpr int JumpContextLines = 3;
    // The caret's rectangle in the viewport, as cursorRect() gives it, for
    // every paragraph: the toolkit's own knows no lines of a long paragraph,
    // which is laid out in pieces.
    QRect CaretRect() const { return CaretRect(textCursor()); }
    QRect CaretRect(const QTextCursor& cursor) const;
    // The caret's and the anchor's rectangles from the same lines.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Stops and restarts drawing of the editor; locks nest. TDrawingLock holds
    // one for a scope.
    void LockDrawing();
    void UnlockDrawing();

    // --- Marks ------------------------------------------------------------------
    // The marks under words (misspellings), drawn over the text; off until
    // switched on.
    TWordMarks& WordMarks() const { return *FWordMarks; }
    // Focus mode: the text around the caret's paragraph, sentence or line
    // dimmed; off until switched on.
    TFocusMode& FocusMode() const { return *FFocusMode; }

    // --- Events ---------------------------------------------------------------
    // Key-down stage: virtual-key number (VK_PACKET for a key that types text
    // but has no number of its own; in/out, 0 swallows the key: the widget
    // does not handle it and its character is not inserted) and the Shift, Ctrl
    // and Alt state. The character of a swallowed key still passes the character
    // stage, as the platform's character message would.
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // Character stage: each typed character (in/out, 0 swallows it), also the
    // control characters of Enter (CR), Backspace, Tab, Esc and Ctrl+letter, and
    // the characters an input method commits. Characters typed with Alt (without
    // Ctrl) are menu keys, not text: they skip this stage and are never inserted.
    std::function<void(char32_t& character)> OnKeyPress;
    // After every change of the text, the program's own changes included.
    std::function<void()> OnChange;
    // Lines to scroll per wheel step; the desktop's setting unless replaced.
    // 0 or less scrolls nothing.
    std::function<int()> ReadWheelScrollLines;

protected:
    // Wheel events sent to the editor itself (from its window) scroll it too;
    // a scroll area otherwise takes them only through its viewport.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private slots:
    // The widget's requests to show the caret and to repaint it, which it
    // works out from its own lines: in a long paragraph, from ours.
    void EnsureVisible(const QRectF& rect);
    void RepaintCaret();

private:
    // The key's three stages, without the typing line.
    void HandleKey(QKeyEvent* event);
    // Puts the caret's line at the typing line, when that is on.
    void KeepTypingLine();
    // Scrolls down, when needed, until JumpContextLines lines below the caret's
    // line show (fewer at the end of the text), keeping that line in view.
    void ShowContextBelowCaret();
    // The room below the text that lets the last line reach the typing line.
    void UpdateRoomBelow();
    // Passes each character of text through the character stage; gives the text
    // that remains.
    QString FilterCharacters(const QString& text);
    // Hands a typing key to the widget, except a paragraph end, which is ours.
    void TypeKey(QKeyEvent* event);
    // Types a key's text into a paragraph laid out in pieces without the
    // widget, which would take the whole paragraph apart to find the caret.
    // False: the widget types it.
    bool TypeInPieces(QKeyEvent* event);
    // Up, Down, Home, End (with Shift too) where a long paragraph is
    // involved, and Page Up and Page Down everywhere: moved by the column
    // layout's lines. False: the key is the widget's.
    bool MoveByLines(QKeyEvent* event);
    // Moves the cursor a line up (-1) or down, keeping the column where a
    // walk of such moves began; false at the first or last line.
    bool MoveLine(QTextCursor& cursor, int direction, QTextCursor::MoveMode mode);
    void MovePage(int direction, QTextCursor::MoveMode mode);
    void InsertPlain(const QString& text, const QTextCharFormat* format);
    // Appends loaded paragraphs at the end: no edit of the writer's.
    void AppendLoaded(const QString& paragraphs);
    // Sets the first screens of text past showUpTo and has the loader bring
    // the rest (with more: the rest of a text still being read).
    void StartLoad(const QString& text, int showUpTo, bool more);
    void UpdateColours();
    // Runs work with the document's layout suspended, then lays it out once.
    template <typename Work>
    void WithoutLayout(Work work);
    // The top of line `index` of a laid-out block, in document coordinates.
    qreal LineTop(const QTextBlock& block, int index) const;
    // Paragraphs get their exact layout when they first show; the view keeps
    // what it showed in place while estimates above it turn exact.
    TColumnLayout* ColumnLayout() const;
    void AnchorView();
    void LayOutView();
    void FollowAnchor(double shift);
    // The line at the top of the view: the position of its first character
    // and how far below the line's top the view begins; -1 when the view is
    // at the very top.
    std::pair<int, double> TopLine() const;
    // Scrolls so that the line holding the position begins that far above
    // the view's top.
    void ShowLineAtTop(int position, double offset);

    // The column a walk of line moves keeps, and where the last one ended.
    double FWalkX = 0;
    int FWalkEnd = -1;
    // Keeps the caret shown for a blink after a key typed in pieces.
    QTimer FCaretShownTimer;
    // Where the last key typed in pieces left the text, and its revision.
    int FTypedEnd = -1;
    int FTypedRevision = -1;
    // Whether the selection last shown reached a paragraph in pieces.
    bool FPieceSelection = false;
    TWordMarks* FWordMarks = nullptr;
    TFocusMode* FFocusMode = nullptr;
    TSlicedSetText* FLoader = nullptr;
    // Painted once: a load's slices wait for the first paint of a shown editor.
    bool FPainted = false;
    // The first part that went in (up to its last paragraph end) while the
    // rest is read, and where it was to show (-1: none of it went in).
    QString FMoreAfter;
    int FMoreShowUpTo = -1;
    bool FAppendingLoaded = false;
    QTextCharFormat FCharFormat;
    QTextBlockFormat FBlockFormat;
    // Every paragraph and character has the two formats above: no edit since
    // the text was set or the formats applied.
    bool FFormatsUniform = false;
    int FLockCount = 0;
    int FTypingLine = 0; // percent of the view's height; 0: off
    int FWheelRemainder = 0;
    bool FUpdatingColours = false;
    int FFollowingAnchor = 0; // scroll value changes that keep what shows in place
    double FShiftRemainder = 0;
    long long FShifted = 0; // pixels the view moved with its anchor, in all
    // The text kept at the top through the last resize, and the scroll value
    // and document revision it left.
    struct {
        int Position = -1;
        double Offset = 0;
        int Value = -1;
        int Revision = -1;
    } FTopAnchor;
};

// The editor's drawing stopped for a scope, restarted however the scope ends.
class TDrawingLock {
public:
    explicit TDrawingLock(TSuperRichEdit& edit) : FEdit(edit) { FEdit.LockDrawing(); }
    ~TDrawingLock() { FEdit.UnlockDrawing(); }
    TDrawingLock(const TDrawingLock&) = delete;
    TDrawingLock& operator=(const TDrawingLock&) = delete;

private:
    TSuperRichEdit& FEdit;
};
