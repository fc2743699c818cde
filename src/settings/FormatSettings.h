#pragma once

#include "settings/Settings.h"

#include <QChar>
#include <QString>

// The number and time formats of the interface language. Three texts of the
// catalogue carry them: the translation of "h:mm am/pm" is the clock's time
// format, the last character of the translation of "Thousands: ," is the
// thousands separator and that of "Decimal: ." the decimal separator.
// Separators that a number could not be read back with (a digit, a sign, or
// both the same) are refused: both stay "," and ".", and problem, when given,
// gets a message saying so (else it is emptied).
TFormatSettings MakeFormatSettings(QString* problem = nullptr);
// Whether the two separators leave every number readable.
bool AreUsableSeparators(QChar thousands, QChar decimal);

// A time format in the catalogue's notation (h, hh: hour, 12-hour when an
// am/pm marker is present; n, nn or m, mm: minutes; s, ss: seconds; z, zzz:
// milliseconds; am/pm, AM/PM, a/p, ampm: the marker; ":" the time separator;
// text in quotes as it is) turned into the toolkit's QTime format. Letters
// are case-insensitive, as in that notation; anything else is kept as text.
QString TimeFormatToQt(const QString& format, QChar timeSeparator = u':');

// The system's time separator (":" when the system format shows none).
QChar SystemTimeSeparator();
