// The main window's writing aids: timestamps, the notes list, find and replace.
#include "aids/DocumentMarks.h"
#include "aids/FindReplace.h"
#include "aids/FormNotes.h"
#include "aids/TimeStamp.h"
#include "base/Clock.h"
#include "desktop/Questions.h"
#include "editor/SuperRichEdit.h"
#include "settings/ApplyLanguage.h"
#include "shell/FormMain.h"
#include "statistics/InfoText.h"

#include <QLocale>

namespace {

// The find text a selection gives: the dialogs search within a paragraph, so
// only the selection's first line is taken.
QString FindTextOfSelection(const TSuperRichEdit& editor) {
    const QString selected = editor.SelectedText();
    const qsizetype end = selected.indexOf(u'\r');
    return end < 0 ? selected : selected.left(end);
}

} // namespace

void TfrmMain::InsertTimeStamp() {
    const QString stamp = FormatTimeStamp(AppSettings.TimeStampFormat, Clock::Now(),
                                          TimeSeparator(QLocale::system()));
    rchMain->ReplaceSelection(stamp);
}

void TfrmMain::ShowNotes() {
    // The notes as the text has them, read from the paragraphs that hold one.
    TNoteList notes;
    rchMain->FinishLoading();
    ExtractDocumentMarks(*rchMain->document(), QStringLiteral(".."), notes);

    TfrmNotes dialog(this);
    dialog.resize(AppSettings.NotesWindowWidth, AppSettings.NotesWindowHeight);
    dialog.SetFilter(AppSettings.NotesFilter);
    dialog.SetNotes(&notes);
    if (Questions().Exec(dialog) == QDialog::Accepted) {
        const int position = dialog.SelectedPosition();
        if (position >= 0) {
            rchMain->SetSelStart(position);
            rchMain->SetSelLength(0); // brings the note's line into view
            rchMain->ShowCaretAfterJump();
        }
    }
    AppSettings.NotesWindowWidth = dialog.width();
    AppSettings.NotesWindowHeight = dialog.height();
    AppSettings.NotesFilter = dialog.Filter();
    SaveSettings();
}

TFindReplace& TfrmMain::FindReplaceTool() {
    if (!FindReplace) {
        FindReplace = new TFindReplace(rchMain, this);
        FindReplace->setObjectName(QStringLiteral("FindReplace"));
        FindReplace->OnTextNotFound = [this](const QString& text) { rchMainTextNotFound(text); };
        FindReplace->OnShowFound = [this] { rchMain->ShowCaretAfterJump(); };
        // The dialogs' remembered choices, written at once when changed.
        FindReplace->SetChoices({AppSettings.FindRegularExpression, AppSettings.FindWrapAround,
                                 AppSettings.ReplaceWholeDocument});
        FindReplace->OnChoicesChanged = [this] {
            const TFindChoices choices = FindReplace->Choices();
            AppSettings.FindRegularExpression = choices.RegularExpression;
            AppSettings.FindWrapAround = choices.WrapAround;
            AppSettings.ReplaceWholeDocument = choices.WholeDocument;
            SaveSettings();
        };
        // What a search did on its own goes to the info bar, never a box.
        FindReplace->OnInform = [this](const QString& text) { ShowImportant(text); };
        FindReplace->OnReplacedAll = [this](int count) {
            ShowImportant(
                TranslatePlural("Replaced %1 occurrence", "Replaced %1 occurrences", count)
                    .arg(FormatNumber(count, AppSettings.FormatSettings)));
        };
    }
    return *FindReplace;
}

void TfrmMain::ShowFindDialog() {
    rchMain->FinishLoading(); // the dialog searches the document as it stands
    FindReplaceTool().ShowFind(FindTextOfSelection(*rchMain));
}

void TfrmMain::ShowReplaceDialog() {
    rchMain->FinishLoading();
    FindReplaceTool().ShowReplace(FindTextOfSelection(*rchMain));
}

void TfrmMain::FindAgain() {
    rchMain->FinishLoading();
    if (FindReplace)
        FindReplace->Repeat();
}

void TfrmMain::rchMainTextNotFound(const QString& text) {
    QString message = tr("Cannot find string \"%s\"");
    const qsizetype at = message.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        message.replace(at, 2, text);
    Questions().Ask(QMessageBox::NoIcon, message, QMessageBox::Ok, QMessageBox::Ok);
}
