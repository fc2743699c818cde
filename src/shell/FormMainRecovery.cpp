// Recovery copies of the main window's document: when they are taken, removed
// and offered back. Writing and finding them is in shell/RecoveryCopies.
#include "shell/FormMain.h"

#include "base/Clock.h"
#include "base/HandOver.h"
#include "desktop/Questions.h"
#include "document/RecoveryCopies.h"
#include "editor/SlicedReadText.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"
#include "shell/FormRecovery.h"
#include "statistics/Alarm.h"
#include "statistics/Statistics.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {
// The first copy after opening or saving is taken at the first pause of two
// seconds in the writing, then one every 30 seconds at most while changes
// keep coming, each at a pause, so that reading a large text never meets the
// typing.
constexpr qint64 RecoveryIntervalMs = 30 * 1000;
constexpr qint64 RecoveryPauseMs = 2000;
constexpr int RecoveryTickMs = 1000;
} // namespace

void TfrmMain::StartRecovery() {
    // Without a configuration file there is no place for copies.
    if (!ConfigFilePath().isEmpty())
        Recovery = std::make_unique<TRecoveryWriter>(
            RecoveryFolderFor(ConfigFilePath()), [this](const QString& error) {
                // On the writer's thread: the result is told on the window's.
                std::lock_guard handOver(HandOverLock());
                QMetaObject::invokeMethod(
                    this,
                    [this, error] {
                        { std::lock_guard handedOver(HandOverLock()); }
                        RecoveryWriteResult(error);
                    },
                    Qt::QueuedConnection);
            });
    RecoveryReader = new TSlicedReadText(rchMain->document(), this);
    tmrRecovery = new QTimer(this);
    tmrRecovery->setObjectName(QStringLiteral("recovery"));
    connect(tmrRecovery, &QTimer::timeout, this, &TfrmMain::tmrRecoveryTimer);
    tmrRecovery->start(RecoveryTickMs);
    RecoverySession = NewRecoverySession();
    ResetRecovery(QString());
}

void TfrmMain::StopRecovery() {
    if (tmrRecovery)
        tmrRecovery->stop();
    if (RecoveryReader)
        RecoveryReader->Cancel();
    Recovery.reset(); // writes what is waiting first
}

void TfrmMain::ResetRecovery(const QString& documentPath) {
    RecoveryReader->Cancel();
    // This run's own key: copies an earlier run left of the same document are
    // never pruned or removed by this one's.
    RecoveryKey = documentPath.isEmpty() ? NewUntitledRecoveryKey()
                                         : RecoveryKeyForPath(documentPath, RecoverySession);
    RecoveryPath = documentPath;
    SeenChangeCount = CopiedChangeCount = ChangeCount;
    LastChangeTime = Clock::Now();
    LastRecoveryTime = QDateTime(); // none yet: the first pause takes one
}

void TfrmMain::RecoveryAfterSave() {
    // A copy is removed only once the text is safe in the file. Copies that
    // other runs left of the file stay: whether they hold anything the file
    // does not is judged by their text at the next start.
    const QString previous = RecoveryKey;
    ResetRecovery(AppSettings.EditingFilename);
    if (!Recovery)
        return;
    Recovery->Remove(previous, AppSettings.EditingFilename);
    if (RecoveryKey != previous)
        Recovery->Remove(RecoveryKey, AppSettings.EditingFilename);
}

void TfrmMain::DiscardRecoveryCopies() {
    // The writer chose to lose the changes: no copy brings them back.
    RecoveryReader->Cancel();
    SeenChangeCount = CopiedChangeCount = ChangeCount;
    if (Recovery)
        Recovery->Remove(RecoveryKey, IsUntitled ? QString() : AppSettings.EditingFilename);
}

void TfrmMain::tmrRecoveryTimer() {
    const QDateTime now = Clock::Now();
    if (ChangeCount != SeenChangeCount) {
        SeenChangeCount = ChangeCount;
        LastChangeTime = now;
    }
    if (!Recovery || !IsModified || ChangeCount == CopiedChangeCount) {
        tmrRecovery->stop(); // nothing to copy: idle until the next change
        return;
    }
    if (RecoveryReader->Busy())
        return;
    if ((LastRecoveryTime.isValid() && LastRecoveryTime.msecsTo(now) < RecoveryIntervalMs) ||
        LastChangeTime.msecsTo(now) < RecoveryPauseMs)
        return;
    const quint64 count = ChangeCount;
    // Any change while it reads drops the reading; the next pause starts it again.
    RecoveryReader->Start([this, count](QString text) {
        CopiedChangeCount = count;
        LastRecoveryTime = Clock::Now();
        WriteRecoveryCopyNow(text);
    });
}

void TfrmMain::WriteRecoveryCopyNow(const QString& readText) {
    if (!Recovery)
        return;
    TRecoverySnapshot snapshot;
    snapshot.Key = RecoveryKey;
    snapshot.DocumentPath = RecoveryPath;
    snapshot.Encoding = FileEncoding;
    snapshot.LineEnding = FileLineEnding;
    snapshot.Time = Clock::Now();
    snapshot.Text = readText;
    Recovery->Write(std::move(snapshot));
}

void TfrmMain::RecoveryWriteResult(const QString& error) {
    // One message while the copies keep failing for the same reason.
    if (error.isEmpty() || error == LastRecoveryError) {
        LastRecoveryError = error;
        return;
    }
    LastRecoveryError = error;
    ShowImportant(tr("Cannot write a recovery copy. %1").arg(error));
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
    if (!Recovery)
        return;
    // Copies are never removed from under the document being edited.
    const QString keep = IsUntitled ? QString() : AppSettings.EditingFilename;
    QStringList same;
    const QList<TRecoveryOffer> offers = RecoveryCopiesToOffer(Recovery->Folder(), &same);
    for (const QString& key : same)
        Recovery->Remove(key, keep);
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
            Recovery->Remove(offer.Copy.Key, keep);
    }
}

void TfrmMain::OpenRecoveryCopy(const TRecoveryOffer& offer) {
    const TRecoveryCopy& copy = offer.Copy;
    TrackChanges = false;
    rchMain->SetText(offer.Text.Text);
    TrackChanges = true;
    Alarm->Cancel(); // another document: a pending alarm is gone
    IsUntitled = copy.DocumentPath.isEmpty();
    AppSettings.EditingFilename = copy.DocumentPath;
    AppSettings.SelectFileEntry(copy.DocumentPath);
    if (IsUntitled) {
        AppSettings.TargetCount = 0;
        AppSettings.TargetCountUnits = cuWords;
        AppSettings.BaseCount.fill(0);
        AppSettings.BaseCountUnits.fill(cuWords);
    }
    FileEncoding = copy.Encoding;
    FileLineEnding = copy.LineEnding;
    // The text is that of the copy, which stays until the writer saves it:
    // later copies go on under its key.
    ResetRecovery(copy.DocumentPath);
    RecoveryKey = copy.Key;
    IsModified = true;
    RecountRequested = true;
    SaveSettings();
    ApplySettings();
    UpdateCaption();
}
