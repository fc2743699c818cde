/*
 * Turns the settings dialog's edit texts into numbers and back, and decides which typed keys the
 * number edits take, all without widgets. ReadWidth rebuilds the typed text as a plain dot-decimal
 * string of sign, digits and one separator, then hands it to the C locale's reader, so the
 * writer's separator never meets a locale-dependent parser. FormatWidth goes the other way.
 * ReadInteger underlies FontSizeOf, which PreviewFontSizeOf then bounds for drawing.
 */
#include "settings/SettingsEdits.h"

#include "settings/Settings.h"

#include <QLocale>
#include <algorithm>

namespace {
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

// QString::number always writes a dot, so the dot is swapped for the writer's separator: 2.5 with
// ',' gives "2,50".
QString FormatWidth(double value, QChar decimalSeparator) {
    QString text = QString::number(value, 'f', 2);
    return text.replace(u'.', decimalSeparator);
}

std::optional<double> ReadWidth(const QString& text, QChar decimalSeparator) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString normal;
    // A plus sign says nothing; the number reader is given none.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            normal += t[i];
        ++i;
    }
    bool digits = false;
    bool separator = false;
    for (; i < t.size(); ++i) {
        if (IsAsciiDigit(t[i])) {
            normal += t[i];
            digits = true;
        } else if (t[i] == decimalSeparator && !separator) {
            normal += u'.';
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or a lone separator ("-", ",") has no digits and is refused here.
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    if (!ok) {
        // "5." and ".5" are numbers to the writer; give the reader its zeros.
        QString padded = normal;
        if (padded.endsWith(u'.'))
            padded += u'0';
        // A sign before a bare separator needs its zero too: "-,5" becomes "-.5", then "-0.5".
        padded.replace(QStringLiteral("-."), QStringLiteral("-0."));
        if (padded.startsWith(u'.'))
            padded.prepend(u'0');
        const double again = QLocale::c().toDouble(padded, &ok);
        if (!ok)
            return std::nullopt;
        return again;
    }
    return value;
}

std::optional<int> ReadInteger(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A sign counts only in the first place, so "1-2" is refused before toInt sees it; a lone "+"
    // passes this loop but fails in toInt.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!IsAsciiDigit(t[i]) && !(i == 0 && (t[i] == u'+' || t[i] == u'-')))
            return std::nullopt;
    bool ok = false;
    const int value = t.toInt(&ok);
    // Values beyond int's range fail here as well: "99999999999" gives nothing.
    if (!ok)
        return std::nullopt;
    return value;
}

int FontSizeOf(const QString& text) {
    return ReadInteger(text).value_or(12);
}

int PreviewFontSizeOf(const QString& text) {
    const int size = FontSizeOf(text);
    // Examples: "0" and "-3" give 12, "2" gives 4, "1000" gives 400, and text holding no number
    // gives 12 through FontSizeOf.
    return size > 0 ? std::clamp(size, TSettings::MinFontSize, TSettings::MaxFontSize) : 12;
}

bool NumberKeyAllowed(QChar c) {
    // Codes below 32 are control characters, so keys such as Backspace that carry one still reach
    // the edit.
    return c.unicode() < 32 || c == u'+' || c == u'-' || IsAsciiDigit(c);
}

bool DecimalKeyAllowed(QChar c, const QString& text, QChar decimalSeparator) {
    // The check looks at the whole text as it stands, not at where the caret is.
    return NumberKeyAllowed(c) || (c == decimalSeparator && !text.contains(decimalSeparator));
}

int SortedInsertIndex(const QStringList& items, const QString& text) {
    int index = 0;
    // Comparing with <= places the new text after equal items: in ["a", "B", "c"], "b" goes at
    // index 2, after "B".
    while (index < items.size() && QString::compare(items[index], text, Qt::CaseInsensitive) <= 0)
        ++index;
    return index;
}
