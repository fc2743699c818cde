#pragma once

#include <QDateTime>

// The program's one source of the present time, so that tests can set it.
namespace Clock {
QDateTime Now();
// Tests: a fixed time, or an invalid QDateTime to go back to the system clock.
void SetNowForTesting(const QDateTime& now);
// Tests: moves a fixed time on.
void AdvanceForTesting(qint64 msecs);
} // namespace Clock
