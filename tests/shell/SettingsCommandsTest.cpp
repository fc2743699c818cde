// The settings dialog and the help card run from the main window.
#include "MainWindowFixture.h"
#include "aids/FormHelp.h"
#include "desktop/FontColor.h"
#include "editor/FocusMode.h"
#include "settings/FormSettings.h"
#include "statistics/Statistics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimer>

namespace {

// Answers the settings dialog: act changes the controls and presses a button.
std::function<int(QDialog&)> InSettings(std::function<void(TfrmSettings&)> act) {
    return [act](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmSettings&>(d);
        dialog.show();
        act(dialog);
        return dialog.result();
    };
}

QFont EditorFont(TSuperRichEdit& editor) {
    return editor.document()->firstBlock().charFormat().font();
}

TEST_F(MainWindowTest, SettingsOkSavesAndAppliesAtOnceKeepingTheCaret) {
    WriteBytes(Doc("a.txt"), "one two three\r\nfour");
    TfrmMain& w = Start({Doc("a.txt")});
    Editor().SetSelStart(4);
    Editor().SetSelLength(3);
    const int widthBefore = Editor().width();

    Questions.Dialogs.push_back(InSettings([&w](TfrmSettings& d) {
        EXPECT_FALSE(
            w.findChild<QTimer*>("autoSave")->isActive()); // no timed save while it is open
        Child<QComboBox>(d, "cbMainFontSize")->setEditText("20");
        Child<QSpinBox>(d, "udIndent")->setValue(30);
        Child<QLineEdit>(d, "edWidthExact")->setText("500");
        Child<QCheckBox>(d, "chkAutoAfterTime")->click();
        Child<QSpinBox>(d, "udAutoAfterTime")->setValue(3);
        d.btnOK->click();
    }));
    Key(Qt::Key_P, Qt::ControlModifier);

    EXPECT_EQ(w.Settings().MainFont.Size, 20);
    EXPECT_EQ(w.Settings().FirstIndent, 30);
    EXPECT_EQ(w.Settings().WidthExact, 500);
    // Applied to the editor at once: its font, its indent and its width.
    EXPECT_EQ(EditorFont(Editor()).pointSize(), 20);
    EXPECT_GT(Editor().document()->firstBlock().blockFormat().textIndent(), 0);
    EXPECT_NE(Editor().width(), widthBefore);
    // The writer's place and selection are where they were; the text is untouched.
    EXPECT_EQ(Editor().SelStart(), 4);
    EXPECT_EQ(Editor().SelLength(), 3);
    EXPECT_EQ(Editor().ReadText(), "one two three\r\nfour");
    EXPECT_FALSE(w.Session().IsModified());
    // Written to the file at once.
    const QByteArray ini = ReadBytes(Folder.Path("dral.ini"));
    EXPECT_TRUE(ini.contains("MainFont=Courier New:20:[]:D0A000")) << ini.constData();
    EXPECT_TRUE(ini.contains("FirstIndent=30"));
    // The timed save runs again with the new interval.
    EXPECT_TRUE(w.findChild<QTimer*>("autoSave")->isActive());
    EXPECT_EQ(w.findChild<QTimer*>("autoSave")->interval(), 3 * 60000);
}

TEST_F(MainWindowTest, F9TurnsFocusModeOnAndOffAndTheConfigurationKeepsIt) {
    WriteBytes(Doc("a.txt"), "First paragraph.\r\nSecond one.");
    TfrmMain& w = Start({Doc("a.txt")});
    const TFocusMode& focus = Editor().FocusMode();
    EXPECT_FALSE(focus.Enabled());
    Editor().SetSelStart(20);
    Type("x");
    const bool canUndo = Editor().CanUndo();
    const int revision = Editor().document()->revision();

    Key(Qt::Key_F9);
    EXPECT_TRUE(focus.Enabled());
    EXPECT_TRUE(w.Settings().FocusMode);
    EXPECT_EQ(InfoBar().Important(), "Focus mode is on");
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini")).contains("[Focus]\r\nFocusMode=True\r\n"));
    // The second paragraph is lit; nothing of the document changed.
    EXPECT_EQ(focus.LitRange(), std::pair(17, 29));
    EXPECT_EQ(Editor().ReadText(), "First paragraph.\r\nSecxond one.");
    EXPECT_EQ(Editor().document()->revision(), revision);
    EXPECT_EQ(Editor().CanUndo(), canUndo);
    EXPECT_EQ(focus.DimColor(), FocusDimColor(ColorOf(w.Settings().MainFont.Color),
                                              ColorOf(w.Settings().MainBackgroundColor), 35));

    // The unit and the dimming come from the settings dialog.
    Questions.Dialogs.push_back(InSettings([](TfrmSettings& d) {
        Child<QComboBox>(d, "cbFocusUnit")->setCurrentIndex(fuSentence);
        Child<QSpinBox>(d, "udFocusDim")->setValue(60);
        d.btnOK->click();
    }));
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w.Settings().FocusUnit, fuSentence);
    EXPECT_EQ(focus.Unit(), fuSentence);
    EXPECT_EQ(focus.DimColor(), FocusDimColor(ColorOf(w.Settings().MainFont.Color),
                                              ColorOf(w.Settings().MainBackgroundColor), 60));
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini"))
                    .contains("[Focus]\r\nFocusMode=True\r\nFocusUnit=Sentence\r\n"
                              "FocusDimPercent=60\r\n"));

    Key(Qt::Key_F9);
    EXPECT_FALSE(focus.Enabled());
    EXPECT_FALSE(w.Settings().FocusMode);
    EXPECT_EQ(InfoBar().Important(), "Focus mode is off");
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini")).contains("FocusMode=False"));
    EXPECT_TRUE(w.Session().IsModified()); // by the typed x only
    Key(Qt::Key_F9);

    // A new start comes up with focus mode on.
    Window.reset();
    Start();
    EXPECT_TRUE(Editor().FocusMode().Enabled());
    EXPECT_EQ(Editor().FocusMode().Unit(), fuSentence);
}

