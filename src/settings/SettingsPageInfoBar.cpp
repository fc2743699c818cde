/*
 * Builds the info bar page: the visibility and position of the bar, which counts it shows, four
 * names for partial counts, a daily goal with its unit, and a page count formula. Most controls
 * are tied to TSettings fields with Bind, so LoadBound and StoreBound move them. The position
 * radios and the formula are moved by hand in Load and Store. The formula is shown in a local form
 * and stored in an internal form, with both conversions coming from services that may be absent.
 * Check validates the formula, and UpdateEnabled ties the position and contents controls to the
 * visibility box.
 */
#include "settings/SettingsPageInfoBar.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSettingsPageInfoBar::TSettingsPageInfoBar(TSettingsDialogServices services)
    : TSettingsPage(std::move(services)) {
    grpInfoBar = new QGroupBox(this);
    chkStatisticsVisible = new QCheckBox(grpInfoBar);
    rbStatisticsTop = new QRadioButton(grpInfoBar);
    rbStatisticsBottom = new QRadioButton(grpInfoBar);
    auto* bar = new QVBoxLayout(grpInfoBar);
    bar->addWidget(chkStatisticsVisible);
    bar->addWidget(rbStatisticsTop);
    bar->addWidget(rbStatisticsBottom);
    // Enabling follows the box on every toggle; Load also calls UpdateEnabled so the controls
    // match the loaded state.
    connect(chkStatisticsVisible, &QCheckBox::toggled, this, &TSettingsPageInfoBar::UpdateEnabled);

    grpPartialNames = new QGroupBox(this);
    auto* names = new QFormLayout(grpPartialNames);
    // Pointers to the four member fields let one loop create, label and bind the edits. Edit i
    // writes BaseCountName[i] for i from 0 to 3, shown as rows "1" to "4".
    QLineEdit** edits[] = {&edPartialCountName1, &edPartialCountName2, &edPartialCountName3,
                           &edPartialCountName4};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = *edits[i] = new QLineEdit(grpPartialNames);
        names->addRow(QString::number(i + 1), edit);
        // The lambdas capture the edit and the index by value, so each binding keeps its own pair
        // after the loop ends.
        Bind([edit, i](const TSettings& s) { edit->setText(s.BaseCountName[i]); },
             [edit, i](TSettings& s) { s.BaseCountName[i] = edit->text(); });
    }

    grpInfoContents = new QGroupBox(this);
    chkWordsInfo = new QCheckBox(grpInfoContents);
    chkPagesInfo = new QCheckBox(grpInfoContents);
    chkParagraphsInfo = new QCheckBox(grpInfoContents);
    chkLinesInfo = new QCheckBox(grpInfoContents);
    chkCharactersInfo = new QCheckBox(grpInfoContents);
    chkFilePath = new QCheckBox(grpInfoContents);
    chkClock = new QCheckBox(grpInfoContents);
    chkGoalInfo = new QCheckBox(grpInfoContents);
    auto* contents = new QGridLayout(grpInfoContents);
    contents->addWidget(chkWordsInfo, 0, 0);
    contents->addWidget(chkPagesInfo, 1, 0);
    contents->addWidget(chkParagraphsInfo, 2, 0);
    contents->addWidget(chkLinesInfo, 3, 0);
    contents->addWidget(chkCharactersInfo, 4, 0);
    contents->addWidget(chkFilePath, 0, 1);
    contents->addWidget(chkClock, 1, 1);
    contents->addWidget(chkGoalInfo, 2, 1);

    // Words written, or minutes spent writing, each day; 0 switches it off.
    grpDailyGoal = new QGroupBox(this);
    udDailyGoal = NewNumber(grpDailyGoal, 0);
    // The spin box cannot go above TSettings::MaxDailyGoal.
    udDailyGoal->setMaximum(TSettings::MaxDailyGoal);
    cbDailyGoalUnits = new QComboBox(grpDailyGoal);
    // Empty items are placed now and named in Retranslate. Their order must match guWords and
    // guMinutes, which Retranslate uses as indices.
    cbDailyGoalUnits->addItems({QString(), QString()}); // guWords, guMinutes
    cbDailyGoalUnits->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* goal = new QVBoxLayout(grpDailyGoal);
    goal->addWidget(udDailyGoal);
    goal->addWidget(cbDailyGoalUnits);
    goal->addStretch(1);

    grpFormula = new QGroupBox(this);
    lblExamplesTitle = new QLabel(grpFormula);
    lblExamples = new QLabel(grpFormula);
    lblVariablesTitle = new QLabel(grpFormula);
    lblVariables = new QLabel(grpFormula);
    lblVariables->setWordWrap(true);
    edPageCountExpression = new QLineEdit(grpFormula);
    btnDefault = new QPushButton(grpFormula);
    auto* formula = new QGridLayout(grpFormula);
    formula->addWidget(lblExamplesTitle, 0, 0);
    formula->addWidget(lblExamples, 0, 1, 1, 2);
    formula->addWidget(lblVariablesTitle, 1, 0);
    formula->addWidget(lblVariables, 1, 1, 1, 2);
    formula->addWidget(edPageCountExpression, 2, 0, 1, 2);
    formula->addWidget(btnDefault, 2, 2);
    // Column 1 takes the extra width, so the labels and the edit grow while the Default button
    // keeps its size.
    formula->setColumnStretch(1, 1);
    connect(btnDefault, &QPushButton::clicked, this, &TSettingsPageInfoBar::btnDefaultClick);

    auto* top = new QHBoxLayout;
    top->addWidget(grpInfoBar);
    top->addWidget(grpPartialNames, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Side by side, so that the page grows no taller.
    auto* middle = new QHBoxLayout;
    // With stretch 1, the contents group takes the spare width beside the daily goal.
    middle->addWidget(grpInfoContents, 1);
    middle->addWidget(grpDailyGoal);
    layout->addLayout(middle);
    layout->addWidget(grpFormula);
    // The final stretch keeps the groups at the top when the page is taller than they need.
    layout->addStretch(1);

    Bind(chkStatisticsVisible, &TSettings::InfoVisible);
    Bind(chkWordsInfo, &TSettings::WordsInfo);
    Bind(chkPagesInfo, &TSettings::PagesInfo);
    Bind(chkParagraphsInfo, &TSettings::ParagraphsInfo);
    Bind(chkLinesInfo, &TSettings::LinesInfo);
    Bind(chkCharactersInfo, &TSettings::CharactersInfo);
    Bind(chkFilePath, &TSettings::ShowFilePath);
    Bind(chkClock, &TSettings::ShowClock);
    Bind(chkGoalInfo, &TSettings::GoalInfo);
    Bind(udDailyGoal, &TSettings::DailyGoal);
    Bind(cbDailyGoalUnits, &TSettings::DailyGoalUnits);
    NameControls({{grpInfoBar, "grpInfoBar"},
                  {chkStatisticsVisible, "chkStatisticsVisible"},
                  {rbStatisticsTop, "rbStatisticsTop"},
                  {rbStatisticsBottom, "rbStatisticsBottom"},
                  {grpPartialNames, "grpPartialNames"},
                  {edPartialCountName1, "edPartialCountName1"},
                  {edPartialCountName2, "edPartialCountName2"},
                  {edPartialCountName3, "edPartialCountName3"},
                  {edPartialCountName4, "edPartialCountName4"},
                  {grpInfoContents, "grpInfoContents"},
                  {chkWordsInfo, "chkWordsInfo"},
                  {chkPagesInfo, "chkPagesInfo"},
                  {chkParagraphsInfo, "chkParagraphsInfo"},
                  {chkLinesInfo, "chkLinesInfo"},
                  {chkCharactersInfo, "chkCharactersInfo"},
                  {chkFilePath, "chkFilePath"},
                  {chkClock, "chkClock"},
                  {chkGoalInfo, "chkGoalInfo"},
                  {grpDailyGoal, "grpDailyGoal"},
                  {udDailyGoal, "udDailyGoal"},
                  {cbDailyGoalUnits, "cbDailyGoalUnits"},
                  {grpFormula, "grpFormula"},
                  {lblExamplesTitle, "lblExamplesTitle"},
                  {lblExamples, "lblExamples"},
                  {lblVariablesTitle, "lblVariablesTitle"},
                  {lblVariables, "lblVariables"},
                  {edPageCountExpression, "edPageCountExpression"},
                  {btnDefault, "btnDefault"}});
}

