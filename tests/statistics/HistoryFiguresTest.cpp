/*
 * Checks the figures behind the writing history: each day's net words, whether a daily goal in
 * words or minutes is met, current and longest streaks, daily and weekly totals over a span ending
 * at a given day, the tab-separated history table and the goal box text. Every row is built with
 * Ago from one fixed Today, and each function under test takes that day as an argument, so no
 * result depends on the real clock. No state is shared between tests.
 */
#include "statistics/HistoryFigures.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

namespace {

// Fixed reference day for every row; the week starts expected in WeeklyTotalsOfTheLastYear are
// worked out from its weekday.
const QDate Today(2026, 12, 17); // a Thursday

// A day `ago` days before Today with these words written (all added) and minutes.
TWritingDay Ago(int ago, qint64 words, int minutes = 0) {
    // The brace order is day, words added, words removed, minutes, as the first test shows (900
    // added, 300 removed gives 600). The removed field is zero here, so Words() equals the words
    // argument.
    return {Today.addDays(-ago), words, 0, minutes};
}

// Shared goals: 500 net words a day, or 30 minutes a day.
const TDailyGoal Words500{500, guWords};
const TDailyGoal Minutes30{30, guMinutes};

} // namespace

TEST(HistoryFigures, GoalCountsWordsWrittenOrMinutes) {
    // 900 words added minus 300 removed gives 600 net words, alongside 40 minutes.
    const TWritingDay day{Today, 900, 300, 40};
    EXPECT_EQ(day.Words(), 600);
    EXPECT_EQ(Words500.Progress(day), 600);
    EXPECT_TRUE(Words500.MetBy(day));
    EXPECT_EQ(Minutes30.Progress(day), 40);
    EXPECT_TRUE(Minutes30.MetBy(day));
    EXPECT_FALSE((TDailyGoal{601, guWords}).MetBy(day));
    EXPECT_TRUE((TDailyGoal{600, guWords}).MetBy(day)); // reached is met
    EXPECT_FALSE((TDailyGoal{0, guWords}).MetBy(day));  // no goal is never met
}

TEST(HistoryFigures, Streaks) {
    struct TCase {
        const char* Name;
        QList<TWritingDay> Days;
        TDailyGoal Goal;
        int Current, Longest;
    };
    // Each case gives rows, a goal and the expected current and longest run. Rows of one day are
    // summed first, so two 300-word rows meet 500. Today below the goal neither ends nor extends
    // the current run, while an earlier missing or short day ends it. Rows after Today count only
    // toward the longest run: in the last case four later days give 4, while Today's 100 words
    // leave Current at 0.
    const TCase cases[] = {
        {"no rows", {}, Words500, 0, 0},
        {"goal met only today", {Ago(0, 500)}, Words500, 1, 1},
        {"today not met yet keeps yesterday's streak",
         {Ago(0, 100), Ago(1, 600), Ago(2, 700)},
         Words500,
         2,
         2},
        {"today met extends it", {Ago(0, 800), Ago(1, 600), Ago(2, 700)}, Words500, 3, 3},
        {"a gap breaks it",
         {Ago(0, 600), Ago(1, 600), Ago(3, 600), Ago(4, 600), Ago(5, 600)},
         Words500,
         2,
         3},
        {"a day short of the goal breaks it",
         {Ago(0, 600), Ago(1, 499), Ago(2, 600)},
         Words500,
         1,
         1},
        {"yesterday missed: no current streak",
         {Ago(2, 600), Ago(3, 600), Ago(4, 600), Ago(5, 600)},
         Words500,
         0,
         4},
        {"rows of one day add up, in any order",
         {Ago(1, 300), Ago(0, 600), Ago(1, 300)},
         Words500,
         2,
         2},
        {"words removed count against the day",
         {Ago(0, 600), {Today.addDays(-1), 900, 500, 0}},
         Words500,
         1,
         1},
        {"a goal in minutes", {Ago(0, 10, 30), Ago(1, 5000, 29), Ago(2, 0, 45)}, Minutes30, 1, 1},
        {"no goal, no streaks", {Ago(0, 600), Ago(1, 600)}, TDailyGoal{}, 0, 0},
        {"days after today count for the longest only",
         {Ago(-1, 600), Ago(-2, 600), Ago(-3, 600), Ago(-4, 600), Ago(0, 100)},
         Words500,
         0,
         4},
    };
    for (const TCase& c : cases) {
        // Today is passed in, so the current run is counted back from that day.
        const TStreaks streaks = Streaks(c.Days, c.Goal, Today);
        EXPECT_EQ(streaks.Current, c.Current) << c.Name;
        EXPECT_EQ(streaks.Longest, c.Longest) << c.Name;
    }
}

