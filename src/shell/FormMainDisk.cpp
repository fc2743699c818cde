// The main window and the document's file on disk: changes by other programs.
#include "document/DocumentWatcher.h"
#include "shell/FormMain.h"
#include "desktop/Questions.h"
#include "editor/SuperRichEdit.h"

#include <QFileInfo>
#include <QScopedValueRollback>

void TfrmMain::RememberDiskState(const TDiskState& state) {
    DiskKnown = state;
    DocumentWatcher->Watch(state.Path);
}

TfrmMain::TSaveOver TfrmMain::ConfirmSaveOver(const QString& target) {
    if (!DiskKnown.Known() || !IsSameFile(target, DiskKnown.Path))
        return TSaveOver::Write;
    // Hashed even when the stamp looks the same: a rewrite of the same size
    // with its time stamp set back looks the same.
    const TDiskCheck check = CompareDiskFile(DiskKnown, true);
    switch (check.Change) {
    case TDiskChange::Unchanged:
        DiskKnown = check.Current; // perhaps touched: nothing to ask
        return TSaveOver::Write;
    case TDiskChange::Gone:
        // Deleted or renamed away: the save writes it again.
        return TSaveOver::Write;
    case TDiskChange::Changed:
    case TDiskChange::Replaced:
        break;
    }
    const bool replaced = check.Change == TDiskChange::Replaced;
    if (SavingAutomatically) {
        // Never a question in the middle of the writer's typing: the document
        // stays modified and the writer's own save asks.
        ShowImportant(replaced ? tr("Not saved automatically: the name now leads to another file, "
                                    "\"%1\"")
                                     .arg(check.Current.LinkTarget)
                               : tr("Not saved automatically: another program changed the file"));
        return TSaveOver::Cancel;
    }
    const QString question =
        replaced
            ? tr("The name \"%1\" now leads to another file, \"%2\": another program made it a "
                 "link since the document was opened or saved.\n\n"
                 "Yes: save over it; the name becomes a file of its own again, holding this "
                 "text, and \"%2\" is left as it is.\n"
                 "No: save the text under another name.\n"
                 "Cancel: do not save.")
                  .arg(DiskKnown.Path, check.Current.LinkTarget)
            : tr("The file \"%1\" was changed by another program since it was opened or "
                 "saved.\n\n"
                 "Yes: save over it; the other program's changes are lost.\n"
                 "No: save the text under another name.\n"
                 "Cancel: do not save.")
                  .arg(DiskKnown.Path);
    switch (Questions().Ask(QMessageBox::Warning, question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TSaveOver::Write;
    case QMessageBox::No:
        return TSaveOver::Elsewhere;
    default:
        return TSaveOver::Cancel;
    }
}

bool TfrmMain::FollowsLinkOnSave(const QString& target) const {
    // The document's own name, made a link by another program since: "save
    // over it" replaces the name, never the file the link leads to. A link
    // the document was opened through, and any other name, is written through.
    if (!DiskKnown.Known() ||
        QFileInfo(target).absoluteFilePath() != QFileInfo(DiskKnown.Path).absoluteFilePath())
        return true;
    const TDiskState now = StatDiskFile(target);
    return !now.Link || (DiskKnown.Link && DiskKnown.LinkTarget == now.LinkTarget);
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
    // Told in the info bar: a box would take the keys the writer is typing.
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
        ShowImportant(tr("The file \"%1\" was deleted or renamed by another program; the text "
                         "is still here, and a save writes the file again.")
                          .arg(DiskKnown.Path));
        return;
    }
    case TDiskChange::Changed:
    case TDiskChange::Replaced:
        break;
    }
    // Told once for each change; a save asks before writing over it.
    if (DiskDeclined.Known() && DiskDeclined.SameStamp(check.Current))
        return;
    DiskDeclined = check.Current;
    ShowImportant(IsModified
                      ? tr("The file \"%1\" was changed by another program; a save asks "
                           "before writing over it.")
                            .arg(DiskKnown.Path)
                      : tr("The file \"%1\" was changed by another program; open it again to "
                           "see the change.")
                            .arg(DiskKnown.Path));
}

