#include "shell/FormMain.h"

#include "aids/FindReplace.h"
#include "aids/LiveSpelling.h"
#include "base/Clock.h"
#include "base/Errors.h"
#include "base/FileUtils.h"
#include "desktop/ErrorReport.h"
#include "desktop/FileUtilsGui.h"
#include "desktop/FontColor.h"
#include "desktop/Questions.h"
#include "document/DocumentFile.h"
#include "document/DocumentSession.h"
#include "document/RecentlyUsed.h"
#include "editor/Autocorrect.h"
#include "editor/EditorLayout.h"
#include "editor/EditorText.h"
#include "editor/SuperRichEdit.h"
#include "editor/WordMarks.h"
#include "shell/CommandKeys.h"
#include "shell/FormEncoding.h"
#include "shell/FormRecentFiles.h"
#include "sound/SoundPlayer.h"
#include "statistics/Alarm.h"
#include "statistics/DocumentCounts.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/InfoText.h"
#include "statistics/PageFormula.h"
#include "statistics/PanelStats.h"
#include "statistics/Statistics.h"
#include "statistics/StatisticsThread.h"
#include "statistics/WritingHistory.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <optional>

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent, TShow show)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Dral"));
    setAutoFillBackground(true);
    SetQuestionsParent(this);
    FormCreate(arguments, show);
}

TfrmMain::~TfrmMain() {
    FormDestroy();
    if (QuestionsParent() == this)
        SetQuestionsParent(nullptr);
}

// ------------------------------------------------------------------ Window

void TfrmMain::FormCreate(const QStringList& arguments, TShow show) {
    Starting = show == TShow::FullScreenAtOnce;
    CreateEditor();
    TranslateMainWindow();
    DocumentCounts = new TDocumentCounts(rchMain->document(), this);
    pnlStats = new TPanelStats(this);
    pnlStats->setObjectName(QStringLiteral("pnlStats"));
    PageEvaluator = new TExpressionEvaluator(this);
    BindFormulaVariables(*PageEvaluator);
    SetPageEvaluator(PageEvaluator);
    Alarm = new TAlarm(this);
    connect(Alarm, &TAlarm::Expired, this, &TfrmMain::AlarmExpired);
    CreateSession();
    FSession->HoldOpening(Starting);
    CreateWritingHistory();
    IgnoredWords.clear();
    // Up before the first message can be asked: a message box is placed over
    // the window that owns it. Named at once as the untitled document it
    // holds until the first one is read, never by the messages' own title.
    if (show == TShow::FullScreenAtOnce) {
        setWindowTitle(QStringLiteral("Dral - ") + DisplayName());
        showFullScreen();
    }

    // The settings are read and at once written back (a window that shows
    // at once writes them once it has painted). A file that cannot be
    // written is reported once; the program goes on with the settings read.
    try {
        AppSettings.Read();
        SaveSettings();
    } catch (const EDralError& e) {
        ReportSettingsError(e.Message());
    }

    ApplySettings();
    AutocorrectBuffer.clear();

    const TPageFormulaChoice formula =
        InstallStoredPageFormula(*PageEvaluator, AppSettings.PageCountExpression);
    PageFormula = formula.Formula;
    FormulaRejected = formula.Rejected;
    if (FormulaRejected)
        SaveSettings();

    LastImportantTime = Clock::Now().addDays(-1);
    FSession->NewUntitled(AppSettings.Encoding, AppSettings.LineEndings);

    // The first document: the one named on the command line, else the last
    // one. Either opens where the writer left it, else at the start.
    if (!arguments.isEmpty()) {
        AppSettings.EditingFilename = arguments.first(); // as typed
        LoadDocument();
    } else if (AppSettings.OpenLastFile && !AppSettings.EditingFilename.isEmpty() &&
               IsRegularFile(AppSettings.EditingFilename)) {
        LoadDocument();
    }
    OfferRecoveryCopies();

    ShowImportant(tr("Press F1 to show help card"));
    StartHintShown = true;
    // The sound player's one message of the run (no device, unusable sounds).
    // Set after the start hint: a message raised before the window existed (a
    // replacement sound that cannot be played) is shown now, not hidden by it.
    SetSoundMessageHandler([this](const QString& message) { ShowImportant(message); });
    UpdateCaption();
}

