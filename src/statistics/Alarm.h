#pragma once

// The writing timer: its state (minutes, start time, words at the start), its
// one-shot timer, its arithmetic and its messages. The main window only asks
// the minutes and shows what this module words.
//
// Time left is counted in whole seconds: the seconds elapsed since the start
// are cut to a whole number before they are taken from the alarm's length, so
// the dialog's countdown and the timer agree to the second.

#include "settings/Settings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;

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

// One countdown at a time. While one is pending its timer (object name
// "tmrAlarm") runs towards the end fixed when it was set; Pause and Resume
// stop and restart the timer around the alarm's dialog without moving that end.
class TAlarm : public QObject {
    Q_OBJECT
public:
    explicit TAlarm(QObject* parent = nullptr);

    // An alarm is set and its end has not been told yet.
    bool Pending() const { return FPending; }
    // The last alarm set: its length, and when (null while none ever was).
    int Minutes() const { return FMinutes; }
    QDateTime StartTime() const { return FStartTime; }

    // Stops the timer; a pending alarm stays pending.
    void Pause();
    // Restarts the timer of a pending alarm: it fires at the end it was set
    // with, at once when that has passed.
    void Resume();
    // A new alarm of that many minutes from now, words being the document's
    // words now. Returns the message to show; nothing changes, and the
    // message is empty, for zero or fewer minutes.
    QString Set(int minutes, qint64 words, const TFormatSettings& format);
    // The writer stopped the alarm: the message to show.
    QString Stop();
    // Another document came: a pending alarm is gone, without a word.
    void Cancel();
    // The message at the end, words being the document's words then.
    QString TimeIsOver(qint64 words, const TFormatSettings& format) const;

signals:
    // The end came: the alarm is no longer pending. Fires once per alarm.
    void Expired();

private:
    void TimerFired();

    QTimer* FTimer;
    bool FPending = false;
    int FMinutes = 0;
    QDateTime FStartTime;
    qint64 FStartWords = 0;
};
