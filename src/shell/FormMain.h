#pragma once

#include "document/FileDecoding.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QAction;
class QTimer;
class TSuperRichEdit;
class TPanelStats;
class TExpressionEvaluator;
class TDocumentCounts;
class TStatisticsThread;
class TFindReplace;
class TDocumentSession;
class TSlicedReadText;
class TAlarm;
class TLiveSpelling;
class TRecentlyUsed;
class TWritingHistory;
struct TRecoveryOffer;

// The program's one window: frameless and full screen, holding the editor.
// Commands are its operations; logic lives in the modules they call.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // How the window comes up: shown by its caller, or full screen as soon as
    // it exists, so that every message of its start (a refused catalogue, a
    // warning about the document, the recovery offer) shows over it, in the
    // middle of the screen.
    enum class TShow { ByCaller, FullScreenAtOnce };
    // arguments: the command line after the program's name; the first names a
    // document to open.
    explicit TfrmMain(const QStringList& arguments = {}, QWidget* parent = nullptr,
                      TShow show = TShow::ByCaller);
    ~TfrmMain() override;

    // --- Window ---------------------------------------------------------------
    // Refreshes the caption (and the info bar) after any change of the
    // document, its name, its state or the settings.
    void UpdateCaption();
    // Clears an important message once it has shown for ten seconds.
    void ExpireImportant();
    // Expires the start-up hint at the first key.
    void ClearStartHint();
    // The name shown for the document: "No name", the file name or its full path.
    QString DisplayName() const;
    // Starts the background counting (with a count at once); stops it and
    // waits for its end.
    void StartStatistics();
    void StopStatistics();
    // The document counted now when its counts are at hand, else by the
    // background counting's next step.
    void CountSoon();
    // Whether the background counting runs (while the info bar is shown).
    bool BackgroundCounting() const { return StatisticsThread != nullptr; }
    // Counts the whole document at once, on this thread.
    void CountDocument();
    // Rebuilds the info bar's statistics line.
    void UpdateInfoText();
    // A short message in the info bar in place of the file name; it expires at
    // the first refresh more than 10 seconds later.
    void ShowImportant(const QString& text);
    // Ctrl+B: shows or hides the info bar, with the background counting.
    void ToggleInfoBar();
    // Ctrl+K: the counts of the selection, or of the whole text.
    void ShowStatistics();
    // Ctrl+U: the document's target.
    void EditTarget();
    // Ctrl+1 to Ctrl+4: starts partial count n, or changes or ends it.
    void EditPartialBase(int n);
    // Ctrl+T: sets or stops the countdown alarm.
    void EditAlarm();
    // Brings the window back from the task bar and to the front.
    void BringToFront();
    // Runs once, when the window has first shown and painted (or has stayed
    // off the screen for a few seconds): work the first screen need not wait for.
    std::function<void()> OnShownAndIdle;
    void ExitApp();
    void MinimizeApp();

    // --- Editor and layout ------------------------------------------------------
    // The one place where settings reach the screen.
    void ApplySettings();
    // The part of it that goes with the document in the editor: its format,
    // the caret at its start, no undo, auto-save counted from now.
    void ApplyDocumentSettings();
    // Places the editor column on the screen.
    void LayoutEditor();
    void UndoEdit();
    void RedoEdit();
    void CutSelection();
    void CopySelection();
    void CopyAll();
    void PasteReformatted();
    void DeleteSelection();
    void SelectAllText();
    void GoToEnd();
    // F8: typewriter scrolling on (at the height last chosen) or off, kept in
    // the configuration.
    void ToggleTypewriter();

    // --- Documents --------------------------------------------------------------
    // The document's name, state and life on disk.
    const TDocumentSession& Session() const { return *FSession; }
    // Words and minutes written per day, and this session's figures.
    const TWritingHistory& WritingHistory() const { return *History; }
    // Tests and benchmarks: the text as if just opened or saved, so that
    // nothing asks to save it.
    void MarkUnmodified();
    // Reads the file named by EditingFilename; false (after a message) when it
    // cannot, with the editor and the document state untouched.
    bool LoadDocument();
    // The rest of a large file read, decoded aside, goes into the editor,
    // and what the editor cannot keep of it is said.
    void DocumentOpened(const TFileDecoding::TResult& file);
    // Writes the editor's text to the file, with the backup; false (after a
    // message) when it was not written.
    bool WriteDocument(const QString& fileName);
    void NewDocument();
    // With an empty name the Open file chooser asks.
    void OpenDocument(const QString& fileName = QString());
    // True when the document was saved; false when the chooser or a question
    // was cancelled or the file could not be written.
    bool SaveDocument();
    void SaveDocumentAs();
    void ChangeFileFormat();
    bool AskOpenFileName(QString& fileName);
    // The timed auto-save: saves a titled document with changes.
    void tmrAutoSaveTimer();

    // --- The document's file on disk (FormMainDisk.cpp) ------------------------------
    // After the document's file changed on disk: tells in the info bar, once
    // for each change, of a file another program changed, replaced, deleted
    // or renamed away (a gone file's text stays, marked modified). It asks
    // nothing: a box would take the keys the writer is typing.
    void CheckDocumentOnDisk();

    // --- Keys and typing ----------------------------------------------------------
    // key: virtual-key number, in and out (0 swallows it).
    void HandleCommandKey(int& key, Qt::KeyboardModifiers shift);
    // character: in and out (0 swallows it).
    void rchMainKeyPress(char32_t& character);
    void rchMainChange();
    // Feeds the typed character to the autocorrection; true when it replaced
    // an abbreviation (the character is then swallowed).
    bool TryAutocorrect(char32_t typed);
    bool InsertQuickText(const QString& prefix, bool completeOnly);
    void ExpandQuickText();
    // F6: the recent files; the one chosen is opened.
    void ShowRecentFiles();

    // --- Writing aids (FormMainSpelling.cpp, FormMainAids.cpp) -----------------------
    // F7: one whole run of the spell check through the document.
    void CheckSpelling();
    // Shift+F7: spelling as you type on or off (kept in the configuration).
    void ToggleLiveSpelling();
    // Shift+F10: the menu of the word at the caret.
    void ShowContextMenuAtCaret();
    // F5: the date and time in the TimeStampFormat pattern, in place of the selection.
    void InsertTimeStamp();
    // Ctrl+H: the notes list; the caret goes to the note chosen.
    void ShowNotes();
    // Ctrl+F, Ctrl+R: the Find and Replace dialogs, with the selected text.
    void ShowFindDialog();
    void ShowReplaceDialog();
    // F3, Ctrl+G: the last search again.
    void FindAgain();
    // A search found nothing: "Cannot find string".
    void rchMainTextNotFound(const QString& text);

    // --- Settings and help (FormMainSettings.cpp) -------------------------------------
    // Ctrl+P: the settings dialog; OK and Apply save and apply at once.
    void ShowSettingsDialog();
    // The settings in force.
    const TSettings& Settings() const { return AppSettings; }
    // What the settings dialog's OK and Apply do: takes the settings, saves
    // them and applies them to the window, the caret staying where it was.
    void ChangeSettings(const TSettings& settings);
    // F1: the card of command keys; the next key or click closes it.
    void ShowHelpCard();
    // F9: focus mode on or off (kept in the configuration).
    void ToggleFocusMode();

    // --- Recovery copies (FormMainRecovery.cpp) ----------------------------------------
    // The recovery timer's tick: once the document has had unsaved changes for
    // a while and the writer pauses, a copy of its text is taken.
    void tmrRecoveryTimer();
    // At start: offers back the copies newer than their documents.
    void OfferRecoveryCopies();
    // Writes a copy of the text at once (a save failed).
    void WriteRecoveryCopyNow(const QString& readText);

    // --- Language -----------------------------------------------------------------
    // Sets the window's own texts (the editor's context menu) in the current language.
    void TranslateMainWindow();
    // Binds the catalogue of the language, stores the name and rebuilds the
    // number and time formats; the window shows the language at once.
    void ApplyLanguage(const QString& language);
    // Ctrl+L: the languages found; the one chosen is applied.
    void ChooseLanguage();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TSuperRichEdit* rchMain = nullptr;
    TPanelStats* pnlStats = nullptr;
    TExpressionEvaluator* PageEvaluator = nullptr;
    // The document's counts, kept per paragraph in step with its changes.
    TDocumentCounts* DocumentCounts = nullptr;
    // Runs while the info bar is shown.
    std::unique_ptr<TStatisticsThread> StatisticsThread;
    QMenu* mnuEditor = nullptr;
    QAction* mnuOptionUndo = nullptr;
    QAction* mnuOptionRedo = nullptr;
    QAction* mnuOptionCut = nullptr;
    QAction* mnuOptionCopy = nullptr;
    QAction* mnuOptionCopyAll = nullptr;
    QAction* mnuOptionPaste = nullptr;
    QAction* mnuOptionDelete = nullptr;
    QAction* mnuOptionSelectAll = nullptr;
    // The countdown alarm (Ctrl+T).
    TAlarm* Alarm = nullptr;
    // The editor's Find and Replace dialogs, made on first use.
    TFindReplace* FindReplace = nullptr;
    TFindReplace& FindReplaceTool();

    TSettings AppSettings;
    QDateTime LastImportantTime;
    bool StartHintShown = false;
    // The sound device is opened once the window is first on screen and idle,
    // so that neither the first paint nor the first key waits for it.
    bool SoundsPrepareAsked = false;
    int SoundsPrepareTries = 0;
    // From the making of a window that shows at once until it has shown and
    // painted (or is closed): what its start would make the first paint wait
    // for waits for the paint instead (FinishStart): reading the rest of a
    // large file, the settings' writes, which wait for the disk (noted in
    // SettingsSavePending meanwhile), and the live spelling's search for its
    // dictionary.
    bool Starting = false;
    bool SettingsSavePending = false;
    bool SettingsWriteInBackground = false;
    void FinishStart();
    // Writes the settings held meanwhile, if any.
    void WriteHeldSettings();
    QString AutocorrectBuffer;
    // The modifiers of the key whose characters the typing stage sees.
    Qt::KeyboardModifiers KeyDownModifiers;
    bool TrackChanges = true;
    QStringList IgnoredWords;
    // Spelling as you type (FormMainSpelling.cpp): the kept dictionary, what
    // it was opened with, and the problem already told in the info bar.
    TLiveSpelling* LiveSpelling = nullptr;
    QString LiveSpellingSetup;
    QString LiveSpellingProblem;
    void CreateLiveSpelling();
    void ApplyLiveSpelling();
    void ReportLiveSpellingProblem(const QString& problem);
    // The spelling menu of the underlined word at the editor's position;
    // false when no underlined word is there.
    bool ShowSpellingMenu(const QPoint& position);
    void ReplaceMisspelling(int start, const QString& word, const QString& replacement);
    void AcceptWord(const QString& word, bool addToDictionary);
    QString PageFormula;
    bool FormulaRejected = false;

    // The end of the countdown: how many words were written in its time.
    void AlarmExpired();
    void FormCreate(const QStringList& arguments, TShow show);
    void FormShow();
    // Once the window has shown and painted: what can wait until then.
    void ShownAndIdle();
    bool FormCloseQuery();
    void FormDestroy();
    void CreateEditor();
    void ApplyInfoBarSettings();
    // Focus mode's settings reach the editor (FormMainSettings.cpp).
    void ApplyFocusMode();
    void CreateEditorMenu();
    void mnuEditorPopup();
    void rchMainKeyDown(int& key, Qt::KeyboardModifiers shift);
    // Asks a save question; true when the command may go on.
    bool AskSaveChanges(const QString& question);
    // Writes the settings; a failure is reported, the settings in memory stay.
    void SaveSettings();
    void ReportSettingsError(const QString& message);
    QString LastSettingsError;

    // The document session, with what it needs of this window.
    void CreateSession();
    // Another document came into the editor (new, opened, recovered): its
    // targets, a count, the settings written and shown.
    void EnterDocument();
    QString RecoveryQuestion(const TRecoveryOffer& offer) const;
    void OpenRecoveryCopy(const TRecoveryOffer& offer);
    TDocumentSession* FSession = nullptr;
    // Back where the writer left off (FormMainPlaces.cpp): the place in the
    // document being left is remembered; a document read gets its place back
    // when its file is as it was then. A document opened or saved goes first
    // in the recent files and into the desktop's recently used list.
    void TakePlace();
    void RestorePlace();
    void ShowTopLine(int position);
    // How far a document being read must be in at once to show its place.
    int PlaceToShow() const;
    void NoteDocumentUsed();
    std::unique_ptr<TRecentlyUsed> RecentlyUsed;
    // The top line of a place restored before the window showed: the view
    // has no size before, and scrolls the caret into view at its first show.
    int PendingTopLine = -1;
    // The writing history (FormMainHistory.cpp).
    TWritingHistory* History = nullptr;
    void CreateWritingHistory();
    void CloseWritingHistory();
    // The document's name in the history: its full path, empty when untitled.
    QString HistoryDocumentName() const;
    // Reads the text for the recovery copies in slices.
    TSlicedReadText* RecoveryReader = nullptr;
};
