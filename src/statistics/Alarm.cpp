#include "statistics/Alarm.h"

#include "base/Clock.h"
#include "settings/ApplyLanguage.h"
#include "statistics/InfoText.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace {

const char* const Context = "Alarm";

QString TwoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

} // namespace

qint64 AlarmSecondsLeft(int minutes, const QDateTime& start) {
    // msecsTo works on absolute time, so a change of daylight saving time while
    // the alarm runs moves neither its end nor the countdown. Division cuts
    // towards zero, as the whole-second rule wants.
    const qint64 elapsed = start.isValid() ? start.msecsTo(Clock::Now()) / 1000 : 0;
    return qint64(minutes) * 60 - elapsed;
}

qint64 AlarmTimeLeftMs(int minutes, const QDateTime& start) {
    return std::max<qint64>(0, AlarmSecondsLeft(minutes, start)) * 1000;
}

QString RemainingTimeText(int minutes, const QDateTime& start) {
    if (!start.isValid())
        return QStringLiteral("00:00:00");
    // An end already passed (the dialog was open when the time ran out) shows
    // zero rather than negative parts.
    const qint64 s = std::max<qint64>(0, AlarmSecondsLeft(minutes, start));
    const qint64 hours = s / 3600;
    return TwoDigits(hours) + u':' + TwoDigits(s / 60 - 60 * hours) + u':' +
           TwoDigits(s - 60 * (s / 60));
}

QString AlarmSetText(int minutes, const TFormatSettings& format) {
    return TranslatePlural("Alarm set to %1 minute", "Alarm set to %1 minutes", minutes)
        .arg(FormatNumber(minutes, format));
}

QString AlarmStoppedText() {
    return QCoreApplication::translate(Context, "Alarm stopped");
}

QString TimeIsOverText(qint64 words, int minutes, const TFormatSettings& format) {
    // Each number takes its own plural form; the sentence joins the two.
    return QCoreApplication::translate(Context, "Time is over! (%1 in %2)")
        .arg(
            TranslatePlural("%1 word", "%1 words", words).arg(FormatNumber(double(words), format)),
            TranslatePlural("%1 minute", "%1 minutes", minutes).arg(FormatNumber(minutes, format)));
}

TAlarm::TAlarm(QObject* parent) : QObject(parent), FTimer(new QTimer(this)) {
    FTimer->setObjectName(QStringLiteral("tmrAlarm"));
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TAlarm::TimerFired);
}

void TAlarm::Pause() {
    FTimer->stop();
}

void TAlarm::Resume() {
    if (FPending)
        FTimer->start(int(AlarmTimeLeftMs(FMinutes, FStartTime)));
}

QString TAlarm::Set(int minutes, qint64 words, const TFormatSettings& format) {
    if (minutes <= 0)
        return QString();
    FMinutes = minutes;
    FStartTime = Clock::Now();
    FStartWords = words;
    FPending = true;
    Resume();
    return AlarmSetText(FMinutes, format);
}

QString TAlarm::Stop() {
    Cancel();
    return AlarmStoppedText();
}

void TAlarm::Cancel() {
    FTimer->stop();
    FPending = false;
}

QString TAlarm::TimeIsOver(qint64 words, const TFormatSettings& format) const {
    return TimeIsOverText(words - FStartWords, FMinutes, format);
}

void TAlarm::TimerFired() {
    FTimer->stop();
    FPending = false;
    emit Expired();
}
