#pragma once

#include "settings/Settings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

// What the writing history holds for one day, over every document.
struct TWritingDay {
    QDate Day;
    qint64 Added = 0;   // words added that day
    qint64 Removed = 0; // words removed that day
    int Minutes = 0;    // minutes in which at least one change was made

    // Words written: the net change of the documents' word counts.
    qint64 Words() const { return Added - Removed; }
};

// Since the program started.
struct TSessionFigures {
    qint64 Words = 0;          // net words written
    int Minutes = 0;           // minutes writing (pauses over 2 minutes not counted)
    double WordsPerMinute = 0; // Words / Minutes, 0 with no minutes
};

// What the screens make of these figures: the daily goal and the streak of
// days it was met, the totals the history chart shows, the per-day table the
// clipboard gets and the info bar's goal box. Plain functions over day rows, so
// they need neither the stored history nor a window.

// The writer's daily goal (0: none) in its unit.
struct TDailyGoal {
    int Amount = 0;
    TGoalUnits Units = guWords;

    bool IsSet() const { return Amount > 0; }
    // What the goal counts of a day: its words written or its minutes.
    qint64 Progress(const TWritingDay& day) const;
    // Set, and the day's progress reaches it.
    bool MetBy(const TWritingDay& day) const;
};

// The daily goal of the settings.
TDailyGoal DailyGoalOf(const TSettings& settings);

struct TStreaks {
    int Current = 0; // consecutive days up to today on which the goal was met
    int Longest = 0; // the longest such run among the days given
};

// The streaks of a goal over day rows (in any order; rows of the same day add
// up; a day without a row is a day the goal was not met). Today counts once
// its goal is met; until then the current streak is the one that ended
// yesterday. Rows after today (a clock put back) count for the longest streak
// only. No goal: no streaks.
TStreaks Streaks(const QList<TWritingDay>& days, const TDailyGoal& goal, const QDate& today);

// One row for each of the `count` days ending with `last`, oldest first: the
// rows of that day added up, zero when there are none.
QList<TWritingDay> DailyTotals(const QList<TWritingDay>& days, const QDate& last, int count);

// The totals of the `count` weeks ending with the week of `today`, oldest
// first; a week begins on `firstDay` and its row's Day is that first day.
QList<TWritingDay> WeeklyTotals(const QList<TWritingDay>& days, const QDate& today, int count,
                                Qt::DayOfWeek firstDay);

// The per-day table the statistics window copies: a heading line, then one
// line per day with a row, oldest first, today's always; columns date
// (yyyy-MM-dd), words written and minutes, separated by tabs; every line ended
// by a line feed. Plain digits, so that a spreadsheet reads the numbers.
QString HistoryTableText(const QList<TWritingDay>& days, const TWritingDay& today);

// The info bar's goal box.
struct TGoalInfo {
    QString Text; // empty: not shown
    bool Met = false;
};

// "Today: 620 / 1,000" (a goal in minutes: "Today: 25 / 30 minutes"), numbers
// in the writer's format; empty without a goal or with the box switched off.
TGoalInfo GoalInfoFor(const TWritingDay& today, const TSettings& settings);

// Everything the statistics window's History page shows, gathered by the
// caller in one go.
struct THistoryView {
    // Rows of the last year at least (all of them for the longest streak
    // ever), in any order; a row of today's date here gives way to Today.
    QList<TWritingDay> Days;
    TWritingDay Today; // Day is today's date
    TSessionFigures Session;
    TDailyGoal Goal;
};
