// Recovery copies of the main window's document: offered back at start.
// When they are taken and removed is the document session's; writing and
// finding them is in document/RecoveryCopies.
#include "shell/FormMain.h"

#include "desktop/Questions.h"
#include "document/DocumentSession.h"
#include "document/RecoveryCopies.h"
#include "editor/SuperRichEdit.h"
#include "shell/FormRecovery.h"
#include "statistics/Alarm.h"
#include "statistics/Statistics.h"

#include <QLocale>
#include <QScopedValueRollback>
#include <QTimer>

void TfrmMain::tmrRecoveryTimer() {
    FSession->RecoveryTick();
}

void TfrmMain::WriteRecoveryCopyNow(const QString& readText) {
    FSession->WriteRecoveryCopyNow(readText);
}

QString TfrmMain::RecoveryQuestion(const TRecoveryOffer& offer) const {
    const TRecoveryCopy& copy = offer.Copy;
    const QString time = QLocale().toString(copy.Time.toLocalTime(), QLocale::ShortFormat);
    QString text;
    switch (offer.Kind) {
    case TRecoveryOffer::Untitled:
        text = tr("A recovery copy of an unnamed document from %1 was found.").arg(time);
        break;
    case TRecoveryOffer::FileGone:
        text = tr("A recovery copy of \"%1\" from %2 was found, but the file itself is gone.")
                   .arg(copy.DocumentPath, time);
        break;
    case TRecoveryOffer::FileUnreadable:
        text = tr("A recovery copy of \"%1\" from %2 was found, but the file itself cannot be "
                  "read.")
                   .arg(copy.DocumentPath, time);
        break;
    case TRecoveryOffer::CopyNewer:
        text = tr("A recovery copy of \"%1\" from %2 differs from the file. The copy is newer "
                  "than the file.")
                   .arg(copy.DocumentPath, time);
        break;
    case TRecoveryOffer::FileNewer:
        text = tr("A recovery copy of \"%1\" from %2 differs from the file. The file is newer: "
                  "it was changed after the copy was taken.")
                   .arg(copy.DocumentPath, time);
        break;
    }
    return text;
}

void TfrmMain::OfferRecoveryCopies() {
    TRecoveryWriter* const recovery = FSession->Recovery();
    if (!recovery)
        return;
    // Copies are never removed from under the document being edited.
    const QString keep = FSession->IsUntitled() ? QString() : AppSettings.EditingFilename;
    QStringList same;
    const QList<TRecoveryOffer> offers = RecoveryCopiesToOffer(recovery->Folder(), &same);
    for (const QString& key : same)
        recovery->Remove(key, keep);
    for (const TRecoveryOffer& offer : offers) {
        TfrmRecovery dialog(this);
        dialog.SetOffer(RecoveryQuestion(offer), !offer.Text.Complete);
        const int answer = Questions().Exec(dialog);
        if (answer == TfrmRecovery::Open) {
            // One document in the editor: the other copies wait for the next start.
            OpenRecoveryCopy(offer);
            break;
        }
        // Escape, closing or "keep" leave the copy for the next start.
        if (answer == TfrmRecovery::Discard)
            recovery->Remove(offer.Copy.Key, keep);
    }
}

void TfrmMain::OpenRecoveryCopy(const TRecoveryOffer& offer) {
    const TRecoveryCopy& copy = offer.Copy;
    {
        const QScopedValueRollback untracked(TrackChanges, false);
        rchMain->LoadText(offer.Text.Text);
    }
    Alarm->Cancel(); // another document: a pending alarm is gone
    AppSettings.EditingFilename = copy.DocumentPath;
    // The text is that of the copy, which stays until the writer saves it:
    // later copies go on under its key.
    FSession->Recovered(copy.DocumentPath, copy.Key, copy.Encoding, copy.LineEnding);
    EnterDocument();
}
