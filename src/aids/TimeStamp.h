#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Timestamps typed by F5: the moment laid out by the writer's pattern.
//
// The pattern is free text with nine tokens, matched with case:
//   {y} year (four digits)        {m} month 1-12        {d} day 1-31
//   {M} month 01-12               {D} day 01-31
//   {t} hour 00-23, separator, minute 00-59
//   {a} hour 01-12, separator, minute, a space, "am" or "pm"
//   {s} second 00-59              {n} a line break (CR)
// Everything else, double quotes included, is copied as typed.
QString FormatTimeStamp(const QString& pattern, const QDateTime& moment,
                        const QString& timeSeparator);

// The separator between hours and minutes in the locale's short time format
// (":" when the format shows none).
QString TimeSeparator(const QLocale& locale);
