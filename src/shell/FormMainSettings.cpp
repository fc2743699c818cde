// The settings dialog and the help card, run from the main window.
#include "shell/FormMain.h"

#include "aids/FormHelp.h"
#include "desktop/FileUtilsGui.h"
#include "desktop/FontColor.h"
#include "desktop/Questions.h"
#include "document/DocumentSession.h"
#include "editor/FocusMode.h"
#include "editor/SuperRichEdit.h"
#include "settings/FormSettings.h"
#include "sound/SoundPlayer.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace {
TSettingsDialogServices SettingsDialogServices() {
    TSettingsDialogServices services;
    services.FormulaToLocal = FormulaToLocal;
    services.FormulaToInternal = FormulaToInternal;
    services.IsValidFormula = IsValidFormula;
    services.DefaultFormula = DefaultPageFormula;
    services.AskColor = [](unsigned& color) { return AskColor(color); };
    services.Exec = [](QDialog& dialog) { return Questions().Exec(dialog); };
    services.ShowMessage = [](const QString& text) { ShowMessage(text); };
    services.SoundAvailable = SoundsAvailable();
    services.TestSound = [](int volume) {
        // The volume stays set until the settings are next applied, even
        // when the dialog is cancelled.
        SetSoundVolume(volume);
        PlayKeySound();
    };
    return services;
}
} // namespace

void TfrmMain::ShowSettingsDialog() {
    // No timed save while the settings that govern it are being changed.
    FSession->StopAutoSave();
    TfrmSettings dialog(SettingsDialogServices(), this);
    dialog.SettingsToControls(AppSettings);

    for (;;) {
        const int result = Questions().Exec(dialog);
        if (result != TfrmSettings::mrOK && result != TfrmSettings::mrApply) {
            // Whatever was applied before stays; the file is written as it is.
            SaveSettings();
            break;
        }
        TSettings changed = AppSettings;
        dialog.ControlsToSettings(changed);
        ChangeSettings(changed);
        if (result == TfrmSettings::mrOK)
            break;
    }

    FSession->StartAutoSave(AppSettings.AutoAfterTimeActive ? AppSettings.AutoAfterTime : 0);
    AutocorrectBuffer.clear();
}

void TfrmMain::ChangeSettings(const TSettings& settings) {
    const int selStart = rchMain->SelStart();
    const int selLength = rchMain->SelLength();
    setUpdatesEnabled(false);
    AppSettings = settings;
    SaveSettings();
    UpdateCaption();
    {
        const QScopedValueRollback untracked(TrackChanges, false);
        ApplySettings();
    }
    // Applying the layout puts the caret at the start; the writer's place
    // comes back.
    rchMain->SetSelStart(selStart);
    rchMain->SetSelLength(selLength);
    setUpdatesEnabled(true);
    update();
}

void TfrmMain::ShowHelpCard() {
    // Built anew each time: the names and what is installed are those of now.
    TfrmHelp card([](const QString& link) { ShellOpen(link); }, this);
    card.BuildCard(AppSettings);
    Questions().Exec(card);
}

void TfrmMain::ToggleFocusMode() {
    AppSettings.FocusMode = !AppSettings.FocusMode;
    SaveSettings();
    ApplyFocusMode();
    ShowImportant(AppSettings.FocusMode ? tr("Focus mode is on") : tr("Focus mode is off"));
    UpdateCaption();
}

void TfrmMain::ApplyFocusMode() {
    const TSettings& s = AppSettings;
    TFocusMode& focus = rchMain->FocusMode();
    focus.SetUnit(s.FocusUnit);
    focus.SetDimColor(FocusDimColor(ColorOf(s.MainFont.Color), ColorOf(s.MainBackgroundColor),
                                    s.FocusDimPercent));
    focus.SetEnabled(s.FocusMode);
}
