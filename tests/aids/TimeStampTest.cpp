/*
 * Checks that FormatTimeStamp replaces brace tokens in a pattern with parts of a given moment,
 * puts the given separator between hours and minutes, and copies every other character unchanged.
 * It also checks that TimeSeparator takes that separator from a locale's time format. The cases
 * build their moments with a small helper and compare each result with an expected string.
 */
#include "aids/TimeStamp.h"

#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace {

// Every moment built here falls on the same day, so the cases that use it differ only in the time
// of day.
QDateTime At(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
}

} // namespace

// The table sets the tokens out. {y}, {m} and {d} give year, month and day without padding, and
// {D} and {M} pad to two digits. {t} is the 24-hour time. {a} is the 12-hour time with am or pm,
// where hour 0 reads as 12 am and hour 12 as 12 pm. {n} gives a carriage return and {s} gives
// two-digit seconds.
TEST(FormatTimeStamp, ExpandsTheTokensOfATable) {
    const QString colon = QStringLiteral(":");
    struct TCase {
        QString Pattern;
        QDateTime Moment;
        QString Separator;
        QString Expected;
    };
    const QDateTime morning = At(9, 5, 7);
    const QDateTime march = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    const std::vector<TCase> cases = {
        {"{y}/{m}/{d}", morning, colon, "2026/12/14"},
        {"{y}/{m}/{d}", march, colon, "2026/3/4"},
        {"{D}.{M}.{y}", march, colon, "04.03.2026"},
        {"{D}.{M}.{y} {t}", morning, colon, "14.12.2026 09:05"},
        {"{t}", morning, QStringLiteral("."), "09.05"},
        {"{a}", At(21, 5), colon, "09:05 pm"},
        {"{a}", At(0, 30), colon, "12:30 am"},
        {"{a}", At(12, 0), colon, "12:00 pm"},
        {"{a}", At(11, 59), QStringLiteral("."), "11.59 am"},
        {"{y}{n}{s}", morning, colon, "2026\r07"},
        {"{d}{d} and {d}", morning, colon, "1414 and 14"},
        // Other letters and the other case are plain text, braces and all.
        {"{Y} {T} {x} {} {", morning, colon, "{Y} {T} {x} {} {"},
        {"{{y}}", morning, colon, "{2026}"},
        // Text that looks like format codes is copied, quotes too.
        {"yyyy hh:mm \"am/pm\" 'q'", morning, colon, "yyyy hh:mm \"am/pm\" 'q'"},
        {"\"{t}\"", morning, colon, "\"09:05\""},
        {"", morning, colon, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatTimeStamp(c.Pattern, c.Moment, c.Separator), c.Expected)
            << c.Pattern.toStdString();
}

// Each of the 20000 repetitions expands only its {y}. The quote and the braced control character
// stay literal, and the final lone brace is kept.
TEST(FormatTimeStamp, LongAndOddPatternsAreCopied) {
    // Every character of a long pattern of braces, quotes and stray tokens.
    QString pattern;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        pattern += QStringLiteral("\"{y}{\x01}");
        expected += QStringLiteral("\"2026{\x01}");
    }
    pattern += u'{';
    expected += u'{';
    EXPECT_EQ(FormatTimeStamp(pattern, At(1, 2), QStringLiteral(":")), expected);
}

TEST(TimeSeparator, ComesFromTheLocaleTimeFormat) {
    EXPECT_EQ(TimeSeparator(QLocale::c()), ":");
    EXPECT_EQ(TimeSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), ":");
    // Finnish writes 9.05.
    EXPECT_EQ(TimeSeparator(QLocale(QLocale::Finnish, QLocale::Finland)), ".");
}
