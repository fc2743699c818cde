// The timestamp pattern: any pattern formats without a crash, and text
// outside the braces of the nine tokens is copied as typed.
#include "FuzzSupport.h"
#include "aids/TimeStamp.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QDateTime moment(QDate(2026, 12, 16), QTime(9, 5, 7));
    const QString pattern = QString::fromUtf8(Bytes(data, size));
    const QString stamp = FormatTimeStamp(pattern, moment, QStringLiteral(":"));
    if (!pattern.contains(u'{'))
        FUZZ_CHECK(stamp == pattern);
    return 0;
}
