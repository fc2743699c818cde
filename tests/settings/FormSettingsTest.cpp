// The settings dialog, filled from real configuration files and driven the
// way the writer drives it.
#include "settings/FormSettings.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/AppInfo.h"
#include "settings/FormInputBox.h"
#include "settings/SuperIniFile.h"
#include "statistics/ExpressionEvaluator.h"
#include "statistics/PageFormula.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh program folder, a fresh configuration store and Defaults, which holds
// what a first start yields. The services handed to the dialog record messages, tested volumes and
// input-box traffic in fields, where the tests read them back.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the app info and the configuration store are rooted in the temporary program
        // folder, so no test reads or writes a configuration outside it.
        InitAppInfo(Folder.Path("dral"), "1.0.0.0");
        InitConfigStore(Folder.Path("dral"));
        Defaults.Load(); // no file yet: every default, and the file written
        // The file Defaults.Load just wrote is removed, so each test starts with no file and
        // anything a later Save writes comes from that test.
        QFile::remove(ConfigFilePath());
    }
    // The store is released before the app info, the reverse of the order SetUp set them up in.
    void TearDown() override {
        DoneConfigStore();
        DoneAppInfo();
    }

    // The real formula conversion and validation are wired in, so refusals of the page formula
    // come from the evaluator itself. Colour choices and dialogs go through the scripted
    // questions. SoundAvailable is read when Services is called, which is why a test changes it
    // before building the dialog.
    TSettingsDialogServices Services() {
        TSettingsDialogServices s;
        s.FormulaToLocal = FormulaToLocal;
        s.FormulaToInternal = FormulaToInternal;
        s.IsValidFormula = IsValidFormula;
        s.DefaultFormula = DefaultPageFormula;
        s.AskColor = [](unsigned& color) { return ::Questions().AskColor(color); };
        s.Exec = [](QDialog& dialog) { return ::Questions().Exec(dialog); };
        s.ShowMessage = [this](const QString& text) { Messages << text; };
        s.SoundAvailable = SoundAvailable;
        s.TestSound = [this](int volume) { TestedVolumes << volume; };
        return s;
    }

    // The configuration file as the settings write it.
    QByteArray Written(TSettings& settings) {
        // Saving goes through the same configuration store the program uses, so comparing these
        // bytes compares everything the settings persist, in file form.
        settings.Save();
        return ReadBytes(ConfigFilePath());
    }

    // Answers the next input box with a text (OK) or cancels it.
    void AnswerInputBox(const QString& text, bool ok = true) {
        // Each answer records the box's title and the text it was opened with before replacing
        // that text, so tests can check what the dialog offered and what it received. The box is
        // never shown; the returned int stands for Exec's result.
        Questions.Dialogs.push_back([this, text, ok](QDialog& d) {
            auto& box = dynamic_cast<TfrmInputBox&>(d);
            InputCaptions << box.windowTitle();
            InputOffered << box.edContent->text();
            box.edContent->setText(text);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    TProgramFolder Folder;
    TScriptedQuestions Questions;
    TSettings Defaults;
    QStringList Messages;
    QList<int> TestedVolumes;
    QStringList InputCaptions;
    QStringList InputOffered;
    bool SoundAvailable = true;
};

// Settings that differ from the defaults in every field the dialog shows,
// with values the dialog cannot offer in its lists.
void EverythingChanged(TSettings& s) {
    s.MainBackgroundColor = 0x203040;
    s.InfoBackgroundColor = 0xFFFFFF;
    // The face exists on no system. ControlsShowTheSettings expects the font list to show this
    // name as it is, not a substitute.
    s.MainFont = {"No Such Face Anywhere", 13, fsBold | fsItalic, 0x112233};
    s.InfoFont = {"DejaVu Sans", 100, fsItalic, 0x0000FF};
    s.ExtraForegroundColor = 0x00FF00;
    s.WidthStyle = wsMargin;
    // Fractional widths check that the edits keep two decimals: 33.5 is shown as "33.50" and must
    // be read back as 33.5.
    s.WidthExact = 612.25;
    s.WidthMargin = 33.5;
    s.LineSpacing = 150;
    s.FirstIndent = 24;
    s.SpaceAfter = 0;
    s.Units = luInches;
    // 10000 is the top of the margin spin boxes' range of 0 to 10000, so it is the largest margin
    // that can round-trip.
    s.TopMargin = 10000;
    s.BottomMargin = 7;
    // The typing line and the remembered choice are equal here, unlike the "typing line off" case
    // of the round-trip test.
    s.TypingLine = 35;
    s.TypingLineChosen = 35;
    s.Encoding = teANSI;
    s.LineEndings = tleMac;
    s.AutoAfterTimeActive = true;
    s.AutoAfterParagraphsActive = true;
    s.AutoAfterTime = 17;
    s.AutoAfterParagraphs = 3;
    s.InfoVisible = false;
    s.InfoPosition = alTop;
    s.CreateBackup = true;
    s.ShowFilePath = true;
    s.ShowClock = false;
    s.SoundsEnabled = false;
    // 321 lies inside the volume slider's range of 1 to 1000, so the slider keeps it exactly.
    s.SoundsVolume = 321;
    s.AutocorrectEnabled = false;
    s.OpenLastFile = false;
    s.IgnoreWordsInCapitals = false;
    s.SpellAsYouType = false;
    s.SpellUnderlineColor = 0x00FF8800;
    s.FocusMode = true;
    s.FocusUnit = fuSentence;
    s.FocusDimPercent = 60;
    // "=" and the list's own separators in both texts; an empty FromText.
    s.Autocorrections = {{"a=b", "c=d"}, {"x;y", "p:q"}, {"", "empty"}, {"teh", "the"}};
    s.QuickTexts = {"apple pie", "Dear Sir", "zebra"};
    s.TimeStampFormat = "{D}.{M}.{y} {t}";
    s.PageCountExpression = "words / 250";
    s.WordsInfo = false;
    s.PagesInfo = false;
    s.ParagraphsInfo = true;
    s.LinesInfo = true;
    s.CharactersInfo = false;
    // An empty second name and a non-ASCII fourth check that blanks and UTF-8 pass through the
    // four name edits unchanged.
    s.BaseCountName = {"Chapter", "", "Scene 2", "día"};
    s.DailyGoal = 45;
    s.DailyGoalUnits = guMinutes;
    s.GoalInfo = false;
}

// Each case saves settings, loads them as a start would and fills a dialog with them. The file
// written from the controls must then equal the file as loaded, so any setting the dialog drops,
// alters or does not show breaks the equality.
TEST_F(SettingsDialogTest, EverySettingRoundTripsThroughTheControls) {
    const std::pair<const char*, std::function<void(TSettings&)>> cases[] = {
        {"defaults", [](TSettings&) {}},
        {"everything changed", EverythingChanged},
        {"screen width, empty lists",
         [](TSettings& s) {
             // With the screen width chosen, the exact and margin widths are out of use in the
             // controls but must still be carried back. Both lists are empty; they must come back
             // empty, not refilled with the defaults.
             s.WidthStyle = wsScreen;
             s.Units = luCentimeters;
             s.Autocorrections.clear();
             s.QuickTexts.clear();
             s.Encoding = teUTF8;
             s.LineEndings = tleDOS;
             s.MainFont.Size = 0; // a size of no list, kept as it is
         }},
        {"a quick text that is empty",
         [](TSettings& s) {
             // An empty quick text that was loaded is kept, even though the Add button refuses
             // texts made only of blanks.
             s.QuickTexts = {"", "a"};
         }},
        {"typing line in the middle",
         [](TSettings& s) {
             s.TypingLine = 50;
             s.TypingLineChosen = 50;
         }},
        {"typing line off, a height chosen before",
         [](TSettings& s) {
             // The typing line is off but 70 was chosen before. The disabled spin box must still
             // carry 70 back, or the earlier choice would be lost on the next save.
             s.TypingLine = 0;
             s.TypingLineChosen = 70;
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        TSettings source = Defaults;
        change(source);
        // Saving and then loading again makes the reference the file a start reads and writes
        // back, not the values set in memory.
        source.Save();

        // The file as read and written back by a start.
        TSettings loaded = Defaults;
        loaded.Load();
        const QByteArray file = ReadBytes(ConfigFilePath());
        TfrmSettings dialog(Services());
        // Only the loaded settings reach the controls, so the comparison covers exactly what a
        // real start would show.
        dialog.SettingsToControls(loaded);

        // Written into settings that hold none of it, the controls give the file back.
        TSettings target = Defaults;
        // Target starts from the defaults. In the "everything changed" case, a field the controls
        // fail to write keeps its default and makes the file differ.
        dialog.ControlsToSettings(target);
        EXPECT_EQ(Written(target), file);

        // And back: a second dialog filled from them shows the same.
        TfrmSettings again(Services());
        // A second pass catches controls that show a value differently from how they store it; a
        // single pass could hide that if both halves erred alike.
        again.SettingsToControls(target);
        TSettings twice = Defaults;
        again.ControlsToSettings(twice);
        EXPECT_EQ(Written(twice), file);
    }
}

// Each name must match exactly one widget, so a renamed or duplicated object name fails here. The
// tests below reach every control through these names.
TEST_F(SettingsDialogTest, EveryControlAnswersToItsName) {
    TfrmSettings d(Services());
    for (const char* name : {"pgSettings",
                             "tsVisual",
                             "tsLayout",
                             "tsInfoBar",
                             "tsAutocorrection",
                             "tsQuickText",
                             "tsMisc",
                             "btnApply",
                             "btnOK",
                             "btnCancel",
                             "pnlExamples",
                             "shpMainExample",
                             "lblMainExample",
                             "pnlInfoBar",
                             "shpInfoBarExample",
                             "lblInfoBarExample",
                             "shpAlarmExample",
                             "lblAlarmExample",
                             "grpEditor",
                             "fcbMain",
                             "cbMainFontSize",
                             "chkMainBold",
                             "chkMainItalic",
                             "lblMainBg",
                             "shpMainBg",
                             "lblMainFg",
                             "shpMainFg",
                             "lblSpellUnderline",
                             "shpSpellUnderline",
                             "chkFocusMode",
                             "lblFocusUnit",
                             "cbFocusUnit",
                             "lblFocusDim",
                             "udFocusDim",
                             "grpInfo",
                             "fcbStatistics",
                             "cbStatisticsFontSize",
                             "chkInfoBold",
                             "chkInfoItalic",
                             "lblStatisticsBg",
                             "shpStatisticsBg",
                             "lblStatisticsFg",
                             "shpStatisticsFg",
                             "lblAlarmFg",
                             "shpAlarmFg",
                             "grpWidth",
                             "rbWidthExact",
                             "rbWidthMargins",
                             "rbWidthScreen",
                             "edWidthExact",
                             "edWidthMargins",
                             "lblUnits",
                             "cbUnits",
                             "grpParagraph",
                             "lblIndent",
                             "udIndent",
                             "lblAfter",
                             "udAfter",
                             "lblLineSpacing",
                             "udLineSpacing",
                             "grpVerticalMargins",
                             "lblTopMargin",
                             "udTopMargin",
                             "lblBottomMargin",
                             "udBottomMargin",
                             "grpTypewriter",
                             "lblTypingLine",
                             "cbTypingLine",
                             "udTypingLine",
                             "grpInfoBar",
                             "chkStatisticsVisible",
                             "rbStatisticsTop",
                             "rbStatisticsBottom",
                             "grpPartialNames",
                             "edPartialCountName1",
                             "edPartialCountName2",
                             "edPartialCountName3",
                             "edPartialCountName4",
                             "grpInfoContents",
                             "chkWordsInfo",
                             "chkPagesInfo",
                             "chkParagraphsInfo",
                             "chkLinesInfo",
                             "chkCharactersInfo",
                             "chkFilePath",
                             "chkClock",
                             "chkGoalInfo",
                             "grpDailyGoal",
                             "udDailyGoal",
                             "cbDailyGoalUnits",
                             "grpFormula",
                             "lblExamplesTitle",
                             "lblExamples",
                             "lblVariablesTitle",
                             "lblVariables",
                             "edPageCountExpression",
                             "btnDefault",
                             "vleAutocorrect",
                             "chkAutocorrect",
                             "btnAddAutocorrection",
                             "btnRemoveAutocorrection",
                             "lbQuickTexts",
                             "btnQuickAdd",
                             "btnQuickEdit",
                             "btnQuickRemove",
                             "grpNewFileDefaults",
                             "lblEncoding",
                             "cbEncoding",
                             "lblLineEnding",
                             "cbLineEnding",
                             "grpAutoSave",
                             "chkAutoAfterTime",
                             "udAutoAfterTime",
                             "chkAutoAfterParagraphs",
                             "udAutoAfterParagraphs",
                             "grpSounds",
                             "chkSounds",
                             "tbVolume",
                             "btnSoundCheck",
                             "grpOther",
                             "chkBackup",
                             "chkOpenLastFile",
                             "chkSpellAsYouType",
                             "lblTimeStampFormat",
                             "edTimeStampFormat"})
        EXPECT_EQ(d.findChildren<QWidget*>(QLatin1String(name)).size(), 1) << name;
}

TEST_F(SettingsDialogTest, ControlsShowTheSettings) {
    TSettings s = Defaults;
    EverythingChanged(s);
    TfrmSettings d(Services());
    // EverythingChanged sets values no list offers, so this shows how each control displays values
    // it cannot pick from itself.
    d.SettingsToControls(s);

    EXPECT_EQ(Child<QComboBox>(d, "fcbMain")->currentText(), "No Such Face Anywhere");
    EXPECT_EQ(Child<QComboBox>(d, "cbMainFontSize")->currentText(), "13");
    EXPECT_TRUE(Child<QCheckBox>(d, "chkMainBold")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(d, "chkMainItalic")->isChecked());
    // A swatch holds the stored number as it is, with no conversion to a QColor.
    EXPECT_EQ(Child<TColorSwatch>(d, "shpMainBg")->Color(), 0x203040u);
    EXPECT_EQ(Child<TColorSwatch>(d, "shpStatisticsFg")->Color(), 0x0000FFu);
    EXPECT_TRUE(Child<QRadioButton>(d, "rbWidthMargins")->isChecked());
    // Both width edits are filled whatever the style, always with two decimals, as "33.50" shows.
    // Only the edit of the chosen style is enabled.
    EXPECT_EQ(Child<QLineEdit>(d, "edWidthExact")->text(), "612.25");
    EXPECT_EQ(Child<QLineEdit>(d, "edWidthMargins")->text(), "33.50");
    EXPECT_FALSE(Child<QLineEdit>(d, "edWidthExact")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(d, "edWidthMargins")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(d, "cbUnits")->currentText(), "Inches");
    EXPECT_EQ(Child<QComboBox>(d, "cbEncoding")->currentText(), "ANSI");
    EXPECT_EQ(Child<QComboBox>(d, "cbLineEnding")->currentText(), "Mac");
    EXPECT_TRUE(Child<QRadioButton>(d, "rbStatisticsTop")->isChecked());
    // Info bar off: what only matters with it is out of use.
    EXPECT_FALSE(Child<QRadioButton>(d, "rbStatisticsTop")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(d, "chkClock")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(d, "edPartialCountName4")->text(), "día");
    EXPECT_EQ(Child<QLineEdit>(d, "edPageCountExpression")->text(), "words / 250");
    EXPECT_EQ(Child<QSpinBox>(d, "udTopMargin")->value(), 10000);
    EXPECT_EQ(Child<QSpinBox>(d, "udDailyGoal")->value(), 45);
    EXPECT_EQ(Child<QComboBox>(d, "cbDailyGoalUnits")->currentText(), "minutes");
    EXPECT_FALSE(Child<QCheckBox>(d, "chkGoalInfo")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(d, "chkGoalInfo")->isEnabled()); // a box of the info bar
    EXPECT_TRUE(Child<QSpinBox>(d, "udDailyGoal")->isEnabled());   // the history uses it too
    EXPECT_TRUE(Child<QCheckBox>(d, "chkFocusMode")->isChecked());
    EXPECT_EQ(Child<QComboBox>(d, "cbFocusUnit")->currentText(), "Sentence");
    EXPECT_EQ(Child<QSpinBox>(d, "udFocusDim")->value(), 60);
    EXPECT_EQ(Child<QSlider>(d, "tbVolume")->value(), 321);
    // This is an assertion so that item() below is never reached with missing rows.
    ASSERT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->rowCount(), 4);
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->item(0, 0)->text(), "a=b");
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->item(0, 1)->text(), "c=d");
    // The table's column headers carry the texts From and To.
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->horizontalHeaderItem(0)->text(), "From");
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->horizontalHeaderItem(1)->text(), "To");
    EXPECT_TRUE(Child<QPushButton>(d, "btnRemoveAutocorrection")->isEnabled());
    EXPECT_EQ(d.QuickTextItems(), QStringList({"apple pie", "Dear Sir", "zebra"}));
    // Nothing is selected after filling, so Edit and Remove start disabled even with three quick
    // texts in the list.
    EXPECT_FALSE(Child<QPushButton>(d, "btnQuickEdit")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d, "btnQuickRemove")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(d, "edTimeStampFormat")->text(), "{D}.{M}.{y} {t}");
    // The tool tip lists the time-stamp placeholders, one per line, from year to new line.
    EXPECT_TRUE(Child<QLineEdit>(d, "edTimeStampFormat")
                    ->toolTip()
                    .startsWith("{y} - Year\n{m} - Month\n"));
    EXPECT_TRUE(Child<QLineEdit>(d, "edTimeStampFormat")->toolTip().endsWith("{n} - New line"));
    // The group titles carry two padding spaces on each side.
    EXPECT_EQ(Child<QGroupBox>(d, "grpEditor")->title(), "  Editor  ");
    EXPECT_EQ(d.pgSettings->count(), 6);
    EXPECT_EQ(d.pgSettings->tabText(5), "Misc");
}

