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
// start, and never wraps around. What it finds becomes the selection and is
// scrolled into view. A failed search leaves the selection and raises
// OnTextNotFound with the text searched for.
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

    std::function<void(const QString& text)> OnTextNotFound;
    // Shows what a search selected; the editor's own scrolling when not set.
    std::function<void()> OnShowFound;

    // The searches behind the dialogs' buttons, for the given dialog.
    bool FindNext(TfrmFindReplace& dialog, bool moveDialog);
    // Replaces the selected occurrence (or, when the selection is none, the next
    // one found) and then selects the next.
    void Replace(TfrmFindReplace& dialog);
    // Replaces every occurrence from the selection on, in the dialog's
    // direction, as one undo step with one change notification.
    int ReplaceAll(TfrmFindReplace& dialog);

private:
    TfrmFindReplace& Dialog(bool replacing);
    void Show(TfrmFindReplace& dialog, const QString& text);
    // Searches from position `from`; selects the match. False when none.
    bool Search(const QString& text, const TSearchOptions& options, int from);
    void Select(int start, int length);
    // The selection is an occurrence of the text (within one paragraph).
    bool SelectionMatches(const QString& text, const TSearchOptions& options) const;
    void NotFound(const QString& text);
    // Moves the dialog off the selection when it covers it.
    void MoveDialogOff(TfrmFindReplace& dialog);

    QPointer<QTextEdit> FEditor;
    QPointer<QWidget> FDialogParent;
    QPointer<TfrmFindReplace> FFind;
    QPointer<TfrmFindReplace> FReplace;
    QPointer<TfrmFindReplace> FLastSearch;
};
