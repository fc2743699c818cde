#include "settings/FormatSettings.h"

#include "settings/ApplyLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

const char* const Context = "FormatSettings";

// Text shown as it is in a QTime format: in quotes, with a quote written as
// two quotes outside them (the toolkit does not read them inside).
QString Quoted(const QString& text) {
    QString quoted;
    bool open = false;
    for (const QChar c : text) {
        if (c == u'\'') {
            if (open)
                quoted += u'\'';
            open = false;
            quoted += QStringLiteral("''");
        } else {
            if (!open)
                quoted += u'\'';
            open = true;
            quoted += c;
        }
    }
    if (open)
        quoted += u'\'';
    return quoted;
}

bool StartsWithAt(const QString& text, qsizetype at, QLatin1StringView word) {
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The last character of a translation: "Thousands: ." gives ".".
QChar LastCharacter(const char* carrier, QChar fallback) {
    const QString text = QCoreApplication::translate(Context, carrier);
    return text.isEmpty() ? fallback : text.back();
}

} // namespace

QString TimeFormatToQt(const QString& format, QChar timeSeparator) {
    QString qt;
    qsizetype i = 0;
    const auto run = [&](QChar letter) {
        qsizetype n = 0;
        while (i + n < format.size() && format[i + n].toLower() == letter)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (StartsWithAt(format, i, QLatin1StringView("am/pm"))) {
            qt += c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 5;
        } else if (StartsWithAt(format, i, QLatin1StringView("a/p"))) {
            qt += c.isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 3;
        } else if (StartsWithAt(format, i, QLatin1StringView("ampm"))) {
            qt += QStringLiteral("AP");
            i += 4;
        } else if (lower == u'h' || lower == u'n' || lower == u'm' || lower == u's') {
            const qsizetype n = run(lower);
            const QChar out = lower == u'n' ? u'm' : lower;
            qt += QString(n >= 2 ? 2 : 1, out);
            i += n;
        } else if (lower == u'z') {
            const qsizetype n = run(lower);
            qt += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            i += n;
        } else if (c == u':') {
            qt += Quoted(QString(timeSeparator));
            ++i;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            const QString literal = format.mid(i + 1, stop - i - 1);
            if (!literal.isEmpty())
                qt += Quoted(literal);
            i = end < 0 ? format.size() : end + 1;
        } else if (c.isLetter()) {
            qt += Quoted(QString(c)); // no meaning in a time: shown as it is
            ++i;
        } else {
            qt += c;
            ++i;
        }
    }
    return qt;
}

QChar SystemTimeSeparator() {
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // The first character after the hour that is neither a letter nor a quote.
    const qsizetype hour = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (hour < 0)
        return u':';
    for (qsizetype i = hour; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
        if (c.isSpace())
            break;
    }
    return u':';
}

bool AreUsableSeparators(QChar thousands, QChar decimal) {
    // A digit or a sign would be read as part of the number: "850.53" shown
    // with the decimal separator "0" reads back as 850053.
    const auto usable = [](QChar c) {
        return !c.isDigit() && c != u'+' && c != u'-' && c != QChar(0x2212); // minus sign
    };
    return usable(thousands) && usable(decimal) && thousands != decimal;
}

TFormatSettings MakeFormatSettings(QString* problem) {
    TFormatSettings format;
    // The am/pm words come from the format as the catalogue writes it, not
    // from the system, so the time is read with the neutral locale.
    format.Locale = QLocale::c();
    // TRANSLATORS: the clock's time format of the language: h or hh the hour
    // (of 12 with am/pm, else of 24), mm the minutes, am/pm the marker.
    const QString time = QCoreApplication::translate(Context, "h:mm am/pm");
    format.LongTimeFormat = TimeFormatToQt(time, SystemTimeSeparator());
    // TRANSLATORS: the last character is the language's thousands separator.
    format.ThousandSeparator =
        LastCharacter(QT_TRANSLATE_NOOP("FormatSettings", "Thousands: ,"), u',');
    // TRANSLATORS: the last character is the language's decimal separator.
    format.DecimalSeparator =
        LastCharacter(QT_TRANSLATE_NOOP("FormatSettings", "Decimal: ."), u'.');
    if (problem)
        problem->clear();
    if (!AreUsableSeparators(format.ThousandSeparator, format.DecimalSeparator)) {
        if (problem)
            *problem = QCoreApplication::translate(
                           Context, "The translation file %1 gives the thousands separator "
                                    "\"%2\" and the decimal separator \"%3\". A separator "
                                    "must be neither a digit nor a sign, and the two must "
                                    "differ: \",\" and \".\" are used instead.")
                           .arg(BoundCatalogue(), QString(format.ThousandSeparator),
                                QString(format.DecimalSeparator));
        format.ThousandSeparator = u',';
        format.DecimalSeparator = u'.';
    }
    return format;
}