// The font style has no boxes for underline and strike-out, so those two are lost and only bold
// survives. ControlsToSettings does not refuse anything itself: the size "big" is stored as 12.
TEST_F(SettingsDialogTest, UnderlineAndStrikeOutAreDroppedAndBadSizesStoreTwelve) {
    TSettings s = Defaults;
    s.MainFont.Style = fsBold | fsUnderline | fsStrikeOut;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    Child<QComboBox>(d, "cbStatisticsFontSize")->setEditText("big");
    d.ControlsToSettings(s);
    EXPECT_EQ(s.MainFont.Style, int(fsBold));
    EXPECT_EQ(s.InfoFont.Size, 12);
}

TEST_F(SettingsDialogTest, SoundControlsFollowTheDeviceAndTheBox) {
    TSettings s = Defaults;
    {
        TfrmSettings d(Services());
        d.SettingsToControls(s);
        EXPECT_TRUE(Child<QPushButton>(d, "btnSoundCheck")->isEnabled());
        // The test-sound service receives the slider's value at the moment of the click, here 777.
        Child<QSlider>(d, "tbVolume")->setValue(777);
        Child<QPushButton>(d, "btnSoundCheck")->click();
        EXPECT_EQ(TestedVolumes, QList<int>{777});
        // Turning sounds off disables the slider and the test button; the button keeps its tool
        // tip.
        Child<QCheckBox>(d, "chkSounds")->click();
        EXPECT_FALSE(Child<QSlider>(d, "tbVolume")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(d, "btnSoundCheck")->isEnabled());
        EXPECT_EQ(Child<QPushButton>(d, "btnSoundCheck")->toolTip(), "Test sound volume");
    }
    // With no sound device, even the box that turns sounds on is disabled, along with everything
    // it governs.
    SoundAvailable = false;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    EXPECT_FALSE(Child<QCheckBox>(d, "chkSounds")->isEnabled());
    EXPECT_FALSE(Child<QSlider>(d, "tbVolume")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d, "btnSoundCheck")->isEnabled());
}

