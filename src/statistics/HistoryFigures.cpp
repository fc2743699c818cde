/*
 * Computes pure functions over TWritingDay rows. ByDay merges rows of the same date into a map
 * ordered by date, which Streaks and HistoryTableText walk. DailyTotals and WeeklyTotals lay out
 * fixed date buckets and add each row into its bucket with Add. Goal checks go through
 * TDailyGoal::Progress and MetBy, which count minutes or net words according to the goal's unit.
 */
#include "statistics/HistoryFigures.h"

#include "settings/ApplyLanguage.h"
#include "statistics/InfoText.h"

#include <QCoreApplication>
#include <QMap>
#include <algorithm>

namespace {

// The rows added up by day; rows without a valid date are left out.
QMap<QDate, TWritingDay> ByDay(const QList<TWritingDay>& days) {
    QMap<QDate, TWritingDay> map;
    for (const TWritingDay& row : days) {
        if (!row.Day.isValid())
            continue;
        // The first row of a date creates a zeroed entry, and later rows of that date add into it.
        TWritingDay& sum = map[row.Day];
        sum.Day = row.Day;
        sum.Added += row.Added;
        sum.Removed += row.Removed;
        sum.Minutes += row.Minutes;
    }
    return map;
}

// Leaves total.Day alone, so a bucket keeps its own date.
void Add(TWritingDay& total, const TWritingDay& row) {
    total.Added += row.Added;
    total.Removed += row.Removed;
    total.Minutes += row.Minutes;
}

} // namespace

qint64 TDailyGoal::Progress(const TWritingDay& day) const {
    return Units == guMinutes ? day.Minutes : day.Words();
}

bool TDailyGoal::MetBy(const TWritingDay& day) const {
    // Without a goal this is always false, so an unset goal is never met, not even by zero
    // progress.
    return IsSet() && Progress(day) >= Amount;
}

TDailyGoal DailyGoalOf(const TSettings& settings) {
    return {settings.DailyGoal, settings.DailyGoalUnits};
}

TStreaks Streaks(const QList<TWritingDay>& days, const TDailyGoal& goal, const QDate& today) {
    TStreaks streaks;
    if (!goal.IsSet())
        return streaks;
    const QMap<QDate, TWritingDay> map = ByDay(days);
    const auto met = [&](const QDate& day) {
        const auto it = map.constFind(day);
        return it != map.cend() && goal.MetBy(*it);
    };

    // Today not met yet leaves yesterday's streak standing.
    QDate day = met(today) ? today : today.addDays(-1);
    // Walks back through consecutive met days; the first day without a met row ends the streak.
    while (met(day)) {
        ++streaks.Current;
        day = day.addDays(-1);
    }

    int run = 0;
    QDate previous;
    for (auto it = map.cbegin(); it != map.cend(); ++it) { // by date
        if (!goal.MetBy(*it)) {
            run = 0;
            continue;
        }
        // The run grows only when the previous met day is exactly one day earlier and the run was
        // not reset. For example, met on the 1st and 2nd, missed on the 3rd and met on the 4th
        // gives runs of 1, 2, 0 and 1.
        run = previous.isValid() && run > 0 && previous.daysTo(it.key()) == 1 ? run + 1 : 1;
        previous = it.key();
        streaks.Longest = std::max(streaks.Longest, run);
    }
    streaks.Longest = std::max(streaks.Longest, streaks.Current);
    return streaks;
}

QList<TWritingDay> DailyTotals(const QList<TWritingDay>& days, const QDate& last, int count) {
    QList<TWritingDay> totals;
    if (count <= 0 || !last.isValid())
        return totals;
    // The window ends on last: a count of 30 ending on the 30th starts on the 1st, and daysTo
    // gives each row's index.
    const QDate first = last.addDays(1 - count);
    totals.reserve(count);
    for (int i = 0; i < count; ++i)
        totals.append(TWritingDay{first.addDays(i)});
    for (const TWritingDay& row : days)
        if (row.Day.isValid() && row.Day >= first && row.Day <= last)
            Add(totals[first.daysTo(row.Day)], row);
    return totals;
}

QList<TWritingDay> WeeklyTotals(const QList<TWritingDay>& days, const QDate& today, int count,
                                Qt::DayOfWeek firstDay) {
    QList<TWritingDay> totals;
    if (count <= 0 || !today.isValid())
        return totals;
    // Steps back to the first day of this week. With today a Thursday (4) and a Monday start (1),
    // (4 - 1 + 7) % 7 = 3 days back; with a Sunday start (7), it is 4 days back.
    const QDate thisWeek = today.addDays(-((today.dayOfWeek() - int(firstDay) + 7) % 7));
    const QDate first = thisWeek.addDays(-7 * qint64(count - 1));
    const QDate last = thisWeek.addDays(6);
    totals.reserve(count);
    for (int i = 0; i < count; ++i)
        totals.append(TWritingDay{first.addDays(7 * qint64(i))});
    for (const TWritingDay& row : days)
        if (row.Day.isValid() && row.Day >= first && row.Day <= last)
            Add(totals[first.daysTo(row.Day) / 7], row);
    return totals;
}

QString HistoryTableText(const QList<TWritingDay>& days, const TWritingDay& today) {
    QMap<QDate, TWritingDay> map = ByDay(days);
    if (today.Day.isValid())
        map.insert(today.Day, today); // the live figures, not a stored row of the day
    const auto translate = [](const char* text) {
        return QCoreApplication::translate("HistoryFigures", text);
    };
    QString text =
        translate("Date") + u'\t' + translate("Words") + u'\t' + translate("Minutes") + u'\n';
    // Rows come out in date order because the map is ordered. QString::number gives digits without
    // grouping, whatever the writer's format.
    for (const TWritingDay& row : std::as_const(map))
        text += row.Day.toString(Qt::ISODate) + u'\t' + QString::number(row.Words()) + u'\t' +
                QString::number(row.Minutes) + u'\n';
    return text;
}

TGoalInfo GoalInfoFor(const TWritingDay& today, const TSettings& settings) {
    const TDailyGoal goal = DailyGoalOf(settings);
    // An empty TGoalInfo leaves the box hidden.
    if (!goal.IsSet() || !settings.GoalInfo)
        return {};
    const TFormatSettings& format = settings.FormatSettings;
    const QString done = FormatNumber(double(goal.Progress(today)), format);
    const QString amount = FormatNumber(goal.Amount, format);
    // The plural form for minutes is chosen by the goal amount; a goal in words shows the two
    // numbers only.
    const QString text =
        goal.Units == guMinutes
            ? TranslatePlural("Today: %1 / %2 minute", "Today: %1 / %2 minutes", goal.Amount)
                  .arg(done, amount)
            : QCoreApplication::translate("HistoryFigures", "Today: %1 / %2").arg(done, amount);
    return {text, goal.MetBy(today)};
}
