#pragma once

// The page "Info bar" of the settings dialog: whether and where the bar is
// shown, what it counts, the names of the partial counts, the daily goal and
// the page count formula.

#include "settings/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TSettingsPageInfoBar : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QGroupBox* grpInfoBar = nullptr;
    QCheckBox* chkStatisticsVisible = nullptr;
    QRadioButton* rbStatisticsTop = nullptr;
    QRadioButton* rbStatisticsBottom = nullptr;
    QGroupBox* grpPartialNames = nullptr;
    QLineEdit* edPartialCountName1 = nullptr;
    QLineEdit* edPartialCountName2 = nullptr;
    QLineEdit* edPartialCountName3 = nullptr;
    QLineEdit* edPartialCountName4 = nullptr;
    QGroupBox* grpInfoContents = nullptr;
    QCheckBox* chkWordsInfo = nullptr;
    QCheckBox* chkPagesInfo = nullptr;
    QCheckBox* chkParagraphsInfo = nullptr;
    QCheckBox* chkLinesInfo = nullptr;
    QCheckBox* chkCharactersInfo = nullptr;
    QCheckBox* chkFilePath = nullptr;
    QCheckBox* chkClock = nullptr;
    QCheckBox* chkGoalInfo = nullptr;
    QGroupBox* grpDailyGoal = nullptr;
    QSpinBox* udDailyGoal = nullptr;
    QComboBox* cbDailyGoalUnits = nullptr;
    QGroupBox* grpFormula = nullptr;
    QLabel* lblExamplesTitle = nullptr;
    QLabel* lblExamples = nullptr;
    QLabel* lblVariablesTitle = nullptr;
    QLabel* lblVariables = nullptr;
    QLineEdit* edPageCountExpression = nullptr;
    QPushButton* btnDefault = nullptr;

    explicit TSettingsPageInfoBar(TSettingsDialogServices services);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    // A page count formula that cannot be evaluated.
    std::optional<TSettingsRefusal> Check() const;
    void Retranslate() override;

private:
    void UpdateEnabled();
    void btnDefaultClick();
    // The formula between its stored form and the one the writer reads.
    QString FormulaToLocal(const QString& formula) const;
    QString FormulaToInternal(const QString& formula) const;
};
