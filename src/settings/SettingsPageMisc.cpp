/*
 * Builds the "Misc" settings page from four groups of controls: new file defaults, auto save,
 * sounds and other options. Each editable control is tied to one TSettings member through the base
 * class's Bind, so Load and Store only need to run LoadBound and StoreBound. The combo boxes get
 * empty items here, and all captions, item texts and tooltips are filled in by Retranslate.
 * UpdateEnabled links the sound controls to the dialog's SoundAvailable service and each auto-save
 * spin box to its check box. The test button hands the slider's current value to the TestSound
 * service.
 */
#include "settings/SettingsPageMisc.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

TSettingsPageMisc::TSettingsPageMisc(TSettingsDialogServices services)
    : TSettingsPage(std::move(services)) {
    grpNewFileDefaults = new QGroupBox(this);
    lblEncoding = new QLabel(grpNewFileDefaults);
    cbEncoding = new QComboBox(grpNewFileDefaults);
    // Retranslate sets item texts by the index values teUTF8 and teANSI, so there must be one
    // placeholder item for each of them.
    cbEncoding->addItems({QString(), QString()});
    lblLineEnding = new QLabel(grpNewFileDefaults);
    cbLineEnding = new QComboBox(grpNewFileDefaults);
    // One placeholder item for each of tleUnix, tleDOS and tleMac, whose texts Retranslate sets by
    // index.
    cbLineEnding->addItems({QString(), QString(), QString()});
    auto* defaults = new QFormLayout(grpNewFileDefaults);
    defaults->addRow(lblEncoding, cbEncoding);
    defaults->addRow(lblLineEnding, cbLineEnding);

    grpAutoSave = new QGroupBox(this);
    chkAutoAfterTime = new QCheckBox(grpAutoSave);
    udAutoAfterTime = NewNumber(grpAutoSave, 1);
    chkAutoAfterParagraphs = new QCheckBox(grpAutoSave);
    udAutoAfterParagraphs = NewNumber(grpAutoSave, 1);
    auto* autoSave = new QFormLayout(grpAutoSave);
    autoSave->addRow(chkAutoAfterTime, udAutoAfterTime);
    autoSave->addRow(chkAutoAfterParagraphs, udAutoAfterParagraphs);
    // Toggling a check box enables or disables its spin box at once, without waiting for the next
    // Load.
    connect(chkAutoAfterTime, &QCheckBox::toggled, this, &TSettingsPageMisc::UpdateEnabled);
    connect(chkAutoAfterParagraphs, &QCheckBox::toggled, this, &TSettingsPageMisc::UpdateEnabled);

    grpSounds = new QGroupBox(this);
    chkSounds = new QCheckBox(grpSounds);
    tbVolume = new QSlider(Qt::Horizontal, grpSounds);
    // The slider's raw value (1 to 1000) is both what Bind stores as SoundsVolume and what the
    // test button plays at. A page step of 100 crosses the whole range in about ten steps.
    tbVolume->setRange(1, 1000);
    tbVolume->setPageStep(100);
    btnSoundCheck = new QPushButton(grpSounds);
    // The button shows only an icon, and its tooltip from Retranslate is its only text.
    btnSoundCheck->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    auto* sounds = new QHBoxLayout(grpSounds);
    sounds->addWidget(chkSounds);
    sounds->addWidget(tbVolume, 1);
    sounds->addWidget(btnSoundCheck);
    connect(chkSounds, &QCheckBox::toggled, this, &TSettingsPageMisc::UpdateEnabled);
    connect(btnSoundCheck, &QPushButton::clicked, this, &TSettingsPageMisc::btnSoundCheckClick);

    grpOther = new QGroupBox(this);
    chkBackup = new QCheckBox(grpOther);
    chkOpenLastFile = new QCheckBox(grpOther);
    chkSpellAsYouType = new QCheckBox(grpOther);
    // These two check boxes get their object names here, because the NameControls list below
    // leaves them out.
    chkSpellAsYouType->setObjectName(QStringLiteral("chkSpellAsYouType"));
    chkIgnoreCapitals = new QCheckBox(grpOther);
    chkIgnoreCapitals->setObjectName(QStringLiteral("chkIgnoreCapitals"));
    lblTimeStampFormat = new QLabel(grpOther);
    edTimeStampFormat = new QLineEdit(grpOther);
    auto* other = new QGridLayout(grpOther);
    // The check boxes span both columns, and the date format label and edit share row 4.
    other->addWidget(chkBackup, 0, 0, 1, 2);
    other->addWidget(chkOpenLastFile, 1, 0, 1, 2);
    other->addWidget(chkSpellAsYouType, 2, 0, 1, 2);
    other->addWidget(chkIgnoreCapitals, 3, 0, 1, 2);
    other->addWidget(lblTimeStampFormat, 4, 0);
    other->addWidget(edTimeStampFormat, 4, 1);

    auto* top = new QHBoxLayout;
    // Equal stretch makes the two top groups split the width evenly.
    top->addWidget(grpNewFileDefaults, 1);
    top->addWidget(grpAutoSave, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grpSounds);
    layout->addWidget(grpOther);
    // The stretch keeps the groups at the top when the page is taller than they need.
    layout->addStretch(1);

    // Only editable controls are bound. Labels, groups and the test button hold no setting.
    Bind(cbEncoding, &TSettings::Encoding);
    Bind(cbLineEnding, &TSettings::LineEndings);
    Bind(chkAutoAfterTime, &TSettings::AutoAfterTimeActive);
    Bind(udAutoAfterTime, &TSettings::AutoAfterTime);
    Bind(chkAutoAfterParagraphs, &TSettings::AutoAfterParagraphsActive);
    Bind(udAutoAfterParagraphs, &TSettings::AutoAfterParagraphs);
    Bind(chkSounds, &TSettings::SoundsEnabled);
    Bind(tbVolume, &TSettings::SoundsVolume);
    Bind(chkBackup, &TSettings::CreateBackup);
    Bind(chkOpenLastFile, &TSettings::OpenLastFile);
    Bind(chkSpellAsYouType, &TSettings::SpellAsYouType);
    Bind(chkIgnoreCapitals, &TSettings::IgnoreWordsInCapitals);
    Bind(edTimeStampFormat, &TSettings::TimeStampFormat);
    NameControls({{grpNewFileDefaults, "grpNewFileDefaults"},
                  {lblEncoding, "lblEncoding"},
                  {cbEncoding, "cbEncoding"},
                  {lblLineEnding, "lblLineEnding"},
                  {cbLineEnding, "cbLineEnding"},
                  {grpAutoSave, "grpAutoSave"},
                  {chkAutoAfterTime, "chkAutoAfterTime"},
                  {udAutoAfterTime, "udAutoAfterTime"},
                  {chkAutoAfterParagraphs, "chkAutoAfterParagraphs"},
                  {udAutoAfterParagraphs, "udAutoAfterParagraphs"},
                  {grpSounds, "grpSounds"},
                  {chkSounds, "chkSounds"},
                  {tbVolume, "tbVolume"},
                  {btnSoundCheck, "btnSoundCheck"},
                  {grpOther, "grpOther"},
                  {chkBackup, "chkBackup"},
                  {chkOpenLastFile, "chkOpenLastFile"},
                  {lblTimeStampFormat, "lblTimeStampFormat"},
                  {edTimeStampFormat, "edTimeStampFormat"}});
}