TEST_F(SettingsDialogTest, BoxesEnableWhatDependsOnThem) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    EXPECT_TRUE(Child<QLineEdit>(d, "edWidthExact")->isEnabled());
    // Both auto-saves are off in the defaults, so their spin boxes start disabled.
    EXPECT_FALSE(Child<QSpinBox>(d, "udAutoAfterTime")->isEnabled());
    EXPECT_FALSE(Child<QSpinBox>(d, "udAutoAfterParagraphs")->isEnabled());

    Child<QRadioButton>(d, "rbWidthScreen")->click();
    EXPECT_FALSE(Child<QLineEdit>(d, "edWidthExact")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(d, "edWidthMargins")->isEnabled());
    Child<QRadioButton>(d, "rbWidthMargins")->click();
    EXPECT_TRUE(Child<QLineEdit>(d, "edWidthMargins")->isEnabled());

    Child<QCheckBox>(d, "chkAutoAfterTime")->click();
    EXPECT_TRUE(Child<QSpinBox>(d, "udAutoAfterTime")->isEnabled());
    Child<QCheckBox>(d, "chkAutoAfterParagraphs")->click();
    EXPECT_TRUE(Child<QSpinBox>(d, "udAutoAfterParagraphs")->isEnabled());

    // Hiding the info bar disables every choice about it; a second click enables them again.
    Child<QCheckBox>(d, "chkStatisticsVisible")->click();
    for (QWidget* w : std::initializer_list<QWidget*>{
             Child<QRadioButton>(d, "rbStatisticsTop"),
             Child<QRadioButton>(d, "rbStatisticsBottom"), Child<QCheckBox>(d, "chkWordsInfo"),
             Child<QCheckBox>(d, "chkCharactersInfo"), Child<QCheckBox>(d, "chkFilePath"),
             Child<QCheckBox>(d, "chkClock")})
        EXPECT_FALSE(w->isEnabled());
    Child<QCheckBox>(d, "chkStatisticsVisible")->click();
    EXPECT_TRUE(Child<QCheckBox>(d, "chkClock")->isEnabled());

    // The height in percent counts only when chosen.
    auto* typingLine = Child<QComboBox>(d, "cbTypingLine");
    EXPECT_EQ(typingLine->currentIndex(), 0);
    EXPECT_FALSE(Child<QSpinBox>(d, "udTypingLine")->isEnabled());
    // Of the three entries tried, only index 2 enables the spin box. Going back to 1 disables it
    // again, so the enabling follows every change of the list, not only the first.
    typingLine->setCurrentIndex(2);
    EXPECT_TRUE(Child<QSpinBox>(d, "udTypingLine")->isEnabled());
    typingLine->setCurrentIndex(1);
    EXPECT_FALSE(Child<QSpinBox>(d, "udTypingLine")->isEnabled());
}