TEST(HistoryFigures, DailyTotalsFillEveryDayOfTheSpan) {
    // The rows 30 days back and one day ahead fall outside the 30-day span ending at Today and are
    // dropped. The two rows of Today add up to 15 words and 3 minutes.
    const QList<TWritingDay> totals = DailyTotals(
        {Ago(0, 10, 1), Ago(0, 5, 2), Ago(29, 7), Ago(30, 1000), Ago(-1, 1000)}, Today, 30);
    // One entry for every day from Today-29 through Today, including days with no rows.
    ASSERT_EQ(totals.size(), 30);
    EXPECT_EQ(totals.first().Day, Today.addDays(-29));
    EXPECT_EQ(totals.first().Words(), 7);
    EXPECT_EQ(totals.last().Day, Today);
    EXPECT_EQ(totals.last().Words(), 15);
    EXPECT_EQ(totals.last().Minutes, 3);
    // Index 10 is Today-19, a day with no row, so it is filled with zeros.
    EXPECT_EQ(totals[10].Words(), 0);
    EXPECT_EQ(totals[10].Day, Today.addDays(-19));
    // A span of zero days gives an empty list.
    EXPECT_TRUE(DailyTotals({}, Today, 0).isEmpty());
}

TEST(HistoryFigures, WeeklyTotalsOfTheLastYear) {
    const QList<TWritingDay> days = {
        Ago(0, 100, 10), // Thursday of this week
        Ago(3, 50),      // its Monday
        Ago(4, 20),      // the Sunday before: last week (weeks from Monday)
        Ago(7 * 52 + 3, 9), Ago(7 * 53 + 3, 1000), // before the first week shown
    };
    // 53 weeks, the last being the week that holds Today; each entry's Day is the first day of its
    // week, here the Monday three days before Today.
    const QList<TWritingDay> weeks = WeeklyTotals(days, Today, 53, Qt::Monday);
    ASSERT_EQ(weeks.size(), 53);
    EXPECT_EQ(weeks.last().Day, QDate(2026, 12, 14));
    EXPECT_EQ(weeks.last().Words(), 150);
    EXPECT_EQ(weeks.last().Minutes, 10);
    EXPECT_EQ(weeks[51].Words(), 20);
    // The first week starts 52 weeks before the last one, so the row 52 weeks and 3 days back (9
    // words) falls inside it, while the row a week earlier does not.
    EXPECT_EQ(weeks.first().Day, QDate(2026, 12, 14).addDays(-7 * 52));
    EXPECT_EQ(weeks.first().Words(), 9);

    // Weeks from Sunday: that Sunday opens this week.
    const QList<TWritingDay> fromSunday = WeeklyTotals(days, Today, 53, Qt::Sunday);
    EXPECT_EQ(fromSunday.last().Day, QDate(2026, 12, 13));
    EXPECT_EQ(fromSunday.last().Words(), 170);
}

TEST(HistoryFigures, TableHasAHeadingAndOneTabSeparatedLinePerDay) {
    // The rows come unsorted; the table lists the days in ascending order.
    const QList<TWritingDay> days = {Ago(2, 300, 20), Ago(5, 1200, 61), {Today, 99, 0, 1}};
    const TWritingDay today{Today, 14, 2, 3}; // the live figures win over a stored row
    // The live figures for Today replace the stored 99: 14 added minus 2 removed gives 12.
    EXPECT_EQ(HistoryTableText(days, today), "Date\tWords\tMinutes\n"
                                             "2026-12-12\t1200\t61\n"
                                             "2026-12-15\t300\t20\n"
                                             "2026-12-17\t12\t3\n");
    // Today's line is there with nothing written yet.
    EXPECT_EQ(HistoryTableText({}, TWritingDay{Today}), "Date\tWords\tMinutes\n2026-12-17\t0\t0\n");
}

TEST(HistoryFigures, GoalInfoText) {
    struct TCase {
        int Goal;
        TGoalUnits Units;
        bool Shown;
        TWritingDay Day;
        QChar Separator;
        const char* Text;
        bool Met;
    };
    // The text shows net words or minutes against the goal, grouped with the separator from the
    // format settings. Removed words can make the progress negative (0 - 40 = -40). A goal in
    // minutes adds the unit word, singular for a goal of 1. A zero goal or the box switched off
    // gives empty text and Met false.
    const TCase cases[] = {
        {1000, guWords, true, {Today, 700, 80, 25}, u',', "Today: 620 / 1,000", false},
        {1000, guWords, true, {Today, 1500, 0, 25}, u'.', "Today: 1.500 / 1.000", true},
        {10, guWords, true, {Today, 12, 0, 1}, u',', "Today: 12 / 10", true},
        {10, guWords, true, {Today, 0, 40, 1}, u',', "Today: -40 / 10", false},
        {30, guMinutes, true, {Today, 700, 0, 25}, u',', "Today: 25 / 30 minutes", false},
        {1, guMinutes, true, {Today, 0, 0, 1}, u',', "Today: 1 / 1 minute", true},
        {0, guWords, true, {Today, 700, 0, 25}, u',', "", false},     // no goal
        {1000, guWords, false, {Today, 700, 0, 25}, u',', "", false}, // box off
    };
    for (const TCase& c : cases) {
        TSettings settings;
        settings.DailyGoal = c.Goal;
        settings.DailyGoalUnits = c.Units;
        settings.GoalInfo = c.Shown;
        settings.FormatSettings.ThousandSeparator = c.Separator;
        // Goal, units, visibility and separator all come from the settings passed in.
        const TGoalInfo info = GoalInfoFor(c.Day, settings);
        EXPECT_EQ(info.Text, c.Text);
        EXPECT_EQ(info.Met, c.Met) << c.Text;
    }
}
