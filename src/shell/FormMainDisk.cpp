// The main window and the document's file on disk: changes by other programs.
#include "shell/DocumentWatcher.h"
#include "shell/FormMain.h"
#include "shell/Questions.h"
#include "shell/SuperRichEdit.h"

#include <QScopedValueRollback>
#include <algorithm>

void TfrmMain::RememberDiskState(const TDiskState& state) {
    DiskKnown = state;
    DocumentWatcher->Watch(state.Path);
}

TfrmMain::TSaveOver TfrmMain::ConfirmSaveOver(const QString& target) {
    if (!DiskKnown.Known() || !IsSameFile(target, DiskKnown.Path))
        return TSaveOver::Write;
    const TDiskCheck check = CompareDiskFile(DiskKnown);
    switch (check.Change) {
    case TDiskChange::Unchanged:
        DiskKnown = check.Current; // perhaps touched: nothing to ask
        return TSaveOver::Write;
    case TDiskChange::Gone:
        // Deleted or renamed away: the save writes it again.
        return TSaveOver::Write;
    case TDiskChange::Changed:
        break;
    }
    if (SavingAutomatically) {
        // Never a question in the middle of the writer's typing: the document
        // stays modified and the writer's own save asks.
        ShowImportant(tr("Not saved automatically: another program changed the file"));
        return TSaveOver::Cancel;
    }
    switch (Questions().Ask(
        QMessageBox::Warning,
        tr("The file \"%1\" was changed by another program since it was opened or saved.\n\n"
           "Yes: save over it; the other program's changes are lost.\n"
           "No: save the text under another name.\n"
           "Cancel: do not save.")
            .arg(DiskKnown.Path),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TSaveOver::Write;
    case QMessageBox::No:
        return TSaveOver::Elsewhere;
    default:
        return TSaveOver::Cancel;
    }
}

bool TfrmMain::AutoSaveDocument() {
    const QScopedValueRollback automatic(SavingAutomatically, true);
    return SaveDocument();
}

void TfrmMain::CheckDocumentOnDisk() {
    if (IsUntitled || !DiskKnown.Known())
        return;
    // Never over an open dialog or question (this one's own among them), and
    // never two at once: checked again once it is closed.
    if (OpenQuestions() > 0) {
        DocumentWatcher->CheckLater();
        return;
    }
    const TDiskCheck check = CompareDiskFile(DiskKnown);
    switch (check.Change) {
    case TDiskChange::Unchanged:
        DiskKnown = check.Current; // our own save, or touched without a change
        return;
    case TDiskChange::Gone: {
        if (!DiskKnown.Exists)
            return; // told already
        DiskKnown = check.Current;
        // The text is all there is now: closing asks, and a save writes it again.
        IsModified = true;
        UpdateCaption();
        ShowMessage(tr("The file \"%1\" was deleted or renamed by another program.\n\n"
                       "The text is still here: save it to write the file again.")
                        .arg(DiskKnown.Path));
        return;
    }
    case TDiskChange::Changed:
        break;
    }
    // With unsaved changes nothing is asked now: the next save asks.
    if (IsModified)
        return;
    if (DiskDeclined.Known() && DiskDeclined.SameStamp(check.Current))
        return; // the writer chose to keep the text of this change
    DiskDeclined = check.Current;
    if (Questions().Ask(
            QMessageBox::Question,
            tr("The file \"%1\" was changed by another program. Reload it?").arg(DiskKnown.Path),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
        ReloadDocument();
}

bool TfrmMain::ReloadDocument() {
    const int caret = rchMain->SelStart();
    if (!LoadDocument())
        return false;
    rchMain->SetSelStart(std::min(caret, rchMain->TextLength()));
    rchMain->SetSelLength(0);
    return true;
}