TEST_F(SettingsDialogTest, SpinBoxesKeepToTheirRanges) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    for (QSpinBox* box : {Child<QSpinBox>(d, "udIndent"), Child<QSpinBox>(d, "udAfter"),
                          Child<QSpinBox>(d, "udLineSpacing"), Child<QSpinBox>(d, "udTopMargin"),
                          Child<QSpinBox>(d, "udBottomMargin")})
        EXPECT_EQ(std::make_pair(box->minimum(), box->maximum()), std::make_pair(0, 10000));
    for (QSpinBox* box :
         {Child<QSpinBox>(d, "udAutoAfterTime"), Child<QSpinBox>(d, "udAutoAfterParagraphs")})
        EXPECT_EQ(std::make_pair(box->minimum(), box->maximum()), std::make_pair(1, 10000));
    // The typing line's limits come from TSettings, so the dialog and the settings keep one range.
    EXPECT_EQ(std::make_pair(Child<QSpinBox>(d, "udTypingLine")->minimum(),
                             Child<QSpinBox>(d, "udTypingLine")->maximum()),
              std::make_pair(TSettings::MinTypingLine, TSettings::MaxTypingLine));
    EXPECT_EQ(std::make_pair(Child<QSpinBox>(d, "udDailyGoal")->minimum(),
                             Child<QSpinBox>(d, "udDailyGoal")->maximum()),
              std::make_pair(0, TSettings::MaxDailyGoal));
    EXPECT_EQ(Child<QSpinBox>(d, "udDailyGoal")->text(), "Off"); // 0: no daily goal
    EXPECT_EQ(std::make_pair(Child<QSlider>(d, "tbVolume")->minimum(),
                             Child<QSlider>(d, "tbVolume")->maximum()),
              std::make_pair(1, 1000));
}

TEST_F(SettingsDialogTest, NumberEditsTakeOnlyDigitsAndSigns) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    Child<QSpinBox>(d, "udIndent")->setFocus();
    Child<QSpinBox>(d, "udIndent")->selectAll();
    // Typing "1x2.3" keeps only the digits: the letter and the point are dropped, leaving 123.
    QTest::keyClicks(Child<QSpinBox>(d, "udIndent"), "1x2.3");
    EXPECT_EQ(Child<QSpinBox>(d, "udIndent")->text(), "123");
}

TEST_F(SettingsDialogTest, WidthsUseTheLanguagesDecimalSeparator) {
    TSettings s = Defaults;
    s.FormatSettings.DecimalSeparator = u',';
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    // The default exact width of 900 is shown with the language's comma and two decimals.
    EXPECT_EQ(Child<QLineEdit>(d, "edWidthExact")->text(), "900,00");

    Child<QLineEdit>(d, "edWidthExact")->clear();
    Child<QLineEdit>(d, "edWidthExact")->setFocus();
    // The second separator, a point and a letter are refused.
    QTest::keyClicks(Child<QLineEdit>(d, "edWidthExact"), "850,5,.a1");
    // Here is how "850,5,.a1" is traced: 850, the first comma and 5 go in; the second comma, the
    // point and the letter are refused; then 1 is added, giving 850,51.
    EXPECT_EQ(Child<QLineEdit>(d, "edWidthExact")->text(), "850,51");
    d.ControlsToSettings(s);
    // The edit is read back with the same separator, so the comma is taken as the decimal point:
    // 850.51.
    EXPECT_DOUBLE_EQ(s.WidthExact, 850.51);
}

