// The alarm's countdown arithmetic and messages, on a fixed clock.
#include "statistics/Alarm.h"

#include "QtPrinters.h"
#include "base/Clock.h"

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

} // namespace