void TfrmMain::FormShow() {
    RecountRequested = true;
    if (!SoundsPrepareAsked) {
        SoundsPrepareAsked = true;
        QTimer::singleShot(0, this, &TfrmMain::ShownAndIdle);
    }
}

void TfrmMain::ShownAndIdle() {
    // A zero timer fires once the events waiting have been handled; once the
    // window is exposed, its first paint is among them.
    // A window kept off the screen (started minimised) stops asking after a
    // few seconds: its first key opens the device, as it always could.
    const QWindow* window = windowHandle();
    const bool exposed = window && window->isExposed();
    if (!exposed && isVisible() && ++SoundsPrepareTries < 250) {
        QTimer::singleShot(20, this, &TfrmMain::ShownAndIdle);
        return;
    }
    FinishStart();
    if (OnShownAndIdle)
        std::exchange(OnShownAndIdle, nullptr)();
    if (exposed && AppSettings.SoundsEnabled)
        PrepareSounds();
}

QString TfrmMain::DisplayName() const {
    if (FSession->IsUntitled())
        return tr("No name");
    const QString& name = AppSettings.EditingFilename;
    return AppSettings.ShowFilePath ? name : QFileInfo(name).fileName();
}

void TfrmMain::UpdateCaption() {
    const QString name = DisplayName();
    setWindowTitle(QStringLiteral("Dral - ") + name);
    UpdateInfoText();
    pnlStats->SetFileName(name);
    pnlStats->SetFileModified(FSession->IsModified());
    ExpireImportant();
}

void TfrmMain::ExpireImportant() {
    // Whole seconds, as the message was timed. Reading the clock is not free
    // (a local time), so only while a message shows.
    if (!pnlStats->Important().isEmpty() &&
        qRound64(LastImportantTime.msecsTo(Clock::Now()) / 1000.0) > 10)
        pnlStats->SetImportant(QString());
}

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

void TfrmMain::ExitApp() {
    close();
}

