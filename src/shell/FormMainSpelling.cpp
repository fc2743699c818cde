// The spell check command of the main window: the run's logic is in
// aids/SpellCheck; here it meets the editor, the dialogs and the settings.
#include "shell/FormMain.h"

#include "aids/FormSpellSuggestions.h"
#include "aids/LiveSpelling.h"
#include "aids/SpellCheck.h"
#include "aids/SpellDictionaries.h"
#include "base/AppInfo.h"
#include "base/Errors.h"
#include "desktop/FileUtilsGui.h"
#include "desktop/FontColor.h"
#include "desktop/Questions.h"
#include "editor/SuperRichEdit.h"
#include "editor/WordMarks.h"
#include "settings/ApplyLanguage.h"
#include "settings/SuperIniFile.h"
#include "statistics/InfoText.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <functional>

namespace {

// The busy pointer for the whole run, the dialogs included.
class TBusyPointer {
public:
    // The override cursor is set here and restored when the object goes, even on an exception;
    // copying is deleted so it is restored only once.
    TBusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
};

// Adapts the main editor and window to the spell check run. One host lives for one run, so the
// remembered dialog position lasts only that long.
class TEditorSpellHost : public TSpellCheckHost {
public:
    TEditorSpellHost(TfrmMain& main, TSuperRichEdit& editor,
                     std::function<void(const QString&)> dictionaryChanged)
        : Main(main), Editor(editor), OnDictionaryChanged(std::move(dictionaryChanged)) {}

    QString ReadText() override { return Editor.ReadText(); }

    // ShowCaretAfterJump is called after the selection is set, so the word being asked about is
    // brought into view.
    void Select(int start, int length) override {
        Editor.SetSelStart(start);
        Editor.SetSelLength(length);
        Editor.ShowCaretAfterJump();
    }

    void ReplaceSelection(const QString& text) override { Editor.ReplaceSelection(text); }

    // The backward loop relies on the list being sorted by Start, lowest first, without overlaps.
    // For example, with "colour" at 40 becoming "color" and a word at 10, the one at 40 goes
    // first, so 10 still points at its word.
    void ReplaceAll(const QList<TWordReplacement>& replacements) override {
        // One undo step; from the last occurrence back, so that the positions
        // of the ones before stay where they were.
        QTextCursor cursor(Editor.document());
        cursor.beginEditBlock();
        for (qsizetype i = replacements.size() - 1; i >= 0; --i) {
            cursor.setPosition(replacements[i].Start);
            cursor.setPosition(replacements[i].Start + replacements[i].Length,
                               QTextCursor::KeepAnchor);
            cursor.insertText(replacements[i].Text);
        }
        cursor.endEditBlock();
    }

    // The dialog's exec result is passed on as the action. The edit field's text and the chosen
    // dictionary are read whatever the action, and the position is kept after every close.
    TSpellAnswer Ask(const TSpellQuestion& question) override {
        TfrmSpellSuggestions dialog(&Main);
        // The first dialog of a run is centred; the others open where the
        // writer left the one before.
        if (HasPosition)
            dialog.SetPosition(Position);
        dialog.WrongWord = question.Word;
        dialog.SetDictionaries(question.Dictionaries, question.CurrentDictionary);
        dialog.SetSuggestions(question.Suggestions);
        dialog.SetSentence(question.Sentence, question.WordInSentence, int(question.Word.size()));
        dialog.SetEditor(&Editor);
        dialog.MoreDictionariesPage = MoreDictionariesAddress(AppInfo().ProgramFolder);
        dialog.OpenPage = ShellOpen;
        TSpellAnswer answer;
        answer.Action = Questions().Exec(dialog);
        answer.NewText = dialog.edWrongWord->text();
        answer.Dictionary = dialog.ChosenDictionary();
        Position = dialog.pos();
        HasPosition = true;
        return answer;
    }

    void DictionaryChanged(const QString& name) override { OnDictionaryChanged(name); }

    // Returns the index of the chosen name in shownNames, or -1 when the dialog is cancelled. The
    // combo box is not editable, so the text is one of the names shown.
    int ChooseDictionary(const QString& problem, const QStringList& shownNames) override {
        QInputDialog dialog(&Main);
        dialog.setWindowTitle(TfrmMain::tr("Spell check"));
        dialog.setLabelText(problem + QStringLiteral("\n\n") +
                            TfrmMain::tr("Check the spelling with this dictionary:"));
        dialog.setComboBoxItems(shownNames);
        dialog.setComboBoxEditable(false);
        if (Questions().Exec(dialog) != QDialog::Accepted)
            return -1;
        return int(shownNames.indexOf(dialog.textValue()));
    }

