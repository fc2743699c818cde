#include "document/DocumentSession.h"

#include "base/Clock.h"
#include "base/Errors.h"
#include "base/HandOver.h"
#include "document/DocumentWatcher.h"
#include "document/RecoveryCopies.h"

#include <QFileInfo>
#include <QScopedValueRollback>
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

TDocumentSession::TDocumentSession(TDocumentHost host, const QString& recoveryFolder,
                                   QObject* parent)
    : QObject(parent), FHost(std::move(host)) {
    FAutoSaveTimer = new QTimer(this);
    FAutoSaveTimer->setObjectName(QStringLiteral("autoSave"));
    connect(FAutoSaveTimer, &QTimer::timeout, this, &TDocumentSession::AutoSaveTick);
    FWatcher = new TDocumentWatcher(this);
    FWatcher->OnCheck = [this] { CheckOnDisk(); };
    if (!recoveryFolder.isEmpty())
        FRecovery = std::make_unique<TRecoveryWriter>(recoveryFolder, [this](const QString& error) {
            // On the writer's thread: the result is told on the session's.
            std::lock_guard handOver(HandOverLock());
            QMetaObject::invokeMethod(
                this,
                [this, error] {
                    { std::lock_guard handedOver(HandOverLock()); }
                    RecoveryWriteResult(error);
                },
                Qt::QueuedConnection);
        });
    FRecoveryTimer = new QTimer(this);
    FRecoveryTimer->setObjectName(QStringLiteral("recovery"));
    connect(FRecoveryTimer, &QTimer::timeout, this, &TDocumentSession::RecoveryTick);
    FRecoveryTimer->start(RecoveryTickMs);
    FRecoverySession = NewRecoverySession();
    ResetRecovery(QString());
}

TDocumentSession::~TDocumentSession() {
    // The host may be gone by now: nothing of it is called here.
    FWatcher->OnCheck = nullptr;
    FRecovery.reset();
}

void TDocumentSession::Stop() {
    FOpening.reset();
    FAutoSaveTimer->stop();
    FWatcher->OnCheck = nullptr;
    FRecoveryTimer->stop();
    FHost.CancelSlicedRead();
    FRecovery.reset(); // writes what is waiting first
}

// ------------------------------------------------------------------ Documents

TDocumentSession::TReadFile TDocumentSession::ReadFile(const QString& fileName,
                                                       qsizetype firstChars,
                                                       TFileDecoding::TInspect inspect) {
    // The stamp before the read: a change while reading shows at the next check.
    TReadFile file;
    file.Disk = StatDiskFile(fileName);
    QByteArray bytes;
    if (firstChars > 0) {
        TFileRead read =
            ReadDocumentStart(fileName, FirstPartLeastBytes(firstChars) + FirstPartSearchBytes);
        if (read.Rest) {
            if (const qsizetype part =
                    FirstPartBytes(read.Bytes, FileSizeAtOpen(*read.Rest), firstChars);
                part > 0) {
                // Decoded as the whole will be, as far as the part tells: a
                // part that is not UTF-8 is ANSI, and so is the whole then;
                // UTF-8 and the line ending hold until the rest says otherwise.
                file.Document = DecodeDocument(read.Bytes.first(part));
                file.Rest =
                    std::make_shared<TFileDecoding>(std::move(read), fileName, std::move(inspect));
                return file;
            }
            ReadDocumentRest(read, fileName);
        }
        bytes = std::move(read.Bytes);
    } else {
        bytes = ReadDocumentFile(fileName);
    }
    file.Disk = WithContent(std::move(file.Disk), bytes);
    file.Document = DecodeDocument(bytes);
    return file;
}

void TDocumentSession::Loaded(const QString& fileName, const TReadFile& file) {
    RememberDiskState(file.Disk);
    FDiskDeclined = {};
    ResetDocument(fileName, file.Document.Encoding, file.Document.LineEnding);
    FOpening = file.Rest;
    if (FOpening) {
        connect(FOpening.get(), &TFileDecoding::Finished, this, &TDocumentSession::FinishOpening);
        if (!FOpeningHeld)
            FOpening->Start();
    }
}

void TDocumentSession::HoldOpening(bool held) {
    FOpeningHeld = held;
    if (!held && FOpening)
        FOpening->Start();
}

bool TDocumentSession::FinishOpening() {
    if (!FOpening)
        return true;
    // Let go first: whatever Opened sets off finds the opening over.
    const std::shared_ptr<TFileDecoding> opening = std::move(FOpening);
    FOpening.reset();
    TFileDecoding::TResult& file = opening->Wait();
    const bool read = file.Error.isEmpty();
    if (read) {
        FDiskKnown.ContentSize = file.ContentSize;
        FDiskKnown.ContentHash = file.ContentHash;
        // The first part could only guess them.
        FEncoding = file.Document.Encoding;
        FLineEnding = file.Document.LineEnding;
    }
    emit Opened(file);
    return read;
}