TEST_F(SettingsDialogTest, BadFormulaOrWidthKeepsTheDialogOpen) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();

    // "words / " leaves the division without a right operand, which the formula check refuses.
    Child<QLineEdit>(d, "edPageCountExpression")->setText("words / ");
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Messages, QStringList{"Page count formula is not correct. Please, revise it."});
    // The refusal also brings the formula's page forward, focuses the edit and selects its whole
    // text, so the writer can retype at once.
    EXPECT_EQ(d.pgSettings->currentWidget(), d.tsInfoBar);
    EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "edPageCountExpression"));
    EXPECT_EQ(Child<QLineEdit>(d, "edPageCountExpression")->selectedText(), "words / ");

    // Default puts the standard formula back.
    Child<QPushButton>(d, "btnDefault")->click();
    // "lines / 24" is the text DefaultPageFormula gives in this language.
    EXPECT_EQ(Child<QLineEdit>(d, "edPageCountExpression")->text(), "lines / 24");

    // A width edit with no number in it: empty, or only a sign.
    for (const char* bad : {"", "-", "+"}) {
        Messages.clear();
        // Each try starts on the Visual page, so arriving on the Layout page shows the dialog
        // moved there itself.
        d.pgSettings->setCurrentWidget(d.tsVisual);
        Child<QLineEdit>(d, "edWidthExact")->setText(bad);
        d.btnApply->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_EQ(d.pgSettings->currentWidget(), d.tsLayout);
        EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "edWidthExact"));
    }
    // The same text in an edit out of use keeps the width it stands for.
    Messages.clear();
    // The exact-width edit still holds "+" from the last try. With the screen style chosen, Apply
    // accepts the dialog, and WidthExact stays 900.
    Child<QRadioButton>(d, "rbWidthScreen")->click();
    d.btnApply->click();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(d.result(), int(TfrmSettings::mrApply));
    d.ControlsToSettings(s);
    EXPECT_EQ(s.WidthExact, 900);
    EXPECT_EQ(s.WidthStyle, wsScreen);
}

TEST_F(SettingsDialogTest, OkNamesTheFirstRefusalOfThePagesInTurn) {
    // Four faults on three pages: the formula is named first, then the font
    // sizes, then the width; each on its page, with the focus on it.
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    // The faults are set in the reverse of the expected order, so the order of refusals follows
    // the pages, not the order of the edits.
    Child<QLineEdit>(d, "edWidthExact")->setText("0");
    Child<QComboBox>(d, "cbStatisticsFontSize")->setEditText("0");
    Child<QComboBox>(d, "cbMainFontSize")->setEditText("0");
    Child<QLineEdit>(d, "edPageCountExpression")->setText("words / ");
    struct TStep {
        QWidget* control;
        QWidget* tab;
        std::function<void()> mend;
    };
    // The steps are listed in the order the refusals must come. Each mend makes its field valid,
    // so the next click on OK reaches the following fault.
    const TStep steps[] = {
        {Child<QLineEdit>(d, "edPageCountExpression"), d.tsInfoBar,
         [&] { Child<QLineEdit>(d, "edPageCountExpression")->setText("words"); }},
        {Child<QComboBox>(d, "cbMainFontSize"), d.tsVisual,
         [&] { Child<QComboBox>(d, "cbMainFontSize")->setEditText("12"); }},
        {Child<QComboBox>(d, "cbStatisticsFontSize"), d.tsVisual,
         [&] { Child<QComboBox>(d, "cbStatisticsFontSize")->setEditText("12"); }},
        {Child<QLineEdit>(d, "edWidthExact"), d.tsLayout,
         [&] { Child<QLineEdit>(d, "edWidthExact")->setText("500"); }},
    };
    for (const TStep& step : steps) {
        Messages.clear();
        // Moving to Misc before every click shows that each refusal brings its own page forward.
        d.pgSettings->setCurrentWidget(d.tsMisc);
        d.btnOK->click();
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_EQ(d.pgSettings->currentWidget(), step.tab);
        // A combo box's focus may sit in its child line edit, hence the ancestor check.
        EXPECT_TRUE(step.control->hasFocus() || step.control->isAncestorOf(d.focusWidget()));
        step.mend();
    }
    Messages.clear();
    d.btnOK->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    // With all four faults mended, OK closes without a message and gives mrOK.
    EXPECT_EQ(d.result(), int(TfrmSettings::mrOK));
}

