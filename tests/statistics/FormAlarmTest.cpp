// The alarm dialog driven the way the writer drives it.
#include "statistics/FormAlarm.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Pins Clock::Now to a fixed moment so that the timer label reads exact values. TearDown clears it
// so later tests do not inherit it.
class FormAlarmTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetNowForTesting(QDateTime({2024, 3, 1}, {9, 0, 0})); }
    void TearDown() override { Clock::SetNowForTesting(QDateTime()); }
};

TEST_F(FormAlarmTest, OpensWithTheLastLengthAndNothingPending) {
    // The arguments are the last length in minutes, whether an alarm is pending, and the time it
    // started.
    TfrmAlarm dialog(25, false, QDateTime());
    EXPECT_EQ(dialog.windowTitle(), "Alarm");
    EXPECT_EQ(dialog.edMinutes->text(), "25");
    EXPECT_FALSE(dialog.btnStop->isEnabled());
    EXPECT_EQ(dialog.lblTimer->text(), "00:00:00");
    // The countdown label is drawn larger than the dialog's other label.
    EXPECT_GT(dialog.lblTimer->font().pointSizeF(), dialog.Label1->font().pointSizeF());

    // An alarm that has already gone off shows no time left either.
    TfrmAlarm over(10, false, Clock::Now().addSecs(-300));
    EXPECT_EQ(over.lblTimer->text(), "00:00:00");
}

TEST_F(FormAlarmTest, APendingAlarmShowsItsTimeLeftAndCanBeStopped) {
    // Opened 4 minutes into a 10-minute alarm.
    const QDateTime start = Clock::Now().addSecs(-240);
    // Questions().Exec hands the dialog to the lambda pushed here, and the lambda's return value
    // becomes Exec's result.
    TScriptedQuestions questions;
    questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmAlarm&>(d);
        dialog.show();
        EXPECT_TRUE(dialog.btnStop->isEnabled());
        EXPECT_EQ(dialog.lblTimer->text(), "00:06:00");
        Click(dialog.btnStop);
        return dialog.result();
    });
    TfrmAlarm dialog(10, true, start);
    EXPECT_EQ(Questions().Exec(dialog), TfrmAlarm::arStop);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FormAlarmTest, PresetsSetTheirLengthAndClose) {
    // Member pointers let one loop drive every preset button. Each button's caption is its number
    // of minutes.
    const std::pair<QPushButton * TfrmAlarm::*, int> presets[] = {{&TfrmAlarm::btn10, 10},
                                                                  {&TfrmAlarm::btn15, 15},
                                                                  {&TfrmAlarm::btn30, 30},
                                                                  {&TfrmAlarm::btn60, 60},
                                                                  {&TfrmAlarm::btn90, 90}};
    for (const auto& [button, minutes] : presets) {
        TfrmAlarm dialog(5, false, QDateTime());
        dialog.show();
        EXPECT_EQ((dialog.*button)->text(), QString::number(minutes));
        Click(dialog.*button);
        EXPECT_EQ(dialog.result(), TfrmAlarm::arSet) << minutes;
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.edMinutes->text(), QString::number(minutes));
        EXPECT_EQ(dialog.Minutes(), minutes);
        // Setting a length leaves an alarm pending, so Stop becomes available.
        EXPECT_TRUE(dialog.btnStop->isEnabled());
    }
}

