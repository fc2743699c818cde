#pragma once

#include <QDateTime>

// The program's one source of the present time, so that tests can set it.
namespace Clock {
QDateTime Now();
// The same instant as milliseconds since the epoch, without working out the
// local time: cheap enough for every keystroke.
qint64 NowMSecsSinceEpoch();
// Tests: a fixed time, or an invalid QDateTime to go back to the system clock.
void SetNowForTesting(const QDateTime& now);
// Tests: moves a fixed time on.
void AdvanceForTesting(qint64 msecs);
} // namespace Clock