void TSettingsPageInfoBar::Load(const TSettings& s) {
    // After the bound controls are filled, the next line checks Top only for alTop; any other
    // position checks Bottom.
    LoadBound(s);
    (s.InfoPosition == alTop ? rbStatisticsTop : rbStatisticsBottom)->setChecked(true);
    edPageCountExpression->setText(FormulaToLocal(s.PageCountExpression));
    // This runs after LoadBound has set the visibility box, so enabling matches the loaded value.
    UpdateEnabled();
}

void TSettingsPageInfoBar::Store(TSettings& s) const {
    StoreBound(s);
    // Only two positions are ever stored: alTop or alBottom.
    s.InfoPosition = rbStatisticsTop->isChecked() ? alTop : alBottom;
    s.PageCountExpression = FormulaToInternal(edPageCountExpression->text());
}

std::optional<TSettingsRefusal> TSettingsPageInfoBar::Check() const {
    // The text is checked as shown, before FormulaToInternal. Without an IsValidFormula service
    // every formula passes. The refusal names the edit along with the message.
    if (FServices.IsValidFormula && !FServices.IsValidFormula(edPageCountExpression->text()))
        return TSettingsRefusal{tr("Page count formula is not correct. Please, revise it."),
                                edPageCountExpression};
    return {};
}