void TDocumentSession::NewUntitled(TTextEncoding encoding, TTextLineEnding lineEnding) {
    ResetDocument(QString(), encoding, lineEnding);
    RememberDiskState({});
}

void TDocumentSession::Recovered(const QString& documentPath, const QString& key,
                                 TTextEncoding encoding, TTextLineEnding lineEnding) {
    ResetDocument(documentPath, encoding, lineEnding);
    // The text is that of the copy, which stays until the writer saves it.
    FRecoveryKey = key;
    FModified = true;
}

void TDocumentSession::ResetDocument(const QString& path, TTextEncoding encoding,
                                     TTextLineEnding lineEnding) {
    FOpening.reset(); // the rest of a file read before
    FUntitled = path.isEmpty();
    FModified = false;
    FEncoding = encoding;
    FLineEnding = lineEnding;
    ResetRecovery(path);
}

bool TDocumentSession::TextChanged() {
    ++FChangeCount; // counted here, read by the recovery timer
    if (!FRecoveryTimer->isActive())
        FRecoveryTimer->start();
    if (FModified)
        return false;
    FModified = true;
    return true;
}

void TDocumentSession::SetFormat(TTextEncoding encoding, TTextLineEnding lineEnding) {
    FinishOpening(); // the writer's choice, not the file's, holds from now on
    FEncoding = encoding;
    FLineEnding = lineEnding;
    FModified = true;
}

// ------------------------------------------------------------------ Saving

bool TDocumentSession::Write(const QString& fileName) {
    if (!FinishOpening())
        return false; // the file could not be read after all: nothing is its text
    bool lost = false;
    const QString text = FHost.ReadText();
    QByteArray bytes = EncodeForSaving(text, FEncoding, FLineEnding, &lost);
    if (lost && FSavingAutomatically) {
        // The choice is the writer's, asked at their own save: a box now
        // would take the keys they are typing.
        emit Important(tr("Not saved automatically: the text has characters that ANSI cannot "
                          "hold; press Ctrl+S to choose how to save it"));
        return false;
    }
    if (lost) {
        // ANSI cannot hold every character of the text: never drop them unasked.
        switch (FHost.Ask(tr("The text contains characters that cannot be saved as ANSI.\n\n"
                             "Yes: save the file as UTF-8 instead.\n"
                             "No: save it as ANSI with \"?\" in place of those characters.\n"
                             "Cancel: do not save."),
                          TDocumentHost::TAnswer::Yes)) {
        case TDocumentHost::TAnswer::Yes:
            FEncoding = teUTF8;
            bytes = EncodeForSaving(text, FEncoding, FLineEnding);
            break;
        case TDocumentHost::TAnswer::No:
            break;
        default:
            return false;
        }
    }
    try {
        WriteDocumentFile(fileName, bytes, FHost.Options().CreateBackup,
                          FollowsLinkOnSave(fileName));
    } catch (const EDralError& e) {
        // The text is kept before the writer is told: the message may wait long.
        WriteRecoveryCopyNow(text);
        // The auto-save's failure goes to the info bar: a box would take
        // the keys the writer is typing.
        if (FSavingAutomatically)
            emit Important(tr("Not saved automatically: %1").arg(e.Message()));
        else
            FHost.ShowError(e.Message());
        // Nothing is known of another file that could not be written.
        if (FDiskKnown.Known() && !IsSameFile(fileName, FDiskKnown.Path))
            RememberDiskState({});
        return false;
    }
    // What we wrote: our own save is no change by another program.
    RememberDiskState(WithContent(StatDiskFile(fileName), bytes));
    FDiskDeclined = {};
    return true;
}

bool TDocumentSession::Save() {
    if (!FinishOpening())
        return false; // the file could not be read after all: nothing is its text
    QString target = FHost.FileName();
    if (FUntitled && !FHost.AskSaveFileName(tr("Save"), target))
        return false;
    if (!FUntitled) {
        switch (ConfirmSaveOver(target)) {
        case TSaveOver::Write:
            break;
        case TSaveOver::Elsewhere:
            if (!FHost.AskSaveFileName(tr("Save as"), target))
                return false;
            break;
        case TSaveOver::Cancel:
            return false;
        }
    }
    if (!Write(target))
        return false;
    FHost.SetFileName(target);
    FModified = false;
    FUntitled = false;
    FParagraphsSinceSave = 0;
    RecoveryAfterSave(target);
    emit Saved();
    return true;
}

