// The main window's interface language: binding the catalogue of the chosen
// language, the language command, and the window's own texts.
#include "base/Clock.h"
#include "settings/ApplyLanguage.h"
#include "settings/ChooseLanguage.h"
#include "settings/FormLanguage.h"
#include "settings/FormatSettings.h"
#include "shell/FormMain.h"
#include "desktop/Questions.h"
#include "statistics/PanelStats.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>

void TfrmMain::TranslateMainWindow() {
    // The info bar is not translated here: it builds its texts as it shows them.
    mnuOptionUndo->setText(tr("Undo"));
    mnuOptionRedo->setText(tr("Redo"));
    mnuOptionCut->setText(tr("Cut"));
    mnuOptionCopy->setText(tr("Copy"));
    mnuOptionCopyAll->setText(tr("Copy all"));
    mnuOptionPaste->setText(tr("Paste"));
    mnuOptionDelete->setText(tr("Delete"));
    mnuOptionSelectAll->setText(tr("Select all"));
}

void TfrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateMainWindow();
    QWidget::changeEvent(event);
}

void TfrmMain::ApplyLanguage(const QString& language) {
    const QString name = LanguageFileName(language);
    const TBindResult bound = BindLanguage(name);
    // A refused catalogue is told when it is first met, not at every
    // application of the settings.
    if (bound.Changed && !bound.Message.isEmpty())
        Questions().AskTitled(QStringLiteral("Localization problem"), QMessageBox::Warning,
                              bound.Message, QMessageBox::Ok, QMessageBox::Ok);
    AppSettings.Language = name;
    SaveSettings();
    TranslateMainWindow();
    QString separatorProblem;
    AppSettings.FormatSettings = MakeFormatSettings(&separatorProblem);
    // Told with the catalogue's other faults: once, when it is first bound.
    if (bound.Changed && !separatorProblem.isEmpty())
        Questions().AskTitled(QStringLiteral("Localization problem"), QMessageBox::Warning,
                              separatorProblem, QMessageBox::Ok, QMessageBox::Ok);
    pnlStats->SetTimeFormat(AppSettings.FormatSettings);
    // An alert in the old language ends; the bar is rebuilt in the new one.
    LastImportantTime = Clock::Now().addDays(-1);
    UpdateCaption();
}

void TfrmMain::ChooseLanguage() {
    const TLanguageChoice choice = MakeLanguageChoice(AppSettings.Language);
    if (choice.Languages.isEmpty())
        return;
    TfrmLanguage dialog(this);
    dialog.cbLanguages->clear();
    dialog.cbLanguages->addItems(choice.Items);
    dialog.cbLanguages->setCurrentIndex(choice.Selected);
    if (Questions().Exec(dialog) != QDialog::Accepted)
        return;
    ApplyLanguage(ChosenLanguage(choice, dialog.cbLanguages->currentIndex()));
}