    void ShowError(const QString& message) override { ::ShowError(message); }

private:
    TfrmMain& Main;
    TSuperRichEdit& Editor;
    std::function<void(const QString&)> OnDictionaryChanged;
    QPoint Position;
    bool HasPosition = false;
};

} // namespace

// If no dictionary is found, the error names every folder searched and nothing runs. Otherwise
// RunSpellCheck drives the run through the host, and may change IgnoredWords.
void TfrmMain::CheckSpelling() {
    const QString programFolder = AppInfo().ProgramFolder;
    const QStringList folders = DictionaryFolders(programFolder);
    TSpellCheckSetup setup;
    setup.Dictionaries = FindDictionaries(folders);
    if (setup.Dictionaries.isEmpty()) {
        ShowError(tr("No spelling dictionary is installed. Hunspell dictionaries (pairs of "
                     "\".aff\" and \".dic\" files) are looked for in:\n%1")
                      .arg(folders.join(u'\n')));
        return;
    }
    setup.Dictionary = AppSettings.SpellDictionary;
    setup.UserDictionaryPath =
        UserDictionaryPath(programFolder, QFileInfo(ConfigFilePath()).absolutePath());
    setup.Rules.IgnoreCapitals = AppSettings.IgnoreWordsInCapitals;
    // The dictionary spelling as you type keeps, instead of loading it again.
    if (LiveSpelling)
        setup.KeptSpeller = [this](const TDictionary& d) {
            return LiveSpelling->Lend(d.AffPath, d.DicPath);
        };

    // It is declared before the host and lasts to the end of the function, so it also covers the
    // closing message.
    TBusyPointer busy;
    // A dictionary chosen during the run is stored and written at once, not at the end.
    TEditorSpellHost host(*this, *rchMain, [this](const QString& name) {
        AppSettings.SpellDictionary = name;
        SaveSettings();
    });
    // This copy is taken before the run, so the words ignored during it can be told apart
    // afterwards.
    const QStringList ignoredBefore = IgnoredWords;
    const TSpellCheckOutcome outcome = RunSpellCheck(host, setup, IgnoredWords);
    // Another dictionary, words ignored or added: the underlines follow.
    ApplyLiveSpelling();
    // Words newly ignored in this run and every word of the user dictionary are accepted. If
    // reading the user dictionary fails, only the ignored words are accepted.
    if (LiveSpelling && rchMain->WordMarks().Enabled()) {
        QStringList accepted;
        for (const QString& word : std::as_const(IgnoredWords))
            if (!ignoredBefore.contains(word))
                accepted << word;
        try {
            accepted += ReadUserDictionary(setup.UserDictionaryPath);
        } catch (const EDralError&) {
            // Told by the run already; its words stay underlined.
        }
        for (const QString& word : std::as_const(accepted)) {
            LiveSpelling->Accept(word);
            rchMain->WordMarks().DropWord(word);
        }
    }
    // A run that never started leaves the caret, caption and messages as they were.
    if (!outcome.Started)
        return;

    // The caret goes after the last word shown (or the writer's own selection).
    const int end = rchMain->SelStart() + rchMain->SelLength();
    rchMain->SetSelStart(end);
    rchMain->SetSelLength(0);
    UpdateCaption();

    // Counts are only shown for a completed run, in plural forms and with the numbers formatted by
    // the format settings.
    if (outcome.Completed) {
        const TFormatSettings& format = AppSettings.FormatSettings;
        ShowMessage(tr("Spell checking complete") + QStringLiteral("\n\n") +
                    TranslatePlural("%1 word checked", "%1 words checked", outcome.WordsChecked)
                        .arg(FormatNumber(outcome.WordsChecked, format)) +
                    u'\n' +
                    TranslatePlural("%1 word changed", "%1 words changed", outcome.WordsChanged)
                        .arg(FormatNumber(outcome.WordsChanged, format)));
    }
}

// ------------------------------------------------------------ As you type

