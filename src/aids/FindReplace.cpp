#include "aids/FindReplace.h"

#include "aids/DialogPlacement.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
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
        dialog->SetChoices(FChoices);
        TfrmFindReplace* d = dialog;
        d->OnFindNext = [this, d] { FindNext(*d, true); };
        d->OnReplace = [this, d] { Replace(*d); };
        d->OnReplaceAll = [this, d] { ReplaceAll(*d); };
        d->OnChoicesChanged = [this, d] { TakeChoices(*d); };
    }
    return *dialog;
}

void TFindReplace::SetChoices(const TFindChoices& choices) {
    FChoices = choices;
    for (TfrmFindReplace* dialog : {FFind.data(), FReplace.data()})
        if (dialog)
            dialog->SetChoices(choices);
}

void TFindReplace::TakeChoices(const TfrmFindReplace& dialog) {
    TFindChoices choices = dialog.Choices();
    if (!dialog.Replacing()) // the Find dialog has no scope
        choices.WholeDocument = FChoices.WholeDocument;
    if (choices == FChoices)
        return; // the other dialog following this one
    SetChoices(choices);
    if (OnChoicesChanged)
        OnChoicesChanged();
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
    const TSearchPattern pattern(text, dialog.Options());
    if (!text.isEmpty())
        FLastSearch = &dialog;
    if (!Usable(pattern))
        return false;
    const QTextCursor selection = FEditor->textCursor();
    const int from = pattern.Options().Down ? selection.selectionEnd() : selection.selectionStart();
    // The empty match on show is passed over, or F3 would stay on it.
    const bool skipEmpty = !selection.hasSelection() && from == FEmptyFoundAt;
    if (!ShowFound(Search(pattern, from, skipEmpty, dialog.Choices().WrapAround), pattern, text))
        return false;
    if (moveDialog)
        MoveDialogOff(dialog);
    return true;
}

void TFindReplace::Replace(TfrmFindReplace& dialog) {
    if (!FEditor)
        return;
    const QString text = dialog.FindText();
    const TSearchPattern pattern(text, dialog.Options());
    if (!Usable(pattern)) {
        if (!text.isEmpty())
            FLastSearch = &dialog;
        return;
    }
    // The occurrence on show (after Find Next) is the one replaced; only
    // without one is the next occurrence looked for first.
    if (!SelectionMatches(pattern) && !FindNext(dialog, true))
        return;
    FLastSearch = &dialog;
    QTextCursor cursor = FEditor->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    const QTextBlock block = FEditor->document()->findBlock(start);
    const QString replacement =
        pattern.Replacement(block.text(), {start - block.position(), length}, dialog.ReplaceText());
    cursor.insertText(replacement);
    FEditor->setTextCursor(cursor);
    FEmptyFoundAt = -1;
    // Then the next occurrence is put on show, from the replaced text on; an
    // empty match there would be the place just replaced.
    const int from = pattern.Options().Down ? cursor.position() : start;
    if (ShowFound(Search(pattern, from, length == 0, dialog.Choices().WrapAround), pattern, text))
        MoveDialogOff(dialog);
}

