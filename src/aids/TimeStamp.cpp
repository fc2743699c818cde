/*
 * Expands a stamp pattern in one left-to-right scan: each brace, letter, brace group whose letter
 * is known becomes part of the moment, and every other character is copied unchanged.
 * TimeSeparator reads the hour-to-minute separator out of the locale's short time format, and
 * callers pass that string into FormatTimeStamp for the {t} and {a} tokens.
 */
#include "aids/TimeStamp.h"

namespace {

QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

QString FormatTimeStamp(const QString& pattern, const QDateTime& moment,
                        const QString& timeSeparator) {
    // The moment is split once, so every token of one stamp tells the same instant.
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString stamp;
    stamp.reserve(pattern.size() + 16);
    const qsizetype size = pattern.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = pattern.at(i);
        // A brace opens a token only when a closing brace sits two places on. An unknown letter
        // falls to the default case, so "{x}" or a lone "{" is copied as typed. For example,
        // "{D}.{M}" on 5 March gives "05.03".
        if (c == u'{' && i + 2 < size && pattern.at(i + 2) == u'}') {
            bool token = true;
            switch (pattern.at(i + 1).unicode()) {
            case u'y':
                stamp += QString::number(date.year()).rightJustified(4, u'0');
                break;
            case u'm':
                stamp += QString::number(date.month());
                break;
            case u'd':
                stamp += QString::number(date.day());
                break;
            case u'M':
                stamp += TwoDigits(date.month());
                break;
            case u'D':
                stamp += TwoDigits(date.day());
                break;
            case u't':
                stamp += TwoDigits(time.hour()) + timeSeparator + TwoDigits(time.minute());
                break;
            case u'a': {
                // The 12-hour clock: hour 0 gives "12 am", hour 12 gives "12 pm", and hour 13
                // gives "01 pm".
                const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
                stamp += TwoDigits(hour) + timeSeparator + TwoDigits(time.minute()) +
                         (time.hour() < 12 ? QStringLiteral(" am") : QStringLiteral(" pm"));
                break;
            }
            case u's':
                stamp += TwoDigits(time.second());
                break;
            case u'n':
                stamp += u'\r';
                break;
            default:
                token = false;
                break;
            }
            if (token) {
                // This skips the letter and the closing brace; the loop's ++i then steps past
                // them.
                i += 2;
                continue;
            }
        }
        stamp += c;
    }
    return stamp;
}

QString TimeSeparator(const QLocale& locale) {
    // What stands between the hour and the minute codes, quotes removed:
    // "HH:mm" gives ":", "H.mm" gives ".".
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype start = 0;
    // This finds the first hour code. A format with no h or H gives ":".
    while (start < format.size() && format.at(start) != u'h' && format.at(start) != u'H')
        ++start;
    if (start == format.size())
        return QStringLiteral(":");
    while (start < format.size() && (format.at(start) == u'h' || format.at(start) == u'H'))
        ++start;
    const qsizetype minute = format.indexOf(u'm', start);
    if (minute < 0)
        return QStringLiteral(":");
    // For "h.mm a", start stops at index 1, just after the h, and the m is found at index 2, so
    // the separator is ".".
    QString separator = format.mid(start, minute - start);
    separator.remove(u'\'');
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}
