// The main window and its document session: what the session needs of the
// window, and what the window shows of it.
#include "shell/FormMain.h"

#include "desktop/FileUtilsGui.h"
#include "desktop/Questions.h"
#include "document/DocumentSession.h"
#include "document/RecoveryCopies.h"
#include "editor/SlicedReadText.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"

namespace {
// Any answer other than Yes or No, Cancel included, becomes the Cancel button; the result serves
// only as the default button of the question.
QMessageBox::StandardButton ButtonOf(TDocumentHost::TAnswer answer) {
    switch (answer) {
    case TDocumentHost::TAnswer::Yes:
        return QMessageBox::Yes;
    case TDocumentHost::TAnswer::No:
        return QMessageBox::No;
    default:
        return QMessageBox::Cancel;
    }
}
} // namespace

// RecoveryReader must exist before the host's sliced-read callbacks can run, so it is made first;
// the host is then moved into the session.
void TfrmMain::CreateSession() {
    RecoveryReader = new TSlicedReadText(rchMain->document(), this);
    TDocumentHost host;
    host.FileName = [this] { return AppSettings.EditingFilename; };
    host.SetFileName = [this](const QString& fileName) { AppSettings.EditingFilename = fileName; };
    host.ReadText = [this] { return rchMain->ReadText(); };
    // The reader calls done with the text when it ends. Cancel and Busy go to the same reader, so
    // there is only one sliced read at a time.
    host.StartSlicedRead = [this](std::function<void(QString)> done) {
        rchMain->FinishLoading(); // never a copy of part of the text
        RecoveryReader->Start(std::move(done));
    };
    host.CancelSlicedRead = [this] { RecoveryReader->Cancel(); };
    host.SlicedReadBusy = [this] { return RecoveryReader->Busy(); };
    // Three buttons are offered; any result other than Yes or No, such as closing the box, counts
    // as Cancel.
    host.Ask = [](const QString& question, TDocumentHost::TAnswer defaultAnswer) {
        switch (Questions().Ask(QMessageBox::Warning, question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                ButtonOf(defaultAnswer))) {
        case QMessageBox::Yes:
            return TDocumentHost::TAnswer::Yes;
        case QMessageBox::No:
            return TDocumentHost::TAnswer::No;
        default:
            return TDocumentHost::TAnswer::Cancel;
        }
    };
    host.AskSaveFileName = [](const QString& title, QString& fileName) {
        return AskSaveFileName(title, fileName);
    };
    host.ShowError = [](const QString& message) { ShowError(message); };
    host.OpenQuestions = [] { return OpenQuestions(); };
    // Options are read at each call, so a changed CreateBackup setting holds at the next save
    // without building the host again.
    host.Options = [this] {
        TDocumentOptions options;
        options.CreateBackup = AppSettings.CreateBackup;
        return options;
    };
    // Without a configuration file there is no place for copies.
    const QString recoveryFolder =
        ConfigFilePath().isEmpty() ? QString() : RecoveryFolderFor(ConfigFilePath());
    // An empty recoveryFolder is passed when there is no configuration file.
    FSession = new TDocumentSession(std::move(host), recoveryFolder, this);
    connect(FSession, &TDocumentSession::CaptionChanged, this, &TfrmMain::UpdateCaption);
    connect(FSession, &TDocumentSession::Important, this, &TfrmMain::ShowImportant);
    connect(FSession, &TDocumentSession::Opened, this, &TfrmMain::DocumentOpened);
    rchMain->OnMoreNeeded = [this] { FSession->FinishOpening(); };
    // The place is taken before SaveSettings, so the place just taken is written with the
    // settings.
    connect(FSession, &TDocumentSession::Saved, this, [this] {
        // The place goes with the file as now written.
        TakePlace();
        NoteDocumentUsed();
        SaveSettings();
        UpdateCaption();
    });
}

void TfrmMain::CheckDocumentOnDisk() {
    FSession->CheckOnDisk();
}