void TDocumentSession::SaveAs() {
    if (!FinishOpening())
        return; // the file could not be read after all: nothing is its text
    QString target = FHost.FileName();
    for (;;) {
        if (!FHost.AskSaveFileName(tr("Save as"), target))
            return;
        if (FUntitled)
            break;
        // Onto the document's own file, changed by another program: asked;
        // "elsewhere" goes back to the chooser.
        const TSaveOver over = ConfirmSaveOver(target);
        if (over == TSaveOver::Cancel)
            return;
        if (over == TSaveOver::Write)
            break;
    }
    FHost.SetFileName(target);
    if (!Write(target)) {
        emit CaptionChanged();
        return;
    }
    FModified = false;
    FUntitled = false;
    RecoveryAfterSave(target);
    emit Saved();
}

bool TDocumentSession::AutoSave() {
    const QScopedValueRollback automatic(FSavingAutomatically, true);
    return Save();
}

void TDocumentSession::StartAutoSave(int minutes) {
    if (minutes > 0)
        FAutoSaveTimer->start(minutes * 60000);
    else
        FAutoSaveTimer->stop();
}

void TDocumentSession::StopAutoSave() {
    FAutoSaveTimer->stop();
}

void TDocumentSession::AutoSaveTick() {
    // An untitled document is never saved automatically, nor while a question
    // is open (the tick may come from the event loop of another save's question).
    if (FModified && !FUntitled && FHost.OpenQuestions() == 0)
        AutoSave();
}

bool TDocumentSession::ParagraphEnded(int limit) {
    if (limit <= 0 || FUntitled || !FModified)
        return false;
    // Saved before the new paragraph end is inserted. A failed save is told
    // once: the count starts again, as after a save.
    if (++FParagraphsSinceSave < limit || FHost.OpenQuestions() > 0)
        return false;
    AutoSave();
    FParagraphsSinceSave = 0;
    return true;
}

