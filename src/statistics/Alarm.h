#pragma once

// The writing timer's arithmetic and messages. The main window holds the alarm
// state (minutes, start time, words at the start) and its one-shot timer; this
// module says how long is left and what to tell the writer.
//
// Time left is counted in whole seconds: the seconds elapsed since the start
// are cut to a whole number before they are taken from the alarm's length, so
// the dialog's countdown and the timer agree to the second.

#include "settings/Settings.h"

#include <QDateTime>
#include <QString>

// Seconds left of an alarm of that many minutes set at start, by the program's
// clock (Clock::Now). Negative once the end has passed.
qint64 AlarmSecondsLeft(int minutes, const QDateTime& start);

// When the pending alarm's timer must fire, in milliseconds from now: the
// seconds left, or 0 (fire at once) when its end has already passed.
qint64 AlarmTimeLeftMs(int minutes, const QDateTime& start);

// The time left as "hh:mm:ss" (hours may run past two digits). "00:00:00" for
// an alarm never set (a null start) and for one whose end has passed.
QString RemainingTimeText(int minutes, const QDateTime& start);

// The info-bar messages, translated, numbers in the writer's number format.
QString AlarmSetText(int minutes, const TFormatSettings& format);
QString AlarmStoppedText();
// words: the words written since the alarm was set (negative after deletions).
QString TimeIsOverText(qint64 words, int minutes, const TFormatSettings& format);
