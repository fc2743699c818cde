// The spell check command of the main window: the run's logic is in
// aids/SpellCheck; here it meets the editor, the dialogs and the settings.
#include "shell/FormMain.h"

#include "aids/FormSpellSuggestions.h"
#include "aids/SpellCheck.h"
#include "aids/SpellDictionaries.h"
#include "base/AppInfo.h"
#include "settings/ApplyLanguage.h"
#include "settings/SuperIniFile.h"
#include "desktop/FileUtilsGui.h"
#include "desktop/Questions.h"
#include "editor/SuperRichEdit.h"
#include "statistics/InfoText.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTextCursor>
#include <functional>

namespace {

// The busy pointer for the whole run, the dialogs included.
class TBusyPointer {
public:
    TBusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
};

class TEditorSpellHost : public TSpellCheckHost {
public:
    TEditorSpellHost(TfrmMain& main, TSuperRichEdit& editor,
                     std::function<void(const QString&)> dictionaryChanged)
        : Main(main), Editor(editor), OnDictionaryChanged(std::move(dictionaryChanged)) {}

    QString ReadText() override { return Editor.ReadText(); }

    void Select(int start, int length) override {
        Editor.SetSelStart(start);
        Editor.SetSelLength(length);
    }

    void ReplaceSelection(const QString& text) override { Editor.ReplaceSelection(text); }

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

    TBusyPointer busy;
    TEditorSpellHost host(*this, *rchMain, [this](const QString& name) {
        AppSettings.SpellDictionary = name;
        SaveSettings();
    });
    const TSpellCheckOutcome outcome = RunSpellCheck(host, setup, IgnoredWords);
    if (!outcome.Started)
        return;

    // The caret goes after the last word shown (or the writer's own selection).
    const int end = rchMain->SelStart() + rchMain->SelLength();
    rchMain->SetSelStart(end);
    rchMain->SetSelLength(0);
    UpdateCaption();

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