// Each case starts from a new dialog filled with the defaults and opened on the Misc page. It
// changes some controls and clicks OK, then compares the message and the page and control that
// must receive the focus.
TEST_F(SettingsDialogTest, ValuesThatHideTheTextAreRefused) {
    // Each case changes the defaults; a refusal names the field, shows its
    // page and puts the focus on it.
    struct TCase {
        const char* name;
        std::function<void(TfrmSettings&, QSize screen)> change;
        QString message; // empty: accepted
        std::function<QWidget*(TfrmSettings&)> control;
    };
    const auto mainSize = [](TfrmSettings& d) -> QWidget* {
        return Child<QComboBox>(d, "cbMainFontSize");
    };
    const auto exact = [](TfrmSettings& d) -> QWidget* {
        return Child<QLineEdit>(d, "edWidthExact");
    };
    const auto margins = [](TfrmSettings& d) -> QWidget* {
        return Child<QLineEdit>(d, "edWidthMargins");
    };
    const auto spacing = [](TfrmSettings& d) -> QWidget* {
        return Child<QSpinBox>(d, "udLineSpacing");
    };
    const auto top = [](TfrmSettings& d) -> QWidget* { return Child<QSpinBox>(d, "udTopMargin"); };
    const auto bottom = [](TfrmSettings& d) -> QWidget* {
        return Child<QSpinBox>(d, "udBottomMargin");
    };
    const auto size = [](const char* text) {
        return [text](TfrmSettings& d, QSize) {
            Child<QComboBox>(d, "cbMainFontSize")->setEditText(text);
        };
    };
    // These are the exact refusal texts the dialog shows; each case expects one of them or none at
    // all.
    const QString editorSize = "The editor's font size must be from 4 to 400. Please, revise it.";
    const QString exactWidth =
        "\"Exact width\" must be above zero and no wider than the screen. Please, revise it.";
    const QString marginWidth =
        "\"Margins\" must leave room for the text on the screen. Please, revise it.";
    const QString lineSpacing = "\"Line spacing (%)\" must be at least 50. Please, revise it.";
    const QString vertical = "\"Top margin (pixels)\" and \"Bottom margin (pixels)\" must leave "
                             "room for three lines of text. Please, revise them.";
    // Most bounds are checked on both sides: sizes 3 and 401 are refused while 4 and 400 pass, and
    // line spacing 49 is refused while 50 passes.
    const TCase cases[] = {
        {"size 0", size("0"), editorSize, mainSize},
        {"size -5", size("-5"), editorSize, mainSize},
        {"size 3", size("3"), editorSize, mainSize},
        {"size 401", size("401"), editorSize, mainSize},
        {"size 5000", size("5000"), editorSize, mainSize},
        {"size 4", size("4"), {}, {}},
        {"size 400", size("400"), {}, {}},
        {"info bar size 0",
         [](TfrmSettings& d, QSize) {
             Child<QComboBox>(d, "cbStatisticsFontSize")->setEditText("0");
         },
         "The info bar's font size must be from 4 to 400. Please, revise it.",
         [](TfrmSettings& d) -> QWidget* { return Child<QComboBox>(d, "cbStatisticsFontSize"); }},
        {"width -100",
         [](TfrmSettings& d, QSize) { Child<QLineEdit>(d, "edWidthExact")->setText("-100"); },
         exactWidth, exact},
        {"width 0",
         [](TfrmSettings& d, QSize) { Child<QLineEdit>(d, "edWidthExact")->setText("0"); },
         exactWidth, exact},
        {"width of the screen",
         [](TfrmSettings& d, QSize screen) {
             // A width equal to the screen's is still accepted; one pixel more, in the next case,
             // is refused.
             Child<QLineEdit>(d, "edWidthExact")->setText(QString::number(screen.width()));
         },
         {},
         {}},
        {"width beyond the screen",
         [](TfrmSettings& d, QSize screen) {
             Child<QLineEdit>(d, "edWidthExact")->setText(QString::number(screen.width() + 1));
         },
         exactWidth, exact},
        {"100 inches",
         [](TfrmSettings& d, QSize) {
             // 100 is accepted as pixels but refused as inches, because the unit makes it too wide
             // for the screen.
             Child<QComboBox>(d, "cbUnits")->setCurrentIndex(luInches);
             Child<QLineEdit>(d, "edWidthExact")->setText("100");
         },
         exactWidth, exact},
        {"margins of half the screen",
         [](TfrmSettings& d, QSize screen) {
             // Half the screen width as margins is refused, while margins of 0 are accepted.
             Child<QRadioButton>(d, "rbWidthMargins")->click();
             Child<QLineEdit>(d, "edWidthMargins")->setText(QString::number(screen.width() / 2));
         },
         marginWidth, margins},
        {"margins of 0",
         [](TfrmSettings& d, QSize) {
             Child<QRadioButton>(d, "rbWidthMargins")->click();
             Child<QLineEdit>(d, "edWidthMargins")->setText("0");
         },
         {},
         {}},
        {"line spacing 0",
         [](TfrmSettings& d, QSize) { Child<QSpinBox>(d, "udLineSpacing")->setValue(0); },
         lineSpacing, spacing},
        {"line spacing 49",
         [](TfrmSettings& d, QSize) { Child<QSpinBox>(d, "udLineSpacing")->setValue(49); },
         lineSpacing, spacing},
        {"line spacing 50",
         [](TfrmSettings& d, QSize) { Child<QSpinBox>(d, "udLineSpacing")->setValue(50); },
         {},
         {}},
        {"top margin 9999",
         [](TfrmSettings& d, QSize) { Child<QSpinBox>(d, "udTopMargin")->setValue(9999); },
         vertical, top},
        {"margins that leave two lines",
         [](TfrmSettings& d, QSize screen) {
             // 12 points at 110 %: about 21 pixels a line; the bar is off.
             Child<QCheckBox>(d, "chkStatisticsVisible")->setChecked(false);
             // For a screen height H, the top margin H/2 − 30 and the bottom margin H − H/2 − 10
             // add up to H − 40. That leaves 40 pixels, under two lines of about 21, fewer than
             // the three required.
             Child<QSpinBox>(d, "udTopMargin")->setValue(screen.height() / 2 - 30);
             Child<QSpinBox>(d, "udBottomMargin")
                 ->setValue(screen.height() - screen.height() / 2 - 10);
         },
         vertical, bottom},
        // A width chosen on a larger screen stays until it is changed.
        {"a wider width as it was read",
         [](TfrmSettings& d, QSize screen) {
             // The values enter through SettingsToControls, as loaded settings would. OK must
             // accept them, although the same width typed into the edit is refused.
             TSettings wide;
             wide.Load();
             wide.WidthExact = screen.width() + 100;
             wide.TopMargin = screen.height();
             d.SettingsToControls(wide);
         },
         {},
         {}},
        {"margins that leave ten lines",
         [](TfrmSettings& d, QSize screen) {
             // Each margin is H/2 − 150, so together they leave at least 300 pixels, well above
             // three lines of about 21.
             Child<QSpinBox>(d, "udTopMargin")->setValue(screen.height() / 2 - 150);
             Child<QSpinBox>(d, "udBottomMargin")->setValue(screen.height() / 2 - 150);
         },
         {},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        TSettings s = Defaults;
        TfrmSettings d(Services());
        d.SettingsToControls(s);
        d.show();
        d.pgSettings->setCurrentWidget(d.tsMisc);
        // The cases size their values against the full screen geometry, not the available area.
        c.change(d, d.screen()->geometry().size());
        d.btnOK->click();
        // An empty message means OK must give mrOK and show nothing.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
            EXPECT_EQ(d.result(), int(TfrmSettings::mrOK));
            continue;
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Messages, QStringList{c.message});
        QWidget* control = c.control(d);
        // The font sizes live on the Visual page; every other field checked here lives on the
        // Layout page.
        EXPECT_EQ(d.pgSettings->currentWidget(),
                  control == Child<QComboBox>(d, "cbMainFontSize") ||
                          control == Child<QComboBox>(d, "cbStatisticsFontSize")
                      ? d.tsVisual
                      : d.tsLayout);
        EXPECT_TRUE(control->hasFocus() || control->isAncestorOf(d.focusWidget()));
    }
}

TEST_F(SettingsDialogTest, ALargePreviewFontKeepsTheDialogOnTheScreen) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    const QRect room = d.screen()->availableGeometry();
    const QSize before = d.size();
    const QPoint bold = Child<QCheckBox>(d, "chkMainBold")->mapTo(&d, QPoint());
    for (QComboBox* list :
         {Child<QComboBox>(d, "cbMainFontSize"), Child<QComboBox>(d, "cbStatisticsFontSize")}) {
        // The size 72 is picked from the list by its text, so the lists must offer it.
        list->setCurrentIndex(list->findText("72"));
        QCoreApplication::sendPostedEvents(); // the layouts' requests
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(d.lblMainExample->font().pointSize(), 72);
    // The dialog keeps its size and the controls stay where they were, so the preview absorbs the
    // larger fonts instead of growing the layout.
    EXPECT_EQ(d.size(), before);
    EXPECT_EQ(Child<QCheckBox>(d, "chkMainBold")->mapTo(&d, QPoint()),
              bold); // nothing moves under the pointer
    // The available geometry leaves out the desktop's panels, and the whole frame, title bar
    // included, must fit inside it.
    EXPECT_TRUE(room.contains(d.frameGeometry())) << d.frameGeometry().width();
    EXPECT_TRUE(d.btnOK->isVisibleTo(&d));
    // Cancel must lie wholly within the dialog, not merely be visible.
    EXPECT_TRUE(QRect(QPoint(), d.size())
                    .contains(QRect(d.btnCancel->mapTo(&d, QPoint()), d.btnCancel->size())));
}