void TSettingsPageInfoBar::Retranslate() {
    grpInfoBar->setTitle(tr("  Info bar  "));
    chkStatisticsVisible->setText(tr("Visible"));
    rbStatisticsTop->setText(tr("Top"));
    rbStatisticsBottom->setText(tr("Bottom"));
    grpPartialNames->setTitle(tr("  Partial counts names  "));
    grpInfoContents->setTitle(tr("  Info bar contents  "));
    chkWordsInfo->setText(tr("Words"));
    chkPagesInfo->setText(tr("Pages"));
    chkParagraphsInfo->setText(tr("Paragraphs"));
    chkLinesInfo->setText(tr("Lines"));
    chkCharactersInfo->setText(tr("Characters"));
    chkFilePath->setText(tr("Show full file path"));
    chkClock->setText(tr("Show clock"));
    chkGoalInfo->setText(tr("Today's goal"));
    grpDailyGoal->setTitle(tr("  Daily goal  "));
    // Qt shows this text in place of the spin box's minimum value.
    udDailyGoal->setSpecialValueText(tr("Off"));
    cbDailyGoalUnits->setItemText(guWords, tr("words"));
    cbDailyGoalUnits->setItemText(guMinutes, tr("minutes"));
    grpFormula->setTitle(tr("  Page count formula  "));
    lblExamplesTitle->setText(tr("Examples:"));
    lblExamples->setText(tr("lines / 24, words / 250"));
    lblVariablesTitle->setText(tr("Variables:"));
    lblVariables->setText(tr("words, lines, paragraphs, characters, nonspaces"));
    btnDefault->setText(tr("Default"));
}

void TSettingsPageInfoBar::UpdateEnabled() {
    const bool visible = chkStatisticsVisible->isChecked();
    // The partial names, daily goal and formula stay enabled while the bar is hidden; only the
    // position and contents follow the box.
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbStatisticsTop, rbStatisticsBottom, chkWordsInfo, chkPagesInfo, chkParagraphsInfo,
             chkLinesInfo, chkCharactersInfo, chkFilePath, chkClock, chkGoalInfo})
        w->setEnabled(visible);
}

void TSettingsPageInfoBar::btnDefaultClick() {
    // The default is converted to the shown form, so the edit holds the same form as a loaded
    // formula before Store converts it back.
    edPageCountExpression->setText(FormulaToLocal(FServices.DefaultFormula));
}

QString TSettingsPageInfoBar::FormulaToLocal(const QString& formula) const {
    // Without the service the text passes unchanged, both here and in FormulaToInternal.
    return FServices.FormulaToLocal ? FServices.FormulaToLocal(formula) : formula;
}

QString TSettingsPageInfoBar::FormulaToInternal(const QString& formula) const {
    return FServices.FormulaToInternal ? FServices.FormulaToInternal(formula) : formula;
}