void TfrmMain::CreateLiveSpelling() {
    // Requests from the word marks are converted and passed to the speller. Results come back with
    // the same Key and Token, which SetMarks uses to find the marks they belong to.
    LiveSpelling = new TLiveSpelling(this);
    TWordMarks& marks = rchMain->WordMarks();
    marks.OnCheck = [this](const QList<TWordMarkRequest>& requests, bool urgent) {
        QList<TLiveSpellRequest> converted;
        converted.reserve(requests.size());
        for (const TWordMarkRequest& r : requests)
            converted.append({r.Key, r.Token, r.Text});
        LiveSpelling->Check(converted, urgent);
    };
    // The marks can ask how much background checking is still waiting.
    marks.ReadBacklog = [this] { return LiveSpelling->BackgroundBacklog(); };
    LiveSpelling->OnResults = [this](const QList<TLiveSpellResult>& results) {
        TWordMarks& shown = rchMain->WordMarks();
        QList<TWordMark> converted;
        for (const TLiveSpellResult& r : results) {
            // The list is reused for each result; a result with no misspelled ranges passes an
            // empty list for its key.
            converted.clear();
            for (const TLiveSpellRange& range : r.Misspelled)
                converted.append({range.Start, range.Length});
            shown.SetMarks(r.Key, r.Token, converted);
        }
    };
    // A problem turns the marks off before it is reported, so no further checks are asked for.
    LiveSpelling->OnProblem = [this](const QString& problem) {
        // Off until the settings change: no box, the writer may be typing.
        rchMain->WordMarks().SetEnabled(false);
        ReportLiveSpellingProblem(problem);
    };
}

// The same text as last told is dropped. The message is queued, so it shows after the current
// event handling is done.
void TfrmMain::ReportLiveSpellingProblem(const QString& problem) {
    const QString text = tr("Spelling as you type is off: %1").arg(problem);
    if (text == LiveSpellingProblem)
        return; // told once
    LiveSpellingProblem = text;
    // After whatever the window shows at its start (the start hint), which
    // would hide it.
    QMetaObject::invokeMethod(
        this, [this, text] { ShowImportant(text); }, Qt::QueuedConnection);
}

// Turning off also clears the setup string, so the next time it is on the speller is opened again.
void TfrmMain::ApplyLiveSpelling() {
    if (!LiveSpelling)
        return;
    TWordMarks& marks = rchMain->WordMarks();
    marks.SetColor(ColorOf(AppSettings.SpellUnderlineColor));
    if (!AppSettings.SpellAsYouType) {
        marks.SetEnabled(false);
        LiveSpelling->Close();
        LiveSpellingSetup.clear();
        return;
    }
    const QString programFolder = AppInfo().ProgramFolder;
    const QStringList folders = DictionaryFolders(programFolder);
    const QList<TDictionary> dictionaries = FindDictionaries(folders);
    const QString name = UsableDictionaryName(AppSettings.SpellDictionary);
    const int index = IndexOfDictionary(dictionaries, name);
    // A negative index covers both having no dictionaries at all and the chosen name not being
    // among them; the message tells which.
    if (index < 0) {
        marks.SetEnabled(false);
        LiveSpelling->Close();
        LiveSpellingSetup.clear();
        ReportLiveSpellingProblem(
            dictionaries.isEmpty()
                ? tr("no spelling dictionary is installed.")
                : tr("the spelling dictionary \"%1\" is not installed.").arg(name));
        return;
    }
    const TDictionary& d = dictionaries[index];
    const QString userDictionary =
        UserDictionaryPath(programFolder, QFileInfo(ConfigFilePath()).absolutePath());
    TSpellWordRules rules;
    rules.IgnoreCapitals = AppSettings.IgnoreWordsInCapitals;
    // The fingerprint of what the speller was opened with. For example, turning IgnoreCapitals on
    // changes its last part from empty to "1", so the speller is opened again.
    const QString setup = QStringList{d.AffPath, d.DicPath, userDictionary,
                                      rules.IgnoreCapitals ? QStringLiteral("1") : QString()}
                              .join(u'\n');
    // When nothing has changed and the speller is open, only the marks are switched back on.
    if (setup == LiveSpellingSetup && LiveSpelling->IsOpen()) {
        marks.SetEnabled(true);
        return;
    }
    LiveSpellingSetup = setup;
    LiveSpelling->Open(d.AffPath, d.DicPath, userDictionary, IgnoredWords, rules);
    // Marks already on are checked again with the new speller; marks that were off are switched
    // on.
    if (marks.Enabled())
        marks.CheckAllAgain(); // the marks shown stay until their new answers come
    else
        marks.SetEnabled(true);
}