TEST_F(MainWindowTest, SettingsDialogForgetsWhatWasTypedBeforeIt) {
    TfrmMain& w = Start();
    Type("-");
    Questions.Dialogs.push_back(InSettings([](TfrmSettings& d) { d.btnOK->click(); }));
    // The command itself: Ctrl+P would be a key between the two.
    w.ShowSettingsDialog();
    // The "-" before the dialog and this one make no "--" to correct.
    Type("-");
    EXPECT_EQ(Editor().ReadText(), "--");
    Type("-");
    EXPECT_EQ(Editor().ReadText(), u"-—"_qs);
}

TEST_F(MainWindowTest, SettingsApplyThenCancelKeepsWhatWasApplied) {
    TfrmMain& w = Start();
    QWidget* dialogSeen = nullptr;
    Questions.Dialogs.push_back(InSettings([&](TfrmSettings& d) {
        dialogSeen = &d;
        Child<QSpinBox>(d, "udLineSpacing")->setValue(200);
        d.pgSettings->setCurrentWidget(d.tsMisc);
        d.btnApply->click();
    }));
    Questions.Dialogs.push_back(InSettings([&](TfrmSettings& d) {
        // The same dialog, as it was left, with the change already applied.
        EXPECT_EQ(&d, dialogSeen);
        EXPECT_EQ(d.pgSettings->currentWidget(), d.tsMisc);
        EXPECT_EQ(w.Settings().LineSpacing, 200);
        Child<QSpinBox>(d, "udLineSpacing")->setValue(120);
        Child<QPushButton>(d, "btnDefault")->click();
        d.btnCancel->click();
    }));
    Key(Qt::Key_P, Qt::ControlModifier);

    EXPECT_EQ(w.Settings().LineSpacing, 200);
    EXPECT_EQ(w.Settings().PageCountExpression, "lines / 24");
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini")).contains("LineSpacing=200"));
    EXPECT_TRUE(Questions.Dialogs.empty());
}

TEST_F(MainWindowTest, SettingsRefuseABadFormulaUntilItIsMended) {
    TfrmMain& w = Start();
    Questions.Buttons.push_back(QMessageBox::Ok); // the message about the formula
    Questions.Dialogs.push_back(InSettings([](TfrmSettings& d) {
        Child<QLineEdit>(d, "edPageCountExpression")->setText("words / (");
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        Child<QLineEdit>(d, "edPageCountExpression")->setText("words / 250");
        d.btnOK->click();
    }));
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked,
              QStringList{"Page count formula is not correct. Please, revise it."});
    EXPECT_EQ(w.Settings().PageCountExpression, "words / 250");
    // The formula counts at once: 500 words are two pages.
    Editor().SetText(QString("word ").repeated(500));
    w.CountDocument();
    EXPECT_EQ(CurrentStatistics().Pages, 2);
}

TEST_F(MainWindowTest, SettingsCancelChangesNothingButRestartsTheTimer) {
    TfrmMain& w = Start();
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterTimeActive = true;
        s.AutoAfterTime = 2;
    });
    w.ApplySettings();
    const TFontValue font = w.Settings().MainFont;
    Questions.Dialogs.push_back(InSettings([&w](TfrmSettings& d) {
        EXPECT_FALSE(w.findChild<QTimer*>("autoSave")->isActive());
        Child<QComboBox>(d, "cbMainFontSize")->setEditText("40");
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w.Settings().MainFont, font);
    EXPECT_NE(EditorFont(Editor()).pointSize(), 40);
    EXPECT_TRUE(w.findChild<QTimer*>("autoSave")->isActive());
    EXPECT_EQ(w.findChild<QTimer*>("autoSave")->interval(), 2 * 60000);
}

TEST_F(MainWindowTest, F1ShowsTheHelpCardAndTheNextKeyClosesIt) {
    Start();
    Type("abc");
    bool shown = false;
    Questions.Dialogs.push_back([&shown](QDialog& d) {
        auto& card = dynamic_cast<TfrmHelp&>(d);
        card.show();
        shown = true;
        EXPECT_TRUE(card.lblKeys2->text().startsWith("Ctrl + P"));
        QTest::keyPress(&card, Qt::Key_Shift);
        EXPECT_FALSE(card.isVisible());
        return card.result();
    });
    Key(Qt::Key_F1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Editor().ReadText(), "abc"); // neither F1 nor the closing key typed anything
}

} // namespace