TEST_F(SettingsDialogTest, FirstShowOpensTheVisualPageOnlyOnce) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.pgSettings->setCurrentWidget(d.tsMisc);
    d.show();
    // The first show overrides the page chosen before it and puts the focus on the editor's font
    // list.
    EXPECT_EQ(d.pgSettings->currentWidget(), d.tsVisual);
    EXPECT_EQ(d.focusWidget(), Child<QComboBox>(d, "fcbMain"));
    d.pgSettings->setCurrentWidget(d.tsMisc);
    d.hide();
    d.show(); // after Apply: as it was left
    EXPECT_EQ(d.pgSettings->currentWidget(), d.tsMisc);
}

TEST_F(SettingsDialogTest, PreviewFollowsTheControls) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    const auto textColor = [](QWidget* w) { return w->palette().color(QPalette::WindowText); };
    const auto fill = [](QWidget* w) { return w->palette().color(QPalette::Window); };

    // D0A000 in the file, red first.
    EXPECT_EQ(textColor(d.lblMainExample), QColor(0xD0, 0xA0, 0x00));
    EXPECT_EQ(textColor(d.pnlExamples), QColor(0xD0, 0xA0, 0x00));
    // The editor's example fill is black in the defaults.
    EXPECT_EQ(fill(d.shpMainExample), QColor(0, 0, 0));
    EXPECT_EQ(d.lblMainExample->font().pointSize(), 12);

    Child<QComboBox>(d, "cbMainFontSize")->setEditText("20");
    Child<QCheckBox>(d, "chkMainBold")->click();
    EXPECT_EQ(d.lblMainExample->font().pointSize(), 20);
    EXPECT_TRUE(d.lblMainExample->font().bold());
    Child<QComboBox>(d, "cbMainFontSize")->setEditText("huge"); // no number: drawn at 12
    EXPECT_EQ(d.lblMainExample->font().pointSize(), 12);

    // A click on a swatch asks for a colour; confirmed, the preview takes it.
    Questions.Colors.push_back({true, 0x0000FF});  // red
    Questions.Colors.push_back({false, 0x00FF00}); // cancelled
    // The two clicks use the two queued colours in order: the first is confirmed, the second
    // cancelled.
    QTest::mouseClick(Child<TColorSwatch>(d, "shpStatisticsBg"), Qt::LeftButton);
    QTest::mouseClick(Child<TColorSwatch>(d, "shpAlarmFg"), Qt::LeftButton);
    EXPECT_EQ(Child<TColorSwatch>(d, "shpStatisticsBg")->Color(), 0x0000FFu);
    // The cancelled choice leaves the alarm colour at 0x00B978, which the preview draws as
    // QColor(0x78, 0xB9, 0x00): the low byte is red.
    EXPECT_EQ(Child<TColorSwatch>(d, "shpAlarmFg")->Color(), 0x00B978u);
    // The info bar example and the alarm example share the bar's background.
    EXPECT_EQ(fill(d.shpInfoBarExample), QColor(255, 0, 0));
    EXPECT_EQ(fill(d.shpAlarmExample), QColor(255, 0, 0));
    EXPECT_EQ(textColor(d.lblAlarmExample), QColor(0x78, 0xB9, 0x00));

    // The bar's example is as high as its text plus 15 pixels.
    Child<QComboBox>(d, "cbStatisticsFontSize")->setEditText("30");
    EXPECT_EQ(d.lblInfoBarExample->font().pointSize(), 30);
    EXPECT_EQ(d.lblAlarmExample->font().pointSize(), 30);
    EXPECT_EQ(d.pnlInfoBar->height(), QFontMetrics(d.lblInfoBarExample->font()).height() + 15);
}

TEST_F(SettingsDialogTest, QuickTextsAreAddedSortedAndEditedInPlace) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();

    // There are four answers for four clicks. "  zebra " is trimmed, "apple" sorts before it, the
    // blanks are refused and the cancelled "Mango" is left out.
    AnswerInputBox("  zebra ");
    AnswerInputBox("apple");
    AnswerInputBox("   "); // only blanks: not added
    AnswerInputBox("Mango", false);
    for (int i = 0; i < 4; ++i)
        Child<QPushButton>(d, "btnQuickAdd")->click();
    EXPECT_EQ(d.QuickTextItems(), QStringList({"apple", "zebra"}));
    EXPECT_EQ(InputCaptions.first(), "New quick text");
    // Add opens the box with an empty edit.
    EXPECT_EQ(InputOffered.first(), "");

    // Edited, "apple" keeps its place even though it no longer sorts there.
    Child<QListWidget>(d, "lbQuickTexts")->setCurrentRow(0);
    EXPECT_TRUE(Child<QPushButton>(d, "btnQuickEdit")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(d, "btnQuickRemove")->isEnabled());
    // The trailing blank is trimmed on edit as well.
    AnswerInputBox("yoghurt ");
    Child<QPushButton>(d, "btnQuickEdit")->click();
    EXPECT_EQ(InputCaptions.last(), "Edit quick text");
    EXPECT_EQ(InputOffered.last(), "apple");
    EXPECT_EQ(d.QuickTextItems(), QStringList({"yoghurt", "zebra"}));
    // The selection stays on the edited row.
    EXPECT_EQ(Child<QListWidget>(d, "lbQuickTexts")->currentRow(), 0);

    // A double click edits too; emptied, the text goes.
    AnswerInputBox("");
    const QRect itemRect = Child<QListWidget>(d, "lbQuickTexts")
                               ->visualItemRect(Child<QListWidget>(d, "lbQuickTexts")->item(1));
    // The single click selects the second row first, so the double click edits that row.
    QTest::mouseClick(Child<QListWidget>(d, "lbQuickTexts")->viewport(), Qt::LeftButton, {},
                      itemRect.center());
    QTest::mouseDClick(Child<QListWidget>(d, "lbQuickTexts")->viewport(), Qt::LeftButton, {},
                       itemRect.center());
    // The one queued answer has been used, so the double click did open the box.
    EXPECT_TRUE(Questions.Dialogs.empty());
    EXPECT_EQ(d.QuickTextItems(), QStringList({"yoghurt"}));

    d.ControlsToSettings(s);
    // The settings take the list as it stands, edited order included.
    EXPECT_EQ(s.QuickTexts, QStringList({"yoghurt"}));
}

