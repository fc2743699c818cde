/*
 * Gives the present time from a fixed test value while one is valid, else from the system clock.
 */
#include "base/Clock.h"

namespace {
QDateTime fixedNow;
}

QDateTime Clock::Now() {
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

qint64 Clock::NowMSecsSinceEpoch() {
    return fixedNow.isValid() ? fixedNow.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void Clock::SetNowForTesting(const QDateTime& now) {
    fixedNow = now;
}

// Does nothing while no fixed time is set.
void Clock::AdvanceForTesting(qint64 msecs) {
    if (fixedNow.isValid())
        fixedNow = fixedNow.addMSecs(msecs);
}
