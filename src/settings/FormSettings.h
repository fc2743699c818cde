#pragma once

// The settings dialog: six pages of preferences with a live preview of the
// editor's and the info bar's look, and the autocorrection and quick-text
// lists. It works on the caller's settings only through SettingsToControls
// and ControlsToSettings; what it needs from the rest of the program (the
// formula, the colour chooser, the sound test, modal questions) comes in as
// TSettingsDialogServices.

#include "base/FontValue.h"
#include "settings/Settings.h"

#include <QDialog>
#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

struct TSettingsDialogServices {
    // The page formula between its stored form (English names) and the
    // interface language's, and the check of a formula as typed.
    std::function<QString(const QString&)> FormulaToLocal;
    std::function<QString(const QString&)> FormulaToInternal;
    std::function<bool(const QString&)> IsValidFormula;
    // What "Default" puts into the formula edit, in its stored form.
    QString DefaultFormula;
    // The colour chooser; color (0x00BBGGRR) in and out; true when confirmed.
    std::function<bool(unsigned& color)> AskColor;
    // Runs a modal dialog of the settings dialog's own (the input box).
    std::function<int(QDialog&)> Exec;
    std::function<void(const QString&)> ShowMessage;
    // Sound output can be used; the sound controls are enabled only then.
    bool SoundAvailable = false;
    // Sets the volume (1 ... 1000) and plays the key sound once.
    std::function<void(int volume)> TestSound;
};