void TfrmMain::ToggleLiveSpelling() {
    AppSettings.SpellAsYouType = !AppSettings.SpellAsYouType;
    SaveSettings();
    // If ApplyLiveSpelling reports a problem, LiveSpellingProblem is no longer empty and the
    // on/off notice is skipped; the queued problem is shown instead.
    LiveSpellingProblem.clear(); // asked for: a problem is told again
    ApplyLiveSpelling();
    if (LiveSpellingProblem.isEmpty())
        ShowImportant(AppSettings.SpellAsYouType ? tr("Spelling as you type is on")
                                                 : tr("Spelling as you type is off"));
    UpdateCaption();
}

// The position is in editor coordinates and is mapped to the viewport for cursorForPosition.
// Returning false when there is no mark lets the caller show the ordinary menu.
bool TfrmMain::ShowSpellingMenu(const QPoint& position) {
    TWordMarks& marks = rchMain->WordMarks();
    if (!marks.Enabled() || !LiveSpelling)
        return false;
    const QPoint inView = rchMain->viewport()->mapFrom(rchMain, position);
    const int at = rchMain->cursorForPosition(inView).position();
    int start = 0;
    int length = 0;
    if (!marks.MarkAt(at, start, length))
        return false;
    QTextCursor range(rchMain->document());
    range.setPosition(start);
    range.setPosition(start + length, QTextCursor::KeepAnchor);
    const QString word = range.selectedText();

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuSpelling"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // At most seven suggestions are asked for. Each action keeps start and word, so
    // ReplaceMisspelling can check the text before it replaces it.
    const QStringList suggestions = LiveSpelling->Suggest(word, 7);
    for (const QString& suggestion : suggestions)
        menu->addAction(suggestion, this, [this, start, word, suggestion] {
            ReplaceMisspelling(start, word, suggestion);
        });
    if (!suggestions.isEmpty())
        menu->addSeparator();
    menu->addAction(tr("Add to dictionary"), this, [this, word] { AcceptWord(word, true); })
        ->setObjectName(QStringLiteral("mnuSpellingAdd"));
    menu->addAction(tr("Ignore all"), this, [this, word] { AcceptWord(word, false); })
        ->setObjectName(QStringLiteral("mnuSpellingIgnore"));
    menu->popup(rchMain->mapToGlobal(position));
    return true;
}

// CaretRect is in viewport coordinates; it is mapped to editor coordinates, as ShowSpellingMenu
// expects.
void TfrmMain::ShowContextMenuAtCaret() {
    const QPoint position = rchMain->viewport()->mapTo(rchMain, rchMain->CaretRect().center());
    if (ShowSpellingMenu(position))
        return;
    mnuEditorPopup();
    mnuEditor->popup(rchMain->mapToGlobal(position));
}

void TfrmMain::ReplaceMisspelling(int start, const QString& word, const QString& replacement) {
    rchMain->FinishLoading(); // an edit: the whole text is there first
    QTextCursor range(rchMain->document());
    // Both ends are clamped to characterCount() - 1, the last position a cursor may take, in case
    // the text got shorter while the menu was open.
    range.setPosition(std::min(start, rchMain->document()->characterCount() - 1));
    range.setPosition(std::min(start + int(word.size()), rchMain->document()->characterCount() - 1),
                      QTextCursor::KeepAnchor);
    if (range.selectedText() != word)
        return; // the text changed while the menu was open
    // One undo step, in the format of the word it replaces.
    range.beginEditBlock();
    range.insertText(replacement);
    range.endEditBlock();
    UpdateCaption();
}

// Adding writes the word to the user dictionary file only if it is not there yet. On a read or
// write error the function returns before the word is accepted. Ignoring only adds the word to
// IgnoredWords.
void TfrmMain::AcceptWord(const QString& word, bool addToDictionary) {
    if (addToDictionary) {
        const QString path =
            UserDictionaryPath(AppInfo().ProgramFolder, QFileInfo(ConfigFilePath()).absolutePath());
        try {
            QStringList words = ReadUserDictionary(path);
            if (!words.contains(word)) {
                words << word;
                WriteUserDictionary(path, words);
            }
        } catch (const EDralError& e) {
            ShowError(e.Message()); // the word stays underlined: it was not kept
            return;
        }
    } else if (!IgnoredWords.contains(word)) {
        IgnoredWords << word;
    }
    LiveSpelling->Accept(word);
    rchMain->WordMarks().DropWord(word);
}