// UpdateEnabled must run after LoadBound. A check box set to the state it already has emits no
// toggled signal, and SoundAvailable has no signal at all, so the enabled states could otherwise
// be stale.
void TSettingsPageMisc::Load(const TSettings& s) {
    LoadBound(s);
    UpdateEnabled();
}

// Disabled controls are stored as well, so an auto-save count is kept even while its check box is
// off.
void TSettingsPageMisc::Store(TSettings& s) const {
    StoreBound(s);
}

void TSettingsPageMisc::Retranslate() {
    grpNewFileDefaults->setTitle(tr("  New file defaults  "));
    lblEncoding->setText(tr("Character encoding"));
    cbEncoding->setItemText(teUTF8, tr("UTF-8"));
    cbEncoding->setItemText(teANSI, tr("ANSI"));
    lblLineEnding->setText(tr("Line endings format"));
    cbLineEnding->setItemText(tleUnix, tr("Unix"));
    cbLineEnding->setItemText(tleDOS, tr("DOS"));
    cbLineEnding->setItemText(tleMac, tr("Mac"));
    grpAutoSave->setTitle(tr("  Auto save  "));
    chkAutoAfterTime->setText(tr("After minutes"));
    chkAutoAfterParagraphs->setText(tr("After paragraphs"));
    grpSounds->setTitle(tr("  Sounds  "));
    chkSounds->setText(tr("Active"));
    btnSoundCheck->setToolTip(tr("Test sound volume"));
    grpOther->setTitle(tr("  Other  "));
    chkBackup->setText(tr("Create backup file when saving"));
    chkOpenLastFile->setText(tr("Reload working file on startup"));
    chkSpellAsYouType->setText(tr("Spelling as you type"));
    chkIgnoreCapitals->setText(tr("Ignore words in CAPITALS"));
    lblTimeStampFormat->setText(tr("Date format"));
    // The placeholders understood in the date format are joined one per line into a single
    // tooltip.
    edTimeStampFormat->setToolTip(QStringList{
        tr("{y} - Year"), tr("{m} - Month"), tr("{d} - Day"), tr("{M} - Month (zero-padded)"),
        tr("{D} - Day (zero-padded)"), tr("{t} - Time"), tr("{a} - Time (am/pm)"),
        tr("{s} - Seconds"), tr("{n} - New line")}
                                      .join(u'\n'));
}

// For example, with no sound available all three sound controls are disabled, whatever chkSounds
// holds. With sound available and chkSounds unchecked, only the check box stays enabled.
void TSettingsPageMisc::UpdateEnabled() {
    chkSounds->setEnabled(FServices.SoundAvailable);
    tbVolume->setEnabled(FServices.SoundAvailable && chkSounds->isChecked());
    btnSoundCheck->setEnabled(FServices.SoundAvailable && chkSounds->isChecked());

    udAutoAfterTime->setEnabled(chkAutoAfterTime->isChecked());
    udAutoAfterParagraphs->setEnabled(chkAutoAfterParagraphs->isChecked());
}

void TSettingsPageMisc::btnSoundCheckClick() {
    // An empty TestSound service makes the button do nothing. The volume passed is the slider's
    // value as it stands, not the stored setting.
    if (FServices.TestSound)
        FServices.TestSound(tbVolume->value());
}