TDocumentSession::TSaveOver TDocumentSession::ConfirmSaveOver(const QString& target) {
    if (!FDiskKnown.Known() || !IsSameFile(target, FDiskKnown.Path))
        return TSaveOver::Write;
    // Hashed even when the stamp looks the same: a rewrite of the same size
    // with its time stamp set back looks the same.
    const TDiskCheck check = CompareDiskFile(FDiskKnown, true);
    switch (check.Change) {
    case TDiskChange::Unchanged:
        FDiskKnown = check.Current; // perhaps touched: nothing to ask
        return TSaveOver::Write;
    case TDiskChange::Gone:
        // Deleted or renamed away: the save writes it again.
        return TSaveOver::Write;
    case TDiskChange::Changed:
    case TDiskChange::Replaced:
        break;
    }
    const bool replaced = check.Change == TDiskChange::Replaced;
    if (FSavingAutomatically) {
        // Never a question in the middle of the writer's typing: the document
        // stays modified and the writer's own save asks.
        emit Important(replaced ? tr("Not saved automatically: the name now leads to another "
                                     "file, \"%1\"")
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
                  .arg(FDiskKnown.Path, check.Current.LinkTarget)
            : tr("The file \"%1\" was changed by another program since it was opened or "
                 "saved.\n\n"
                 "Yes: save over it; the other program's changes are lost.\n"
                 "No: save the text under another name.\n"
                 "Cancel: do not save.")
                  .arg(FDiskKnown.Path);
    switch (FHost.Ask(question, TDocumentHost::TAnswer::Cancel)) {
    case TDocumentHost::TAnswer::Yes:
        return TSaveOver::Write;
    case TDocumentHost::TAnswer::No:
        return TSaveOver::Elsewhere;
    default:
        return TSaveOver::Cancel;
    }
}

bool TDocumentSession::FollowsLinkOnSave(const QString& target) const {
    // The document's own name, made a link by another program since: "save
    // over it" replaces the name, never the file the link leads to. A link
    // the document was opened through, and any other name, is written through.
    if (!FDiskKnown.Known() ||
        QFileInfo(target).absoluteFilePath() != QFileInfo(FDiskKnown.Path).absoluteFilePath())
        return true;
    const TDiskState now = StatDiskFile(target);
    return !now.Link || (FDiskKnown.Link && FDiskKnown.LinkTarget == now.LinkTarget);
}

// ------------------------------------------------------------------ The file on disk

void TDocumentSession::RememberDiskState(const TDiskState& state) {
    FDiskKnown = state;
    FWatcher->Watch(state.Path);
}

void TDocumentSession::CheckOnDisk() {
    if (FUntitled || !FDiskKnown.Known())
        return;
    // Never over an open dialog or question (this one's own among them), and
    // never two at once: checked again once it is closed.
    if (FHost.OpenQuestions() > 0) {
        FWatcher->CheckLater();
        return;
    }
    // Only another stamp needs the hash of the bytes, which comes with the rest.
    if (FOpening && !FDiskKnown.SameStamp(StatDiskFile(FDiskKnown.Path)) && !FinishOpening())
        return; // another document now
    const TDiskCheck check = CompareDiskFile(FDiskKnown);
    // Told in the info bar: a box would take the keys the writer is typing.
    switch (check.Change) {
    case TDiskChange::Unchanged:
        FDiskKnown = check.Current; // our own save, or touched without a change
        return;
    case TDiskChange::Gone: {
        if (!FDiskKnown.Exists)
            return; // told already
        FDiskKnown = check.Current;
        // The text is all there is now: closing asks, and a save writes it again.
        FModified = true;
        emit CaptionChanged();
        emit Important(tr("The file \"%1\" was deleted or renamed by another program; the text "
                          "is still here, and a save writes the file again.")
                           .arg(FDiskKnown.Path));
        return;
    }
    case TDiskChange::Changed:
    case TDiskChange::Replaced:
        break;
    }
    // Told once for each change; a save asks before writing over it.
    if (FDiskDeclined.Known() && FDiskDeclined.SameStamp(check.Current))
        return;
    FDiskDeclined = check.Current;
    emit Important(FModified ? tr("The file \"%1\" was changed by another program; a save asks "
                                  "before writing over it.")
                                   .arg(FDiskKnown.Path)
                             : tr("The file \"%1\" was changed by another program; open it "
                                  "again to see the change.")
                                   .arg(FDiskKnown.Path));
}

// ------------------------------------------------------------------ Recovery copies

void TDocumentSession::ResetRecovery(const QString& documentPath) {
    FHost.CancelSlicedRead();
    // This run's own key: copies an earlier run left of the same document are
    // never pruned or removed by this one's.
    FRecoveryKey = documentPath.isEmpty() ? NewUntitledRecoveryKey()
                                          : RecoveryKeyForPath(documentPath, FRecoverySession);
    FRecoveryPath = documentPath;
    FSeenChangeCount = FCopiedChangeCount = FChangeCount;
    FLastChangeTime = Clock::Now();
    FLastRecoveryTime = QDateTime(); // none yet: the first pause takes one
}

void TDocumentSession::RecoveryAfterSave(const QString& fileName) {
    // A copy is removed only once the text is safe in the file. Copies that
    // other runs left of the file stay: whether they hold anything the file
    // does not is judged by their text at the next start.
    const QString previous = FRecoveryKey;
    ResetRecovery(fileName);
    if (!FRecovery)
        return;
    FRecovery->Remove(previous, fileName);
    if (FRecoveryKey != previous)
        FRecovery->Remove(FRecoveryKey, fileName);
}

void TDocumentSession::DiscardChanges() {
    // The writer chose to lose the changes: no copy brings them back.
    FHost.CancelSlicedRead();
    FSeenChangeCount = FCopiedChangeCount = FChangeCount;
    if (FRecovery)
        FRecovery->Remove(FRecoveryKey, FUntitled ? QString() : FHost.FileName());
}

void TDocumentSession::RecoveryTick() {
    const QDateTime now = Clock::Now();
    if (FChangeCount != FSeenChangeCount) {
        FSeenChangeCount = FChangeCount;
        FLastChangeTime = now;
    }
    if (!FRecovery || !FModified || FChangeCount == FCopiedChangeCount) {
        FRecoveryTimer->stop(); // nothing to copy: idle until the next change
        return;
    }
    if (FHost.SlicedReadBusy())
        return;
    if ((FLastRecoveryTime.isValid() && FLastRecoveryTime.msecsTo(now) < RecoveryIntervalMs) ||
        FLastChangeTime.msecsTo(now) < RecoveryPauseMs)
        return;
    const quint64 count = FChangeCount;
    // Any change while it reads drops the reading; the next pause starts it again.
    FHost.StartSlicedRead([this, count](QString text) {
        FCopiedChangeCount = count;
        FLastRecoveryTime = Clock::Now();
        WriteRecoveryCopyNow(text);
    });
}

void TDocumentSession::WriteRecoveryCopyNow(const QString& readText) {
    if (!FRecovery)
        return;
    TRecoverySnapshot snapshot;
    snapshot.Key = FRecoveryKey;
    snapshot.DocumentPath = FRecoveryPath;
    snapshot.Encoding = FEncoding;
    snapshot.LineEnding = FLineEnding;
    snapshot.Time = Clock::Now();
    snapshot.Text = readText;
    FRecovery->Write(std::move(snapshot));
}

void TDocumentSession::RecoveryWriteResult(const QString& error) {
    // One message while the copies keep failing for the same reason.
    if (error.isEmpty() || error == FLastRecoveryError) {
        FLastRecoveryError = error;
        return;
    }
    FLastRecoveryError = error;
    emit Important(tr("Cannot write a recovery copy. %1").arg(error));
}
