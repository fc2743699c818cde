#pragma once

#include "aids/TextSearch.h"

#include "aids/FormFindReplace.h"
#include <QObject>

#include <QPointer>
#include <functional>

class QTextEdit;
class QWidget;

// Find and replace in an editor: the Find and Replace dialogs (made on first
// use, then kept hidden with their text and options), the searches behind
// their buttons, and repeating the last search.
//
// A search starts from the editor's selection: down from its end, up from its
// start. With Wrap around, a search that reaches the end (going up: the start)
// goes on from the other end, and says so through OnInform. What it finds
// becomes the selection and is scrolled into view. A failed search leaves the
// selection and raises OnTextNotFound with the text searched for; with Wrap
// around that means the document holds no occurrence at all.
//
// A regular expression that matches the empty string finds an empty
// selection; the next search passes over that place by one character, so
// F3 always moves on.
class TFindReplace : public QObject {
    Q_OBJECT

public:
    // editor: the text searched; dialogParent: the window the dialogs belong to.
    TFindReplace(QTextEdit* editor, QWidget* dialogParent);
    ~TFindReplace() override;

    // Opens (or brings forward) the dialog; a non-empty text becomes its find text.
    void ShowFind(const QString& text);
    void ShowReplace(const QString& text);

    // A search with a non-empty find text has run and that text is still there.
    bool CanRepeat() const;
    // Runs the last search again with its dialog's current text and options;
    // the dialog stays where it is.
    void Repeat();

    // The dialogs, once made.
    TfrmFindReplace* FindDialog() const { return FFind; }
    TfrmFindReplace* ReplaceDialog() const { return FReplace; }
    // The dialog of the last search, if any.
    TfrmFindReplace* LastSearch() const { return FLastSearch; }

    // The remembered choices of both dialogs (and of dialogs made later).
    TFindChoices Choices() const { return FChoices; }
    void SetChoices(const TFindChoices& choices);

    std::function<void(const QString& text)> OnTextNotFound;
    // Shows what a search selected; the editor's own scrolling when not set.
    std::function<void()> OnShowFound;
    // A short message for the info bar: a search went on from the other end,
    // or the regular expression to repeat does not compile.
    std::function<void(const QString& text)> OnInform;
    // Replace All replaced this many occurrences (at least one).
    std::function<void(int count)> OnReplacedAll;
    // The writer changed a remembered choice in one of the dialogs.
    std::function<void()> OnChoicesChanged;

    // The searches behind the dialogs' buttons, for the given dialog.
    bool FindNext(TfrmFindReplace& dialog, bool moveDialog);
    // Replaces the selected occurrence (or, when the selection is none, the next
    // one found) and then selects the next.
    void Replace(TfrmFindReplace& dialog);
    // Replaces every occurrence from the selection on, in the dialog's
    // direction (with Whole document: every occurrence, and the caret stays
    // at its place in the text), as one undo step with one change
    // notification. Gives the number replaced.
    int ReplaceAll(TfrmFindReplace& dialog);

private:
    struct TFound {
        int Start = -1;
        int Length = 0;
        bool Wrapped = false; // went on from the other end
    };

    TfrmFindReplace& Dialog(bool replacing);
    void Show(TfrmFindReplace& dialog, const QString& text);
    void TakeChoices(const TfrmFindReplace& dialog);
    // Searches from position `from` in the pattern's direction, once round
    // the document with wrap. skipEmptyAtFrom passes over an empty match
    // right at `from`.
    TFound Search(const TSearchPattern& pattern, int from, bool skipEmptyAtFrom, bool wrap) const;
    // Selects a match, or says why there is none; true when selected.
    bool ShowFound(const TFound& found, const TSearchPattern& pattern, const QString& text);
    void Select(int start, int length);
    // The selection is the occurrence on show: a match of the pattern, or the
    // empty match just found.
    bool SelectionMatches(const TSearchPattern& pattern) const;
    // A regular expression that does not compile is never searched: false,
    // after telling why.
    bool Usable(const TSearchPattern& pattern);
    void NotFound(const QString& text);
    void Inform(const QString& text);
    // Moves the dialog off the selection when it covers it.
    void MoveDialogOff(TfrmFindReplace& dialog);

    QPointer<QTextEdit> FEditor;
    QPointer<QWidget> FDialogParent;
    QPointer<TfrmFindReplace> FFind;
    QPointer<TfrmFindReplace> FReplace;
    QPointer<TfrmFindReplace> FLastSearch;
    TFindChoices FChoices;
    // Where the last search found an empty match, -1 when it found none.
    int FEmptyFoundAt = -1;
};