// A colour swatch: shows a colour and tells when a mouse button is released
// over it.
class TColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    std::function<void()> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor FColor = 0;
};

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    // The results of the modal dialog: OK and Cancel are the usual Accepted
    // and Rejected; Apply keeps the dialog for another round.
    enum TResult { mrCancel = QDialog::Rejected, mrOK = QDialog::Accepted, mrApply = 100 };

    explicit TfrmSettings(TSettingsDialogServices services, QWidget* parent = nullptr);

    // The size the dialog opens at where the screen has room.
    static constexpr int DesignWidth = 448;
    static constexpr int DesignHeight = 392;

    // Fills every control from the settings.
    void SettingsToControls(const TSettings& settings);
    // Writes every control back into the settings.
    void ControlsToSettings(TSettings& settings) const;
    // Redraws the example panel from the controls.
    void RefreshPreview();
    // The items of lbQuickTexts in the list's order.
    QStringList QuickTextItems() const;

    QTabWidget* pgSettings;
    QWidget* tsVisual;
    QWidget* tsLayout;
    QWidget* tsInfoBar;
    QWidget* tsAutocorrection;
    QWidget* tsQuickText;
    QWidget* tsMisc;
    QPushButton* btnApply;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Visual
    QGroupBox* grpEditor;
    QComboBox* fcbMain;
    QComboBox* cbMainFontSize;
    QCheckBox* chkMainBold;
    QCheckBox* chkMainItalic;
    QLabel* lblMainBg;
    TColorSwatch* shpMainBg;
    QLabel* lblMainFg;
    TColorSwatch* shpMainFg;
    QGroupBox* grpInfo;
    QComboBox* fcbStatistics;
    QComboBox* cbStatisticsFontSize;
    QCheckBox* chkInfoBold;
    QCheckBox* chkInfoItalic;
    QLabel* lblStatisticsBg;
    TColorSwatch* shpStatisticsBg;
    QLabel* lblStatisticsFg;
    TColorSwatch* shpStatisticsFg;
    QLabel* lblAlarmFg;
    TColorSwatch* shpAlarmFg;
    QFrame* pnlExamples;
    QWidget* shpMainExample;
    QLabel* lblMainExample;
    QWidget* pnlInfoBar;
    QWidget* shpInfoBarExample;
    QLabel* lblInfoBarExample;
    QWidget* shpAlarmExample;
    QLabel* lblAlarmExample;

    // Layout
    QGroupBox* grpWidth;
    QRadioButton* rbWidthExact;
    QRadioButton* rbWidthMargins;
    QRadioButton* rbWidthScreen;
    QLineEdit* edWidthExact;
    QLineEdit* edWidthMargins;
    QLabel* lblUnits;
    QComboBox* cbUnits;
    QGroupBox* grpParagraph;
    QLabel* lblIndent;
    QSpinBox* udIndent;
    QLabel* lblAfter;
    QSpinBox* udAfter;
    QLabel* lblLineSpacing;
    QSpinBox* udLineSpacing;
    QGroupBox* grpVerticalMargins;
    QLabel* lblTopMargin;
    QSpinBox* udTopMargin;
    QLabel* lblBottomMargin;
    QSpinBox* udBottomMargin;

    // Info bar
    QGroupBox* grpInfoBar;
    QCheckBox* chkStatisticsVisible;
    QRadioButton* rbStatisticsTop;
    QRadioButton* rbStatisticsBottom;
    QGroupBox* grpPartialNames;
    QLineEdit* edPartialCountName1;
    QLineEdit* edPartialCountName2;
    QLineEdit* edPartialCountName3;
    QLineEdit* edPartialCountName4;
    QGroupBox* grpInfoContents;
    QCheckBox* chkWordsInfo;
    QCheckBox* chkPagesInfo;
    QCheckBox* chkParagraphsInfo;
    QCheckBox* chkLinesInfo;
    QCheckBox* chkCharactersInfo;
    QCheckBox* chkFilePath;
    QCheckBox* chkClock;
    QGroupBox* grpFormula;
    QLabel* lblExamplesTitle;
    QLabel* lblExamples;
    QLabel* lblVariablesTitle;
    QLabel* lblVariables;
    QLineEdit* edPageCountExpression;
    QPushButton* btnDefault;

    // Autocorrection
    QTableWidget* vleAutocorrect;
    QCheckBox* chkAutocorrect;
    QPushButton* btnAddAutocorrection;
    QPushButton* btnRemoveAutocorrection;

    // Quick text
    QListWidget* lbQuickTexts;
    QPushButton* btnQuickAdd;
    QPushButton* btnQuickEdit;
    QPushButton* btnQuickRemove;

    // Misc
    QGroupBox* grpNewFileDefaults;
    QLabel* lblEncoding;
    QComboBox* cbEncoding;
    QLabel* lblLineEnding;
    QComboBox* cbLineEnding;
    QGroupBox* grpAutoSave;
    QCheckBox* chkAutoAfterTime;
    QSpinBox* udAutoAfterTime;
    QCheckBox* chkAutoAfterParagraphs;
    QSpinBox* udAutoAfterParagraphs;
    QGroupBox* grpSounds;
    QCheckBox* chkSounds;
    QSlider* tbVolume;
    QPushButton* btnSoundCheck;
    QGroupBox* grpOther;
    QCheckBox* chkBackup;
    QCheckBox* chkOpenLastFile;
    QLabel* lblTimeStampFormat;
    QLineEdit* edTimeStampFormat;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePages();
    QWidget* CreateVisualPage();
    QWidget* CreateLayoutPage();
    QWidget* CreateInfoBarPage();
    QWidget* CreateAutocorrectionPage();
    QWidget* CreateQuickTextPage();
    QWidget* CreateMiscPage();
    void RetranslateUi();

    void btnOKClick();
    void btnApplyClick();
    // Whether the formula, the font sizes and the layout can be stored and
    // leave text to see; otherwise tells the user, shows the control at fault
    // and gives false.
    bool CheckControls();
    void ReportBad(QWidget* page, QWidget* control, const QString& message);
    void btnDefaultClick();
    void ShapeMouseUp(TColorSwatch* swatch);
    void UpdateEnabled();
    void btnSoundCheckClick();
    void btnAddAutocorrectionClick();
    void btnRemoveAutocorrectionClick();
    void vleAutocorrectItemChanged(QTableWidgetItem* item);
    void AddAutocorrectRow(const QString& from, const QString& to);
    void btnQuickAddClick();
    void btnQuickEditClick();
    void btnQuickRemoveClick();
    void lbQuickTextsClick();
    void InsertQuickTextSorted(const QString& text);
    // The font the face list, size list and boxes describe, for the preview.
    QFont PreviewFont(const QComboBox* face, const QComboBox* size, const QCheckBox* bold,
                      const QCheckBox* italic) const;
    // The font setting the controls describe (colour not included).
    TFontValue FontFromControls(const QComboBox* face, const QComboBox* size, const QCheckBox* bold,
                                const QCheckBox* italic) const;

    // The layout as SettingsToControls showed it: only what is changed from it
    // is held against the screen.
    struct TShownLayout {
        QString WidthExact;
        QString WidthMargin;
        int Units = -1;
        bool Exact = false;
        bool Margins = false;
        int TopMargin = -1;
        int BottomMargin = -1;
    };

    TSettingsDialogServices FServices;
    TShownLayout FShown;
    TFormatSettings FFormatSettings;
    bool FFirstShow = true;
};
