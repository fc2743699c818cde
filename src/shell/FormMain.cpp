#include "shell/FormMain.h"

#include "shell/Clock.h"
#include "shell/DralApplication.h"
#include "shell/Errors.h"
#include "shell/Questions.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QWindow>

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Dral"));
    SetQuestionsParent(this);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
    if (QuestionsParent() == this)
        SetQuestionsParent(nullptr);
}

void TfrmMain::FormCreate() {
    IgnoredWords.clear();

    // The settings are read and at once written back. A file that cannot be
    // written is reported once; the program goes on with the settings read.
    try {
        AppSettings.Load();
    } catch (...) {
        ReportException();
    }

    AutocorrectBuffer.clear();

    LastImportantTime = Clock::Now().addDays(-1);
    ParagraphsSinceSave = 0;
    TrackChanges = true;
    IsModified = false;
    IsUntitled = true;
    FileEncoding = AppSettings.Encoding;
    FileLineEnding = AppSettings.LineEndings;

    StartHintShown = true;
    UpdateCaption();
}

QString TfrmMain::DisplayName() const {
    if (IsUntitled)
        return tr("No name");
    const QString& name = AppSettings.EditingFilename;
    return AppSettings.ShowFilePath ? name : QFileInfo(name).fileName();
}

void TfrmMain::UpdateCaption() { setWindowTitle(QStringLiteral("Dral - ") + DisplayName()); }

void TfrmMain::ClearStartHint() {
    if (!StartHintShown)
        return;
    StartHintShown = false;
    LastImportantTime = Clock::Now().addDays(-1);
    UpdateCaption();
}

void TfrmMain::BringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen |
                   Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::FormCloseQuery() {
    if (!IsModified)
        return true;
    switch (Questions().Ask(QMessageBox::Warning, tr("Save changes before closing?"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Yes)) {
    case QMessageBox::No:
        return true;
    default:
        // Saving the document joins with the document commands; until then
        // the window stays open rather than lose the changes.
        return false;
    }
}

void TfrmMain::FormDestroy() {
    IgnoredWords.clear();
    // The settings are not written here: every change was saved when it was made.
}