void TfrmMain::MinimizeApp() {
    showMinimized();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closed before it first painted: the start ends here (the writer may
    // still choose to stay).
    FinishStart();
    if (FormCloseQuery()) {
        // The one thing written at the end: where the writer left off.
        TakePlace();
        SaveSettings();
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The editor is shown, and sized, before the window.
    if (PendingTopLine >= 0)
        ShowTopLine(PendingTopLine);
    FormShow();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutEditor();
}

bool TfrmMain::FormCloseQuery() {
    return !FSession->IsModified() || AskSaveChanges(tr("Save changes before closing?"));
}

void TfrmMain::FormDestroy() {
    WriteHeldSettings(); // a window gone before it painted
    StopStatistics();
    CloseWritingHistory(); // after the last count
    rchMain->WordMarks().SetEnabled(false);
    delete LiveSpelling; // its thread ends here
    LiveSpelling = nullptr;
    FSession->Stop();
    SetPageEvaluator(nullptr);
    SetSoundMessageHandler(nullptr);
    IgnoredWords.clear();
    // The settings are not written here: every change was saved when it was made.
}

bool TfrmMain::AskSaveChanges(const QString& question) {
    switch (Questions().Ask(QMessageBox::Warning, question,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return SaveDocument();
    case QMessageBox::No:
        FSession->DiscardChanges();
        return true;
    default:
        return false;
    }
}

void TfrmMain::SaveSettings() {
    if (Starting) {
        SettingsSavePending = true;
        return;
    }
    try {
        AppSettings.Save();
        LastSettingsError.clear();
    } catch (const EDralError& e) {
        ReportSettingsError(e.Message());
    }
}

void TfrmMain::FinishStart() {
    if (!std::exchange(Starting, false))
        return;
    FSession->HoldOpening(false);
    WriteHeldSettings();
    ApplyLiveSpelling();
}

void TfrmMain::WriteHeldSettings() {
    if (!std::exchange(SettingsSavePending, false))
        return;
    const QScopedValueRollback written(Starting, false);
    // Nobody asked for this write just now: a failure is told in the info
    // bar, where it takes no key.
    const QScopedValueRollback quiet(SettingsWriteInBackground, true);
    SaveSettings();
}

void TfrmMain::ReportSettingsError(const QString& message) {
    // Every command writes the settings: the same failure is told once, not
    // at every command, until a write succeeds again.
    if (message == LastSettingsError)
        return;
    LastSettingsError = message;
    // During an auto-save in the info bar: a box would take the writer's keys.
    if (FSession->SavingAutomatically() || SettingsWriteInBackground)
        ShowImportant(message);
    else
        ShowError(message);
}

// ------------------------------------------------------------------ Editor

void TfrmMain::CreateEditor() {
    rchMain = new TSuperRichEdit(this);
    rchMain->setObjectName(QStringLiteral("rchMain"));
    rchMain->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        rchMainKeyDown(key, shift);
    };
    rchMain->OnKeyPress = [this](char32_t& character) { rchMainKeyPress(character); };
    rchMain->OnChange = [this] { rchMainChange(); };
    // The counts of a document loading in slices wait for all of it.
    rchMain->OnLoaded = [] { RecountRequested = true; };
    CreateEditorMenu();
    CreateLiveSpelling();
    rchMain->setFocus();
}

void TfrmMain::CreateEditorMenu() {
    mnuEditor = new QMenu(this);
    mnuEditor->setObjectName(QStringLiteral("mnuEditor"));
    mnuOptionUndo = mnuEditor->addAction(QString(), this, &TfrmMain::UndoEdit);
    mnuOptionRedo = mnuEditor->addAction(QString(), this, &TfrmMain::RedoEdit);
    mnuEditor->addSeparator();
    mnuOptionCut = mnuEditor->addAction(QString(), this, &TfrmMain::CutSelection);
    mnuOptionCopy = mnuEditor->addAction(QString(), this, &TfrmMain::CopySelection);
    mnuOptionCopyAll = mnuEditor->addAction(QString(), this, &TfrmMain::CopyAll);
    mnuOptionPaste = mnuEditor->addAction(QString(), this, &TfrmMain::PasteReformatted);
    mnuOptionDelete = mnuEditor->addAction(QString(), this, &TfrmMain::DeleteSelection);
    mnuEditor->addSeparator();
    mnuOptionSelectAll = mnuEditor->addAction(QString(), this, &TfrmMain::SelectAllText);
    // Named as the menu's items, for whoever looks them up.
    for (const auto& [action, name] : {std::pair{mnuOptionUndo, "mnuOptionUndo"},
                                       {mnuOptionRedo, "mnuOptionRedo"},
                                       {mnuOptionCut, "mnuOptionCut"},
                                       {mnuOptionCopy, "mnuOptionCopy"},
                                       {mnuOptionCopyAll, "mnuOptionCopyAll"},
                                       {mnuOptionPaste, "mnuOptionPaste"},
                                       {mnuOptionDelete, "mnuOptionDelete"},
                                       {mnuOptionSelectAll, "mnuOptionSelectAll"}})
        action->setObjectName(QLatin1String(name));

    const auto popup = [this](QWidget* source, const QPoint& position) {
        mnuEditorPopup();
        mnuEditor->popup(source->mapToGlobal(position));
    };
    rchMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rchMain, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& p) {
        if (!ShowSpellingMenu(p))
            popup(rchMain, p);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup(this, p); });
}

void TfrmMain::mnuEditorPopup() {
    const bool selected = rchMain->SelLength() > 0;
    mnuOptionUndo->setEnabled(rchMain->CanUndo());
    mnuOptionRedo->setEnabled(rchMain->CanRedo());
    mnuOptionCut->setEnabled(selected);
    mnuOptionCopy->setEnabled(selected);
    mnuOptionCopyAll->setEnabled(true);
    mnuOptionPaste->setEnabled(rchMain->CanPaste());
    mnuOptionDelete->setEnabled(selected);
    mnuOptionSelectAll->setEnabled(true);
}

void TfrmMain::ApplySettings() {
    const TSettings& s = AppSettings;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorOf(s.MainBackgroundColor));
    setPalette(palette);
    setFont(FontOf(s.MainFont));

    const TPageFormulaChoice formula = SetPageFormula(*PageEvaluator, s.PageCountExpression);
    PageFormula = formula.Formula;

    StopStatistics();
    if (s.InfoVisible)
        StartStatistics();

    ApplyInfoBarSettings();
    LayoutEditor();

    ApplyDocumentSettings();

    ApplyLanguage(QString(s.Language)); // a copy: it stores the name it is given
    if (!Starting)
        ApplyLiveSpelling();
    ApplyFocusMode();
    SetSoundVolume(s.SoundsVolume);
}

