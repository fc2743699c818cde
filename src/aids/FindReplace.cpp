#include "aids/FindReplace.h"

#include "aids/DialogPlacement.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <limits>

TFindReplace::TFindReplace(QTextEdit* editor, QWidget* dialogParent)
    : QObject(editor), FEditor(editor), FDialogParent(dialogParent) {}

TFindReplace::~TFindReplace() {
    delete FFind.data();
    delete FReplace.data();
}

TfrmFindReplace& TFindReplace::Dialog(bool replacing) {
    QPointer<TfrmFindReplace>& dialog = replacing ? FReplace : FFind;
    if (!dialog) {
        dialog = new TfrmFindReplace(replacing, FDialogParent);
        // A new dialog starts with the other one's find text.
        if (const TfrmFindReplace* other = replacing ? FFind.data() : FReplace.data())
            dialog->SetFindText(other->FindText());
        TfrmFindReplace* d = dialog;
        d->OnFindNext = [this, d] { FindNext(*d, true); };
        d->OnReplace = [this, d] { Replace(*d); };
        d->OnReplaceAll = [this, d] { ReplaceAll(*d); };
    }
    return *dialog;
}

void TFindReplace::Show(TfrmFindReplace& dialog, const QString& text) {
    if (!text.isEmpty())
        dialog.SetFindText(text);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.edFind->setFocus();
    dialog.edFind->selectAll();
}

void TFindReplace::ShowFind(const QString& text) {
    Show(Dialog(false), text);
}

void TFindReplace::ShowReplace(const QString& text) {
    Show(Dialog(true), text);
}

bool TFindReplace::CanRepeat() const {
    return FEditor && FLastSearch && !FLastSearch->FindText().isEmpty();
}

void TFindReplace::Repeat() {
    if (CanRepeat())
        FindNext(*FLastSearch, false);
}

bool TFindReplace::FindNext(TfrmFindReplace& dialog, bool moveDialog) {
    if (!FEditor)
        return false;
    const QString text = dialog.FindText();
    const TSearchOptions options = dialog.Options();
    if (!text.isEmpty())
        FLastSearch = &dialog;
    const QTextCursor selection = FEditor->textCursor();
    const int from = options.Down ? selection.selectionEnd() : selection.selectionStart();
    if (!Search(text, options, from)) {
        NotFound(text);
        return false;
    }
    if (moveDialog)
        MoveDialogOff(dialog);
    return true;
}

void TFindReplace::Replace(TfrmFindReplace& dialog) {
    if (!FEditor)
        return;
    const QString text = dialog.FindText();
    const TSearchOptions options = dialog.Options();
    // The occurrence on show (after Find Next) is the one replaced; only
    // without one is the next occurrence looked for first.
    if (!SelectionMatches(text, options) && !FindNext(dialog, true))
        return;
    if (!text.isEmpty())
        FLastSearch = &dialog;
    QTextCursor cursor = FEditor->textCursor();
    const int start = cursor.selectionStart();
    cursor.insertText(dialog.ReplaceText());
    FEditor->setTextCursor(cursor);
    // Then the next occurrence is put on show, from the replaced text on.
    if (Search(text, options, options.Down ? cursor.position() : start))
        MoveDialogOff(dialog);
    else
        NotFound(text);
}

int TFindReplace::ReplaceAll(TfrmFindReplace& dialog) {
    if (!FEditor)
        return 0;
    const QString text = dialog.FindText();
    const TSearchOptions options = dialog.Options();
    if (!text.isEmpty())
        FLastSearch = &dialog;
    QTextDocument* doc = FEditor->document();
    const QTextCursor selection = FEditor->textCursor();
    // An occurrence on show is replaced with the rest.
    const bool onShow = SelectionMatches(text, options);
    const int from = options.Down == onShow ? selection.selectionStart() : selection.selectionEnd();

    // The occurrences first, in document order, as the text stands now.
    QList<int> starts;
    if (!text.isEmpty()) {
        QTextBlock block = doc->findBlock(from);
        if (options.Down) {
            qsizetype offset = from - block.position();
            for (; block.isValid(); block = block.next(), offset = 0) {
                const QString paragraph = block.text();
                for (const qsizetype at : FindAllInParagraph(paragraph, text, options, offset))
                    starts.append(block.position() + int(at));
            }
        } else {
            qsizetype limit = from - block.position();
            QList<int> reversed;
            for (; block.isValid(); block = block.previous(), limit = -1) {
                const QString paragraph = block.text();
                if (limit < 0)
                    limit = paragraph.size();
                for (qsizetype at = FindInParagraph(paragraph, text, options, limit); at >= 0;
                     at = FindInParagraph(paragraph, text, options, at))
                    reversed.append(block.position() + int(at));
            }
            starts = QList<int>(reversed.rbegin(), reversed.rend());
        }
    }
    if (starts.isEmpty()) {
        NotFound(text);
        return 0;
    }

    // One edit block: one undo step and one change notification. From the last
    // occurrence backwards, so the positions of the others stay as found.
    const QString replacement = dialog.ReplaceText();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        cursor.setPosition(starts[i]);
        cursor.setPosition(starts[i] + int(text.size()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();

    // The caret ends where the search ended: after the last replacement going
    // down, before the first one going up.
    const int growth = int(replacement.size() - text.size());
    const int count = int(starts.size());
    QTextCursor caret(doc);
    caret.setPosition(options.Down ? starts.last() + (count - 1) * growth + int(replacement.size())
                                   : starts.first());
    FEditor->setTextCursor(caret);
    return count;
}

bool TFindReplace::Search(const QString& text, const TSearchOptions& options, int from) {
    QTextDocument* doc = FEditor->document();
    if (text.isEmpty())
        return false;
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        block = doc->lastBlock();
    qsizetype offset = from - block.position();
    while (block.isValid()) {
        const qsizetype at = FindInParagraph(block.text(), text, options, offset);
        if (at >= 0) {
            Select(block.position() + int(at), int(text.size()));
            return true;
        }
        if (options.Down) {
            block = block.next();
            offset = 0;
        } else {
            block = block.previous();
            offset = std::numeric_limits<qsizetype>::max(); // the whole paragraph
        }
    }
    return false;
}

void TFindReplace::Select(int start, int length) {
    QTextCursor cursor(FEditor->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    FEditor->setTextCursor(cursor);
    if (OnShowFound)
        OnShowFound();
    else
        FEditor->ensureCursorVisible();
}

bool TFindReplace::SelectionMatches(const QString& text, const TSearchOptions& options) const {
    const QTextCursor cursor = FEditor->textCursor();
    const int start = cursor.selectionStart();
    if (text.isEmpty() || cursor.selectionEnd() - start != text.size())
        return false;
    const QTextBlock block = FEditor->document()->findBlock(start);
    return block.isValid() && MatchesAt(block.text(), text, options, start - block.position());
}

void TFindReplace::NotFound(const QString& text) {
    if (OnTextNotFound)
        OnTextNotFound(text);
}

void TFindReplace::MoveDialogOff(TfrmFindReplace& dialog) {
    MoveDialogOffSelection(dialog, *FEditor);
}
