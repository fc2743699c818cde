#pragma once

// The page "Misc" of the settings dialog: new file defaults, auto save,
// sounds, backups, reopening and the date format.

#include "settings/SettingsPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TSettingsPageMisc : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QGroupBox* grpNewFileDefaults = nullptr;
    QLabel* lblEncoding = nullptr;
    QComboBox* cbEncoding = nullptr;
    QLabel* lblLineEnding = nullptr;
    QComboBox* cbLineEnding = nullptr;
    QGroupBox* grpAutoSave = nullptr;
    QCheckBox* chkAutoAfterTime = nullptr;
    QSpinBox* udAutoAfterTime = nullptr;
    QCheckBox* chkAutoAfterParagraphs = nullptr;
    QSpinBox* udAutoAfterParagraphs = nullptr;
    QGroupBox* grpSounds = nullptr;
    QCheckBox* chkSounds = nullptr;
    QSlider* tbVolume = nullptr;
    QPushButton* btnSoundCheck = nullptr;
    QGroupBox* grpOther = nullptr;
    QCheckBox* chkBackup = nullptr;
    QCheckBox* chkOpenLastFile = nullptr;
    QCheckBox* chkSpellAsYouType = nullptr;
    QCheckBox* chkIgnoreCapitals = nullptr;
    QLabel* lblTimeStampFormat = nullptr;
    QLineEdit* edTimeStampFormat = nullptr;

    explicit TSettingsPageMisc(TSettingsDialogServices services);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    void Retranslate() override;

private:
    void UpdateEnabled();
    void btnSoundCheckClick();
};