TEST_F(SettingsDialogTest, RemovingAQuickTextSelectsTheOneBefore) {
    TSettings s = Defaults;
    s.QuickTexts = {"c", "a", "b"};
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    // Loaded texts are shown sorted, whatever their order in the settings.
    EXPECT_EQ(d.QuickTextItems(), QStringList({"a", "b", "c"}));

    Child<QListWidget>(d, "lbQuickTexts")->setCurrentRow(2);
    Child<QPushButton>(d, "btnQuickRemove")->click();
    EXPECT_EQ(d.QuickTextItems(), QStringList({"a", "b"}));
    // Removing the last row selects the row before it, which is now the last.
    EXPECT_EQ(Child<QListWidget>(d, "lbQuickTexts")->currentRow(), 1);
    Child<QListWidget>(d, "lbQuickTexts")->setCurrentRow(0);
    Child<QPushButton>(d, "btnQuickRemove")->click(); // the first: the new first is selected
    EXPECT_EQ(d.QuickTextItems(), QStringList({"b"}));
    EXPECT_EQ(Child<QListWidget>(d, "lbQuickTexts")->currentRow(), 0);
    // "b" is still selected, so this removes the only remaining text.
    Child<QPushButton>(d, "btnQuickRemove")->click();
    EXPECT_TRUE(d.QuickTextItems().isEmpty());
    // An empty list leaves nothing to select, so Edit and Remove turn off.
    EXPECT_FALSE(Child<QPushButton>(d, "btnQuickEdit")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d, "btnQuickRemove")->isEnabled());
}

TEST_F(SettingsDialogTest, AutocorrectionRowsAreAddedRemovedAndKeptUnique) {
    TSettings s = Defaults; // the five default entries
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    d.show();
    d.pgSettings->setCurrentWidget(d.tsAutocorrection);
    ASSERT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->rowCount(), 5);

    Child<QPushButton>(d, "btnAddAutocorrection")->click();
    ASSERT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->rowCount(), 6);
    // The new row becomes current, in its key column.
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->currentRow(), 5);
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->currentColumn(), 0);
    // The key cell's editor is open for typing.
    auto* cellEditor =
        Child<QTableWidget>(d, "vleAutocorrect")->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClicks(cellEditor, "teh");
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // The typed key reaches the item only once the cell editor commits, so the test waits up to
    // two seconds for it.
    ASSERT_EVENTUALLY(Child<QTableWidget>(d, "vleAutocorrect")->item(5, 0)->text() == "teh", 2000);
    Child<QTableWidget>(d, "vleAutocorrect")->item(5, 1)->setText("the");

    // A key already in the list is taken back with a message.
    Child<QTableWidget>(d, "vleAutocorrect")->item(5, 0)->setText("--");
    // "--" is already a key in an earlier row, so the cell returns to "teh" and exactly one
    // message is shown.
    EXPECT_EQ(Child<QTableWidget>(d, "vleAutocorrect")->item(5, 0)->text(), "teh");
    EXPECT_EQ(Messages.size(), 1);

    Child<QTableWidget>(d, "vleAutocorrect")->setCurrentCell(0, 0); // "<<"
    Child<QPushButton>(d, "btnRemoveAutocorrection")->click();
    d.ControlsToSettings(s);
    // This is the five defaults without the first row, followed by the added row, in table order.
    const QList<TAutocorrectionEntry> expected{
        {">>", "»"}, {"--", "—"}, {"(c)", "©"}, {"(r)", "®"}, {"teh", "the"}};
    EXPECT_EQ(s.Autocorrections, expected);

    // Rows are removed from the top until the table is empty.
    while (Child<QTableWidget>(d, "vleAutocorrect")->rowCount() > 0) {
        Child<QTableWidget>(d, "vleAutocorrect")->setCurrentCell(0, 0);
        Child<QPushButton>(d, "btnRemoveAutocorrection")->click();
    }
    // With the table empty, nothing can be removed, so the button is off.
    EXPECT_FALSE(Child<QPushButton>(d, "btnRemoveAutocorrection")->isEnabled());
}

TEST_F(SettingsDialogTest, OkApplyAndCancelGiveTheirResults) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    const std::pair<QPushButton*, int> buttons[] = {{d.btnOK, TfrmSettings::mrOK},
                                                    {d.btnApply, TfrmSettings::mrApply},
                                                    {d.btnCancel, TfrmSettings::mrCancel}};
    // The same dialog is shown again for each button, so each button must hide it and set its own
    // result.
    for (const auto& [button, result] : buttons) {
        d.show();
        button->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), result);
    }
    d.show();
    // Escape also gives the Cancel result.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), int(TfrmSettings::mrCancel));
}

// A language whose every text is the English one in brackets.
class TBracketTranslator : public QTranslator {
public:
    // Every lookup answers with the source in brackets, even for texts without a catalogue entry,
    // so any control not retranslated keeps its plain English and shows up.
    QString translate(const char*, const char* source, const char*, int) const override {
        return u'[' + QString::fromUtf8(source) + u']';
    }
    bool isEmpty() const override { return false; }
};

TEST_F(SettingsDialogTest, TextsFollowALanguageChange) {
    TSettings s = Defaults;
    TfrmSettings d(Services());
    d.SettingsToControls(s);
    TBracketTranslator language;
    QCoreApplication::installTranslator(&language);
    // The dialog retranslates when the language-change event reaches it, so the test waits for the
    // new text.
    EXPECT_EVENTUALLY(d.btnOK->text() == "[OK]", 2000);
    EXPECT_EQ(d.pgSettings->tabText(0), "[Visual]");
    EXPECT_EQ(Child<QComboBox>(d, "cbUnits")->itemText(luInches), "[Inches]");
    EXPECT_EQ(Child<QComboBox>(d, "cbUnits")->currentIndex(), int(luPixels)); // the choice stays
    // The brackets wrap the padding spaces too, so the title is looked up as one text including
    // them.
    EXPECT_EQ(Child<QGroupBox>(d, "grpEditor")->title(), "[  Editor  ]");
    TfrmInputBox box; // translated as it is created
    EXPECT_EQ(box.btnCancel->text(), "[Cancel]");
    QCoreApplication::removeTranslator(&language);
    // Removing the language must bring the English texts back both in the dialog and in the box
    // created while the language was installed.
    EXPECT_EVENTUALLY(d.btnOK->text() == "OK", 2000);
    EXPECT_EVENTUALLY(box.btnCancel->text() == "Cancel", 2000);
}

} // namespace