void TfrmMain::ApplyDocumentSettings() {
    const TSettings& s = AppSettings;
    {
        // Re-formatting is not an edit of the document.
        const QScopedValueRollback untracked(TrackChanges, false);
        rchMain->ApplyDocumentFormat(s.MainFont, s.FirstIndent, s.SpaceAfter, s.LineSpacing);
        rchMain->SetTypingLine(s.TypingLine);
        rchMain->SetSelStart(0);
        rchMain->SetSelLength(0);
        rchMain->ClearUndoHistory();
    }
    FSession->StartAutoSave(s.AutoAfterTimeActive ? s.AutoAfterTime : 0);
}

void TfrmMain::ApplyInfoBarSettings() {
    const TSettings& s = AppSettings;
    pnlStats->SetBackgroundColor(ColorOf(s.InfoBackgroundColor));
    pnlStats->setFont(FontOf(s.InfoFont));
    pnlStats->setVisible(s.InfoVisible);
    pnlStats->SetNormalColor(ColorOf(s.InfoFont.Color));
    pnlStats->SetImportantColor(ColorOf(s.ExtraForegroundColor));
    pnlStats->SetClockVisible(s.ShowClock);
    pnlStats->UpdateHeight();
}

void TfrmMain::LayoutEditor() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QSize size = screen->geometry().size();
    const int barHeight = pnlStats->BarHeight();
    // The bar spans the screen at its top or bottom edge.
    pnlStats->setGeometry(0, AppSettings.InfoPosition == alTop ? 0 : size.height() - barHeight,
                          size.width(), barHeight);
    TEditorPlacement placement = PlacementFromSettings(
        AppSettings, size.width(), size.height(), qRound(screen->logicalDotsPerInchX()), barHeight);
    placement.InfoVisible = pnlStats->isVisibleTo(this);
    rchMain->setGeometry(EditorRect(placement));
}

void TfrmMain::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the text wherever the mouse is on the window.
    QCoreApplication::sendEvent(rchMain, event);
}

void TfrmMain::UndoEdit() {
    rchMain->Undo();
}

void TfrmMain::RedoEdit() {
    rchMain->Redo();
}

void TfrmMain::CutSelection() {
    rchMain->CutSelection();
}

void TfrmMain::CopySelection() {
    rchMain->CopySelection();
}

void TfrmMain::CopyAll() {
    QGuiApplication::clipboard()->setText(rchMain->ReadText());
}

void TfrmMain::PasteReformatted() {
    rchMain->PasteReformatted();
}

void TfrmMain::DeleteSelection() {
    if (rchMain->SelLength() > 0)
        rchMain->ReplaceSelection(QString());
}

void TfrmMain::SelectAllText() {
    rchMain->SelectAll();
}

void TfrmMain::GoToEnd() {
    rchMain->SetSelStart(rchMain->TextLength());
    rchMain->SetSelLength(0);
    rchMain->ShowCaretAfterJump();
}

void TfrmMain::ToggleTypewriter() {
    TSettings& s = AppSettings;
    if (s.TypingLine > 0) {
        s.TypingLineChosen = s.TypingLine;
        s.TypingLine = 0;
    } else {
        s.TypingLine = s.TypingLineChosen > 0 ? s.TypingLineChosen : TSettings::MiddleTypingLine;
    }
    SaveSettings();
    rchMain->SetTypingLine(s.TypingLine);
    ShowImportant(s.TypingLine > 0 ? tr("Typewriter scrolling is on")
                                   : tr("Typewriter scrolling is off"));
    UpdateCaption();
}

// ------------------------------------------------------------------ Documents

