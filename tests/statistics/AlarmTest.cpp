// The alarm's countdown arithmetic and messages, on a fixed clock.
#include "statistics/Alarm.h"

#include "QtPrinters.h"
#include "base/Clock.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AlarmTest : public ::testing::Test {
protected:
    const QDateTime Start{QDate(2024, 3, 1), QTime(9, 0, 0)};
    void SetUp() override { Clock::SetNowForTesting(Start); }
    void TearDown() override { Clock::SetNowForTesting(QDateTime()); }
};

TEST_F(AlarmTest, RemainingTimeCountsWholeSecondsDown) {
    const struct {
        int Minutes;
        qint64 ElapsedMs;
        const char* Text;
        qint64 LeftMs;
    } table[] = {
        {10, 0, "00:10:00", 600000},
        {10, 240000, "00:06:00", 360000}, // reopened after 4 minutes
        {10, 240900, "00:06:00", 360000}, // part seconds elapsed do not count
        {10, 239100, "00:06:01", 361000},
        {90, 61000, "01:28:59", 5339000},
        {1440, 0, "24:00:00", 86400000},
        {10, 599999, "00:00:01", 1000},
        {10, 600000, "00:00:00", 0},        // the end
        {10, 600000 + 7500, "00:00:00", 0}, // passed while the dialog was open
        {1, 86400000, "00:00:00", 0},
        {0, 0, "00:00:00", 0},
    };
    for (const auto& row : table) {
        Clock::SetNowForTesting(Start.addMSecs(row.ElapsedMs));
        EXPECT_EQ(RemainingTimeText(row.Minutes, Start), row.Text)
            << row.Minutes << " min, " << row.ElapsedMs << " ms";
        EXPECT_EQ(AlarmTimeLeftMs(row.Minutes, Start), row.LeftMs)
            << row.Minutes << " min, " << row.ElapsedMs << " ms";
    }
}

TEST_F(AlarmTest, AnAlarmNeverSetShowsZero) {
    EXPECT_EQ(RemainingTimeText(10, QDateTime()), "00:00:00");
    EXPECT_EQ(RemainingTimeText(0, QDateTime()), "00:00:00");
}

TEST_F(AlarmTest, TheEndStaysWhereTheAlarmWasSet) {
    // A 10-minute alarm: the time left falls with the clock, whoever asks.
    Clock::AdvanceForTesting(4 * 60000);
    EXPECT_EQ(AlarmSecondsLeft(10, Start), 360);
    Clock::AdvanceForTesting(6 * 60000 + 30000);
    EXPECT_EQ(AlarmSecondsLeft(10, Start), -30);
    EXPECT_EQ(AlarmTimeLeftMs(10, Start), 0); // fires at once
}

TEST_F(AlarmTest, Messages) {
    TFormatSettings english;
    EXPECT_EQ(AlarmSetText(30, english), "Alarm set to 30 minutes");
    EXPECT_EQ(AlarmSetText(1440, english), "Alarm set to 1,440 minutes");
    EXPECT_EQ(AlarmStoppedText(), "Alarm stopped");
    EXPECT_EQ(TimeIsOverText(250, 10, english), "Time is over! (250 words in 10 minutes)");
    EXPECT_EQ(TimeIsOverText(12345, 1440, english),
              "Time is over! (12,345 words in 1,440 minutes)");
    // Text deleted while the alarm ran.
    EXPECT_EQ(TimeIsOverText(-3, 15, english), "Time is over! (-3 words in 15 minutes)");
    // A count of one takes the singular, in each part of the message.
    EXPECT_EQ(AlarmSetText(1, english), "Alarm set to 1 minute");
    EXPECT_EQ(TimeIsOverText(34, 1, english), "Time is over! (34 words in 1 minute)");
    EXPECT_EQ(TimeIsOverText(1, 10, english), "Time is over! (1 word in 10 minutes)");
    EXPECT_EQ(TimeIsOverText(-1, 10, english), "Time is over! (-1 word in 10 minutes)");
    EXPECT_EQ(TimeIsOverText(0, 10, english), "Time is over! (0 words in 10 minutes)");

    TFormatSettings german;
    german.ThousandSeparator = u'.';
    EXPECT_EQ(AlarmSetText(1440, german), "Alarm set to 1.440 minutes");
}

// The countdown's timer, as the alarm names it.
QTimer* AlarmTimer(TAlarm& alarm) {
    return alarm.findChild<QTimer*>("tmrAlarm");
}

TEST_F(AlarmTest, SetRunsTheFullLengthAndTellsTheWordsWrittenAtTheEnd) {
    TAlarm alarm;
    QSignalSpy expired(&alarm, &TAlarm::Expired);
    ASSERT_NE(AlarmTimer(alarm), nullptr);
    EXPECT_FALSE(alarm.Pending());
    EXPECT_EQ(alarm.Minutes(), 0);
    EXPECT_FALSE(alarm.StartTime().isValid());

    const TFormatSettings english;
    EXPECT_EQ(alarm.Set(10, 500, english), "Alarm set to 10 minutes");
    EXPECT_TRUE(alarm.Pending());
    EXPECT_EQ(alarm.Minutes(), 10);
    EXPECT_EQ(alarm.StartTime(), Start);
    EXPECT_TRUE(AlarmTimer(alarm)->isActive());
    EXPECT_TRUE(AlarmTimer(alarm)->isSingleShot());
    EXPECT_EQ(AlarmTimer(alarm)->interval(), 600000);

    // Reopened after 4 minutes: the countdown waits, and goes on to the same end.
    Clock::AdvanceForTesting(4 * 60000);
    alarm.Pause();
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
    EXPECT_TRUE(alarm.Pending());
    alarm.Resume();
    EXPECT_EQ(AlarmTimer(alarm)->interval(), 360000);

    // The end passed while the dialog was open: it fires at once, and once.
    alarm.Pause();
    Clock::AdvanceForTesting(7 * 60000);
    alarm.Resume();
    ASSERT_TRUE(expired.wait(5000));
    EXPECT_EQ(expired.count(), 1);
    EXPECT_FALSE(alarm.Pending());
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
    EXPECT_EQ(alarm.TimeIsOver(750, english), "Time is over! (250 words in 10 minutes)");
    alarm.Resume(); // nothing pending: nothing runs
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
}

TEST_F(AlarmTest, ZeroMinutesChangeNothingAndStopOrCancelEndsIt) {
    TAlarm alarm;
    const TFormatSettings english;
    alarm.Set(30, 100, english);
    Clock::AdvanceForTesting(60000);
    // "0" or an emptied field: the pending alarm keeps its length and end.
    EXPECT_EQ(alarm.Set(0, 999, english), "");
    EXPECT_TRUE(alarm.Pending());
    EXPECT_EQ(alarm.Minutes(), 30);
    EXPECT_EQ(alarm.StartTime(), Start);
    EXPECT_EQ(alarm.TimeIsOver(130, english), "Time is over! (30 words in 30 minutes)");

    EXPECT_EQ(alarm.Stop(), "Alarm stopped");
    EXPECT_FALSE(alarm.Pending());
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
    alarm.Resume();
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
    // The last length stays for the dialog to show.
    EXPECT_EQ(alarm.Minutes(), 30);

    alarm.Set(5, 0, english);
    alarm.Cancel(); // another document came
    EXPECT_FALSE(alarm.Pending());
    EXPECT_FALSE(AlarmTimer(alarm)->isActive());
}

} // namespace