int TFindReplace::ReplaceAll(TfrmFindReplace& dialog) {
    if (!FEditor)
        return 0;
    const QString text = dialog.FindText();
    if (!text.isEmpty())
        FLastSearch = &dialog;
    const bool wholeDocument = dialog.Choices().WholeDocument;
    TSearchOptions options = dialog.Options();
    if (wholeDocument)
        options.Down = true;
    const TSearchPattern pattern(text, options);
    if (!Usable(pattern))
        return 0;
    QTextDocument* doc = FEditor->document();

    // The occurrences first, in document order, as the text stands now, each
    // with its replacement.
    struct TReplacement {
        int Start;
        int Length;
        QString Text;
    };
    QList<TReplacement> found;
    const QString replaceText = dialog.ReplaceText();
    const auto collect = [&](const QTextBlock& block, qsizetype from) {
        const QString paragraph = block.text();
        for (const TTextMatch& m : pattern.FindAll(paragraph, from))
            found.append({block.position() + int(m.Start), int(m.Length),
                          pattern.Replacement(paragraph, m, replaceText)});
    };
    if (wholeDocument) {
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next())
            collect(block, 0);
    } else {
        const QTextCursor selection = FEditor->textCursor();
        // An occurrence on show is replaced with the rest.
        const bool onShow = SelectionMatches(pattern);
        const int from =
            options.Down == onShow ? selection.selectionStart() : selection.selectionEnd();
        QTextBlock block = doc->findBlock(from);
        if (options.Down) {
            for (qsizetype offset = from - block.position(); block.isValid();
                 block = block.next(), offset = 0)
                collect(block, offset);
        } else {
            // Paragraph after paragraph upwards, each one's matches turned
            // round; the whole list turned round at the end is in document order.
            for (qsizetype limit = from - block.position(); block.isValid();
                 block = block.previous(), limit = std::numeric_limits<int>::max()) {
                const qsizetype before = found.size();
                collect(block, limit);
                std::reverse(found.begin() + before, found.end());
            }
            std::reverse(found.begin(), found.end());
        }
    }
    if (found.isEmpty()) {
        NotFound(text);
        return 0;
    }

    // One edit block: one undo step and one change notification. From the last
    // occurrence backwards, so the positions of the others stay as found.
    QTextCursor cursor(doc);
    QTextCursor afterLast;
    cursor.beginEditBlock();
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        cursor.setPosition(found[i].Start);
        cursor.setPosition(found[i].Start + found[i].Length, QTextCursor::KeepAnchor);
        cursor.insertText(found[i].Text);
        if (afterLast.isNull())
            afterLast = cursor; // follows the edits made before it
    }
    cursor.endEditBlock();
    FEmptyFoundAt = -1;

    // The caret ends where the search ended: after the last replacement going
    // down, before the first one going up. Over the whole document it stays
    // at its place in the text.
    QTextCursor caret = FEditor->textCursor();
    if (wholeDocument)
        caret.setPosition(caret.position());
    else
        caret.setPosition(options.Down ? afterLast.position() : found.first().Start);
    FEditor->setTextCursor(caret);
    const int count = int(found.size());
    if (OnReplacedAll)
        OnReplacedAll(count);
    return count;
}

TFindReplace::TFound TFindReplace::Search(const TSearchPattern& pattern, int from,
                                          bool skipEmptyAtFrom, bool wrap) const {
    QTextDocument* doc = FEditor->document();
    if (!pattern.IsValid())
        return {};
    const bool down = pattern.Options().Down;
    constexpr qsizetype whole = std::numeric_limits<qsizetype>::max(); // up from a paragraph's end
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        block = doc->lastBlock();
    const QTextBlock first = block;
    qsizetype offset = from - block.position();
    bool skip = skipEmptyAtFrom;
    for (; block.isValid(); block = down ? block.next() : block.previous()) {
        const TTextMatch m = pattern.Find(block.text(), offset, skip);
        if (m.Found())
            return {block.position() + int(m.Start), int(m.Length), false};
        offset = down ? 0 : whole;
        skip = false;
    }
    if (!wrap)
        return {};
    // From the other end on, up to the paragraph the search started in: a match
    // there lies on the far side of the start, or is the one passed over.
    for (block = down ? doc->firstBlock() : doc->lastBlock(); block.isValid();
         block = down ? block.next() : block.previous()) {
        const TTextMatch m = pattern.Find(block.text(), down ? 0 : whole);
        if (m.Found())
            return {block.position() + int(m.Start), int(m.Length), true};
        if (block == first)
            break;
    }
    return {};
}

bool TFindReplace::ShowFound(const TFound& found, const TSearchPattern& pattern,
                             const QString& text) {
    if (found.Start < 0) {
        NotFound(text);
        return false;
    }
    Select(found.Start, found.Length);
    if (found.Wrapped)
        Inform(pattern.Options().Down ? tr("Continued from the top")
                                      : tr("Continued from the bottom"));
    return true;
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
    FEmptyFoundAt = length == 0 ? start : -1;
}

bool TFindReplace::SelectionMatches(const TSearchPattern& pattern) const {
    const QTextCursor cursor = FEditor->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    if (length == 0)
        return pattern.IsValid() && start == FEmptyFoundAt;
    const QTextBlock block = FEditor->document()->findBlock(start);
    return block.isValid() && pattern.MatchesAt(block.text(), start - block.position(), length);
}

bool TFindReplace::Usable(const TSearchPattern& pattern) {
    if (pattern.ErrorText().isEmpty())
        return true;
    Inform(pattern.ErrorText());
    return false;
}

void TFindReplace::NotFound(const QString& text) {
    if (OnTextNotFound)
        OnTextNotFound(text);
}

void TFindReplace::Inform(const QString& text) {
    if (OnInform)
        OnInform(text);
}

void TFindReplace::MoveDialogOff(TfrmFindReplace& dialog) {
    MoveDialogOffSelection(dialog, *FEditor);
}