bool TfrmMain::LoadDocument() {
    // An open find dialog searches the document as it stands: the whole
    // text goes in at once then.
    const bool searching =
        FindReplace &&
        ((FindReplace->FindDialog() && FindReplace->FindDialog()->isVisible()) ||
         (FindReplace->ReplaceDialog() && FindReplace->ReplaceDialog()->isVisible()));
    const int place = PlaceToShow();
    TDocumentSession::TReadFile file;
    try {
        // A large file shows its first screens while the rest is decoded aside.
        file = TDocumentSession::ReadFile(
            AppSettings.EditingFilename, searching ? 0 : place + TSuperRichEdit::FirstPartChars,
            [](const TDecodedDocument& whole) {
                return UnkeptTextWarning(whole.Text, whole.LineEnding);
            });
    } catch (...) {
        ReportException();
        return false;
    }
    const TDecodedDocument& doc = file.Document;
    FSession->Loaded(AppSettings.EditingFilename, file);
    {
        const QScopedValueRollback untracked(TrackChanges, false);
        if (file.Rest)
            rchMain->LoadFirstPart(doc.Text, place);
        else if (searching)
            rchMain->SetText(doc.Text);
        else
            rchMain->LoadText(doc.Text, place);
    }
    Alarm->Cancel(); // another document: a pending alarm is gone
    // In the recent files (written with the settings below) and the desktop's list.
    NoteDocumentUsed();
    EnterDocument();
    RestorePlace();
    // Shown once the document is in place and unmodified, so that nothing, the
    // auto-save included, can write the file while the warning is open. The
    // rest of a large file says it in the info bar when it is there.
    if (!file.Rest) {
        if (const QString warning = UnkeptTextWarning(doc.Text, doc.LineEnding); !warning.isEmpty())
            Questions().Ask(QMessageBox::Warning, warning, QMessageBox::Ok, QMessageBox::Ok);
    }
    return true;
}

void TfrmMain::DocumentOpened(const TFileDecoding::TResult& file) {
    if (!file.Error.isEmpty()) {
        // Past its first part the file turned out not to be text, or could
        // not be read: an empty, untitled document takes its place, as when
        // a file cannot be opened at all.
        {
            const QScopedValueRollback untracked(TrackChanges, false);
            rchMain->ClearText();
        }
        AppSettings.EditingFilename.clear();
        FSession->NewUntitled(AppSettings.Encoding, AppSettings.LineEndings);
        EnterDocument();
    } else {
        const QScopedValueRollback untracked(TrackChanges, false);
        rchMain->LoadMore(file.Document.Text);
    }
    // Told by the thread that read the rest, not by the writer's opening:
    // in the info bar, where it takes no key.
    const QString message = file.Error.isEmpty() ? file.Inspected : file.Error;
    if (!message.isEmpty())
        ShowImportant(QString(message).replace(u'\n', u' '));
}

void TfrmMain::EnterDocument() {
    PendingTopLine = -1; // of the document before
    // The new text's count is the baseline of the writing in it: taken now,
    // so that keys typed ahead of the first background count are writing.
    // A large text is still being read; its first count will be.
    std::optional<qint64> words;
    if (!rchMain->Loading() && DocumentCounts->PendingCharacters() <= DocumentCounts->SliceSize())
        words = DocumentCounts->Totals().Words;
    History->DocumentEntered(HistoryDocumentName(), words);
    AppSettings.SelectFileEntry(AppSettings.EditingFilename);
    if (FSession->IsUntitled()) {
        AppSettings.TargetCount = 0;
        AppSettings.TargetCountUnits = cuWords;
        AppSettings.BaseCount.fill(0);
        AppSettings.BaseCountUnits.fill(cuWords);
    }
    RecountRequested = true;
    SaveSettings();
    // The window's own settings stand; what goes with a document is applied
    // to this one, and its counts are taken.
    ApplyDocumentSettings();
    if (BackgroundCounting())
        CountSoon();
    UpdateCaption();
}

bool TfrmMain::WriteDocument(const QString& fileName) {
    return FSession->Write(fileName);
}

void TfrmMain::MarkUnmodified() {
    FSession->SetModified(false);
    UpdateCaption();
}

void TfrmMain::NewDocument() {
    if (FSession->IsModified() && !AskSaveChanges(tr("Save changes before creating a new file?")))
        return;
    TakePlace(); // written with the settings
    {
        const QScopedValueRollback untracked(TrackChanges, false);
        rchMain->ClearText();
    }
    AppSettings.EditingFilename.clear();
    FSession->NewUntitled(AppSettings.Encoding, AppSettings.LineEndings);
    EnterDocument();
}

