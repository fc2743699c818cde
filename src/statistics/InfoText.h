#pragma once

// The texts of the info bar, composed without the bar: the number format every
// count is shown in, the count units, the partial-count items and the whole
// statistics line. Every text goes through the translation lookup when it is
// built, so the line follows the interface language.

#include "settings/Settings.h"
#include "statistics/Statistics.h"

#include <QString>

// A number as the writer sees it: rounded to a whole number (halves away from
// zero), digits grouped by three with the thousands separator of the format (no
// grouping when the separator is the null character), "-" before negative
// numbers. Values beyond any integer type are written in full; a value that is
// not a number shows "NAN", infinities "INF" and "-INF".
QString FormatNumber(double value, const TFormatSettings& format);

// The translated word of a count unit ("words", "pages", ...). A unit outside
// the enumeration reads as words.
QString UnitWord(int unit);

// A count with its unit, in the unit's singular or plural as the language's
// rule gives for the number ("1 page", "412 words"); the number is formatted.
QString UnitCountText(int unit, double count, const TFormatSettings& format);

// The count a unit reads: Pages rounded up to a whole number (and left as it is
// when it is not finite), the other units their count. A unit outside the
// enumeration reads Words. A double, so that a page count beyond 32 bits keeps
// its value.
double UnitCount(const TTextStatistics& statistics, int unit);

// One partial-count item: "<name>: <count in unit minus base> <unit word>"; the
// difference is negative when the base is above the count.
QString PartialCountText(const QString& name, int base, int unit, const TTextStatistics& statistics,
                         const TFormatSettings& format);

// The info bar's statistics line for these counts and settings: the enabled
// count items, then the progress towards the target, then the partial counts,
// separated by four spaces.
QString InfoStatisticsText(const TTextStatistics& statistics, const TSettings& settings);
