// Recovery copies of the main window's document: when they are taken, removed
// and offered back. Writing and finding them is in shell/RecoveryCopies.
#include "shell/FormMain.h"

#include "base/Clock.h"
#include "base/HandOver.h"
#include "settings/SuperIniFile.h"
#include "shell/DralApplication.h"
#include "shell/Questions.h"
#include "shell/RecoveryCopies.h"
#include "shell/SlicedReadText.h"
#include "shell/SuperRichEdit.h"
#include "statistics/Statistics.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {
// A copy every two minutes at most while the document has unsaved changes,
// taken once the writer has paused for two seconds, so that reading a large
// text never meets the typing.
constexpr qint64 RecoveryIntervalMs = 2 * 60 * 1000;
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
    ResetRecovery(NewUntitledRecoveryKey(), QString());
}

void TfrmMain::StopRecovery() {
    if (tmrRecovery)
        tmrRecovery->stop();
    if (RecoveryReader)
        RecoveryReader->Cancel();
    Recovery.reset(); // writes what is waiting first
}

void TfrmMain::ResetRecovery(const QString& key, const QString& documentPath) {
    RecoveryReader->Cancel();
    RecoveryKey = key;
    RecoveryPath = documentPath;
    SeenChangeCount = CopiedChangeCount = ChangeCount;
    LastChangeTime = LastRecoveryTime = Clock::Now();
}

void TfrmMain::RecoveryAfterSave() {
    // A copy is removed only once the text is safe in the file. The copies of
    // the file saved over go too: they are older than it now.
    const QString previous = RecoveryKey;
    const QString key = RecoveryKeyForPath(AppSettings.EditingFilename);
    ResetRecovery(key, AppSettings.EditingFilename);
    if (!Recovery)
        return;
    Recovery->Remove(previous, AppSettings.EditingFilename);
    if (key != previous)
        Recovery->Remove(key, AppSettings.EditingFilename);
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
    if (LastRecoveryTime.msecsTo(now) < RecoveryIntervalMs ||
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

void TfrmMain::OfferRecoveryCopies() {
    if (!Recovery)
        return;
    // Copies are never removed from under the document being edited.
    const QString keep = IsUntitled ? QString() : AppSettings.EditingFilename;
    QStringList stale;
    const QList<TRecoveryCopy> offers = RecoveryCopiesToOffer(Recovery->Folder(), &stale);
    for (const QString& key : stale)
        Recovery->Remove(key, keep);
    for (const TRecoveryCopy& copy : offers) {
        const QString time = QLocale().toString(copy.Time.toLocalTime(), QLocale::ShortFormat);
        QString question;
        if (copy.DocumentPath.isEmpty())
            question =
                tr("A recovery copy of an unnamed document from %1 was found. Open it?").arg(time);
        else if (!QFileInfo::exists(copy.DocumentPath))
            question = tr("A recovery copy of \"%1\" from %2 was found, but the file itself is "
                          "gone. Open it?")
                           .arg(copy.DocumentPath, time);
        else
            question = tr("A recovery copy of \"%1\" from %2 is newer than the file. Open it?")
                           .arg(copy.DocumentPath, time);
        if (Questions().Ask(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) == QMessageBox::Yes) {
            // One document in the editor: the other copies wait for the next start.
            if (OpenRecoveryCopy(copy))
                break;
        } else {
            Recovery->Remove(copy.Key, keep);
        }
    }
}

bool TfrmMain::OpenRecoveryCopy(const TRecoveryCopy& copy) {
    QString text;
    try {
        text = ReadRecoveryText(copy);
    } catch (...) {
        ReportException();
        return false;
    }
    TrackChanges = false;
    rchMain->SetText(text);
    TrackChanges = true;
    tmrAlarm->stop(); // another document: a pending alarm is gone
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
    // The text is that of the copy, which stays until the writer saves it.
    ResetRecovery(copy.Key, copy.DocumentPath);
    IsModified = true;
    RecountRequested = true;
    SaveSettings();
    ApplySettings();
    UpdateCaption();
    return true;
}