bool TfrmMain::AskOpenFileName(QString& fileName) {
    return AskOpenFile(tr("Open"), fileName);
}

void TfrmMain::OpenDocument(const QString& fileName) {
    if (FSession->IsModified() && !AskSaveChanges(tr("Save changes before opening a new file?")))
        return;
    QString name = fileName;
    if (name.isEmpty() && !AskOpenFileName(name))
        return;
    TakePlace(); // written with the settings
    const QString previous = AppSettings.EditingFilename;
    AppSettings.EditingFilename = name;
    try {
        AppSettings.AddRecentFile(name);
        LastSettingsError.clear();
    } catch (const EDralError& e) {
        ReportSettingsError(e.Message());
    }
    if (!LoadDocument()) {
        // The document in the editor keeps its own file name, so that a later
        // save cannot write it over the file that could not be read.
        AppSettings.EditingFilename = previous;
        SaveSettings();
    }
}

bool TfrmMain::SaveDocument() {
    return FSession->Save();
}

void TfrmMain::SaveDocumentAs() {
    FSession->SaveAs();
}

void TfrmMain::ChangeFileFormat() {
    TfrmEncoding dialog(this);
    dialog.SetFormat(FSession->Encoding(), FSession->LineEnding());
    if (Questions().Exec(dialog) != QDialog::Accepted)
        return;
    FSession->SetFormat(dialog.Encoding(), dialog.LineEnding());
    UpdateCaption();
}

void TfrmMain::tmrAutoSaveTimer() {
    FSession->AutoSaveTick();
}

// ------------------------------------------------------------------ Keys

void TfrmMain::rchMainKeyDown(int& key, Qt::KeyboardModifiers shift) {
    KeyDownModifiers = shift;
    ClearStartHint();
    HandleCommandKey(key, shift);
}

void TfrmMain::HandleCommandKey(int& key, Qt::KeyboardModifiers shift) {
    // Each key is judged by the modifiers it was pressed with, not by those
    // held when the program gets to it: a letter typed ahead of a busy
    // program must not be swallowed because Ctrl is already down for the
    // Ctrl+S that follows it, nor an Enter because Shift is down for the
    // capital after it.
    const TKeyDecision d = DecideCommandKey(key, shift, shift.testFlag(Qt::ControlModifier),
                                            shift.testFlag(Qt::ShiftModifier));
    switch (d.Command) {
    case TCommand::GoToEnd:
        GoToEnd();
        break;
    case TCommand::ExpandQuickText:
        ExpandQuickText();
        break;
    case TCommand::SelectAllText:
        SelectAllText();
        break;
    case TCommand::ToggleInfoBar:
        ToggleInfoBar();
        break;
    case TCommand::ShowStatistics:
        ShowStatistics();
        break;
    case TCommand::EditTarget:
        EditTarget();
        UpdateCaption();
        break;
    case TCommand::EditPartialBase:
        EditPartialBase(d.Partial);
        UpdateCaption();
        break;
    case TCommand::EditAlarm:
        EditAlarm();
        UpdateCaption();
        break;
    case TCommand::CopySelection:
        CopySelection();
        break;
    case TCommand::SaveDocumentAs:
        SaveDocumentAs();
        UpdateCaption();
        break;
    case TCommand::ChangeFileFormat:
        ChangeFileFormat();
        break;
    case TCommand::NewDocument:
        NewDocument();
        UpdateCaption();
        break;
    case TCommand::OpenDocument:
        OpenDocument();
        UpdateCaption();
        break;
    case TCommand::ExitApp:
        ExitApp();
        break;
    case TCommand::ShowRecentFiles:
        ShowRecentFiles();
        break;
    case TCommand::SaveDocument:
        SaveDocument();
        UpdateCaption();
        break;
    case TCommand::PasteReformatted:
        PasteReformatted();
        break;
    case TCommand::CutSelection:
        CutSelection();
        break;
    case TCommand::RedoEdit:
        RedoEdit();
        break;
    case TCommand::UndoEdit:
        UndoEdit();
        break;
    case TCommand::MinimizeApp:
        MinimizeApp();
        break;
    case TCommand::ShowSettingsDialog:
        ShowSettingsDialog();
        break;
    case TCommand::ShowHelpCard:
        ShowHelpCard();
        break;
    case TCommand::ChooseLanguage:
        ChooseLanguage();
        SaveSettings();
        break;
    case TCommand::InsertQuickText:
        InsertQuickText(QString(QChar(d.Prefix)), false);
        break;
    case TCommand::CheckSpelling:
        CheckSpelling();
        break;
    case TCommand::ToggleTypewriter:
        ToggleTypewriter();
        break;
    case TCommand::ToggleLiveSpelling:
        ToggleLiveSpelling();
        break;
    case TCommand::ShowContextMenu:
        ShowContextMenuAtCaret();
        break;
    case TCommand::ToggleFocusMode:
        ToggleFocusMode();
        break;
    case TCommand::InsertTimeStamp:
        InsertTimeStamp();
        break;
    case TCommand::ShowNotes:
        ShowNotes();
        break;
    case TCommand::ShowFindDialog:
        ShowFindDialog();
        break;
    case TCommand::ShowReplaceDialog:
        ShowReplaceDialog();
        break;
    case TCommand::FindAgain:
        FindAgain();
        break;
    case TCommand::None: // not a command key
        break;
    }
    if (d.Swallow)
        key = 0;
}