// The field is normalised however the dialog closes. Values above 1440 (24 × 60) are clamped to
// 1440, and leading zeros and empty text collapse to a plain number. After a cancel in these rows,
// Stop stays enabled only for a pending alarm whose field is nonzero: "007" keeps it, "" does not.
TEST_F(FormAlarmTest, TheFieldIsSettledOnClosing) {
    // typed, how the dialog is closed -> field, minutes, Stop offered.
    enum TClose { Set, Enter, Escape, CloseButton };
    const struct {
        const char* Typed;
        bool Pending;
        TClose Close;
        int Result;
        const char* Field;
        bool StopEnabled;
    } table[] = {
        {"99999", false, Set, TfrmAlarm::arSet, "1440", true},
        {"1440", false, Set, TfrmAlarm::arSet, "1440", true},
        {"1441", false, Enter, TfrmAlarm::arSet, "1440", true},
        {"45", false, Enter, TfrmAlarm::arSet, "45", true},
        {"0", true, Set, TfrmAlarm::arSet, "0", false},
        {"000", true, Set, TfrmAlarm::arSet, "0", false},
        {"", true, Set, TfrmAlarm::arSet, "0", false},
        {"", true, Escape, TfrmAlarm::arCancel, "0", false},
        {"007", true, Escape, TfrmAlarm::arCancel, "7", true},
        {"2000", false, CloseButton, TfrmAlarm::arCancel, "1440", false},
    };
    for (const auto& row : table) {
        TfrmAlarm dialog(10, row.Pending, Clock::Now());
        dialog.show();
        dialog.edMinutes->clear();
        QTest::keyClicks(dialog.edMinutes, row.Typed);
        switch (row.Close) {
        case Set:
            Click(dialog.btnSet);
            break;
        case Enter:
            QTest::keyClick(dialog.edMinutes, Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(dialog.edMinutes, Qt::Key_Escape);
            break;
        case CloseButton:
            dialog.close();
            break;
        }
        // The close method prints as the enum's integer value.
        const QString what = QStringLiteral("typed \"%1\", close %2").arg(row.Typed).arg(row.Close);
        EXPECT_FALSE(dialog.isVisible()) << what.toStdString();
        EXPECT_EQ(dialog.result(), row.Result) << what.toStdString();
        EXPECT_EQ(dialog.edMinutes->text(), row.Field) << what.toStdString();
        EXPECT_EQ(dialog.Minutes(), QString(row.Field).toInt()) << what.toStdString();
        EXPECT_EQ(dialog.btnStop->isEnabled(), row.StopEnabled) << what.toStdString();
    }
}

TEST_F(FormAlarmTest, TypingReplacesTheLastLength) {
    TfrmAlarm dialog(25, false, QDateTime());
    dialog.show();
    QTest::keyClicks(dialog.edMinutes, "40");
    // Qt::Key_Enter is a separate key code from Key_Return, so both must be checked to close with
    // Set.
    QTest::keyClick(dialog.edMinutes, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(dialog.result(), TfrmAlarm::arSet);
    EXPECT_EQ(dialog.Minutes(), 40);
}

TEST_F(FormAlarmTest, EscapeCancelsFromAnyControl) {
    TfrmAlarm dialog(10, true, Clock::Now());
    dialog.show();
    // Escape is sent while the 30-minute preset has focus. It cancels without pressing the button.
    QTest::keyClick(dialog.btn30, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), TfrmAlarm::arCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.edMinutes->text(), "10"); // the preset was not taken
}

TEST_F(FormAlarmTest, TheMinutesFieldTakesDigitsOnly) {
    TfrmAlarm dialog(0, false, QDateTime());
    dialog.show();
    dialog.edMinutes->clear();
    // Non-digit keys are dropped one by one, so "1,5 m-2" leaves "152".
    QTest::keyClicks(dialog.edMinutes, "1,5 m-2");
    EXPECT_EQ(dialog.edMinutes->text(), "152");
    QTest::keyClick(dialog.edMinutes, Qt::Key_Backspace);
    EXPECT_EQ(dialog.edMinutes->text(), "15");
    QTest::keyClicks(dialog.edMinutes, "123456789");
    // The field already holds "15", and the seven-character limit keeps only "12345" of the typed
    // digits.
    EXPECT_EQ(dialog.edMinutes->text(), "1512345"); // seven characters at most
    dialog.edMinutes->clear();
    QApplication::clipboard()->setText("-5");
    // A paste containing a non-digit is refused whole, so "-5" does not leave "5" behind.
    dialog.edMinutes->paste();
    EXPECT_EQ(dialog.edMinutes->text(), "");
    EXPECT_TRUE(dialog.isVisible()); // none of this closed the dialog
}

} // namespace