// ------------------------------------------------------------------ Typing

void TfrmMain::rchMainKeyPress(char32_t& character) {
    if (character == U'\r' && KeyDownModifiers.testFlag(Qt::ShiftModifier)) {
        character = 0;
        return;
    }
    if (AppSettings.SoundsEnabled) {
        if (character == U'\r')
            PlayEnterSound();
        else
            PlayKeySound();
    }
    // The auto-save after paragraphs saves before the new paragraph end is inserted.
    if (character == U'\r' && AppSettings.AutoAfterParagraphsActive &&
        FSession->ParagraphEnded(AppSettings.AutoAfterParagraphs))
        UpdateCaption();
    if (AppSettings.AutocorrectEnabled && TryAutocorrect(character))
        character = 0;
    if (character == U'\r')
        rchMain->SetTypingColorAndStyle(AppSettings.MainFont);
}

bool TfrmMain::TryAutocorrect(char32_t typed) {
    const int index = FeedAutocorrect(AutocorrectBuffer, typed, AppSettings.Autocorrections);
    if (index < 0)
        return false;
    const TAutocorrectionEntry& entry = AppSettings.Autocorrections[index];
    const TDrawingLock locked(*rchMain);
    if (rchMain->SelLength() == 0) {
        // The characters typed before this one; the caret may have moved since.
        const int caret = rchMain->SelStart();
        const int start = std::max(0, caret - int(entry.FromText.size() - 1));
        rchMain->SetSelStart(start);
        rchMain->SetSelLength(caret - start);
    }
    rchMain->ReplaceSelection(entry.ToText);
    return true;
}

bool TfrmMain::InsertQuickText(const QString& prefix, bool completeOnly) {
    const int index = FindQuickText(prefix, AppSettings.QuickTexts);
    if (index < 0)
        return false;
    const QString trimmed = TrimQuickTextPrefix(prefix);
    const QString rest = AppSettings.QuickTexts[index].mid(trimmed.size());
    const TDrawingLock locked(*rchMain);
    rchMain->SetSelLength(0);
    rchMain->ReplaceSelection(completeOnly ? rest : trimmed + rest);
    return true;
}

void TfrmMain::ExpandQuickText() {
    InsertQuickText(QuickTextPrefixOfWord(rchMain->WordAtCaret()), true);
}

void TfrmMain::ShowRecentFiles() {
    if (AppSettings.RecentFiles.isEmpty())
        return;
    TfrmRecentFiles dialog(AppSettings.RecentFiles, this);
    if (Questions().Exec(dialog) == QDialog::Accepted && !dialog.ChosenFile.isEmpty())
        OpenDocument(dialog.ChosenFile);
}

void TfrmMain::rchMainChange() {
    if (!TrackChanges)
        return;
    const bool nowModified = FSession->TextChanged();
    RecountRequested = true;
    History->TextChanged();
    // A keystroke: the caption and the info bar change only with the first
    // change; the counts follow when they are counted.
    if (nowModified)
        UpdateCaption();
    else
        ExpireImportant();
}
