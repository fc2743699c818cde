#include "statistics/InfoText.h"

#include "settings/ApplyLanguage.h"

#include <QCoreApplication>
#include <cmath>

namespace {

const char* const Context = "InfoText";

QString Translate(const char* text) {
    return QCoreApplication::translate(Context, text);
}

bool IsUnit(int unit) {
    return unit >= cuWords && unit <= cuNonSpaces;
}

// Between the items of the line; not part of any translated text.
const QString Separator = QStringLiteral("    ");

} // namespace

QString FormatNumber(double value, const TFormatSettings& format) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const double rounded = std::round(value); // halves away from zero
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    const QChar separator = format.ThousandSeparator;
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (rounded < 0) // never "-0": -0.4 rounds to a zero without sign
        text += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && !separator.isNull())
            text += separator;
        text += digits[i];
    }
    return text;
}

QString UnitWord(int unit) {
    switch (IsUnit(unit) ? unit : cuWords) {
    case cuPages:
        return Translate("pages");
    case cuParagraphs:
        return Translate("paragraphs");
    case cuLines:
        return Translate("lines");
    case cuCharacters:
        return Translate("characters");
    case cuNonSpaces:
        return Translate("non spaces");
    default:
        return Translate("words");
    }
}

QString UnitCountText(int unit, double count, const TFormatSettings& format) {
    // The form follows the number as shown: 0.6 pages show as "1 page"; a
    // count that is not a number takes the plural.
    const double rounded = std::round(count);
    const qint64 n = std::isfinite(rounded) && std::fabs(rounded) < 1e18 ? qint64(rounded) : 2;
    const QString number = FormatNumber(count, format);
    switch (IsUnit(unit) ? unit : cuWords) {
    case cuPages:
        return TranslatePlural("%1 page", "%1 pages", n).arg(number);
    case cuParagraphs:
        return TranslatePlural("%1 paragraph", "%1 paragraphs", n).arg(number);
    case cuLines:
        return TranslatePlural("%1 line", "%1 lines", n).arg(number);
    case cuCharacters:
        return TranslatePlural("%1 character", "%1 characters", n).arg(number);
    case cuNonSpaces:
        return TranslatePlural("%1 non space", "%1 non spaces", n).arg(number);
    default:
        return TranslatePlural("%1 word", "%1 words", n).arg(number);
    }
}

double UnitCount(const TTextStatistics& statistics, int unit) {
    switch (IsUnit(unit) ? unit : cuWords) {
    case cuPages:
        return std::ceil(statistics.Pages); // NaN and infinities stay as they are
    case cuParagraphs:
        return statistics.Paragraphs;
    case cuLines:
        return statistics.Lines;
    case cuCharacters:
        return statistics.Characters;
    case cuNonSpaces:
        return statistics.NonSpaces;
    default:
        return statistics.Words;
    }
}

QString PartialCountText(const QString& name, int base, int unit, const TTextStatistics& statistics,
                         const TFormatSettings& format) {
    // One pass over the pattern, so that a "%2" inside the user's name stays text.
    return Translate("%1: %2").arg(name,
                                   UnitCountText(unit, UnitCount(statistics, unit) - base, format));
}

QString InfoStatisticsText(const TTextStatistics& s, const TSettings& settings) {
    const TFormatSettings& format = settings.FormatSettings;
    QString line;
    if (settings.WordsInfo)
        line += Separator + Translate("Words: %1").arg(FormatNumber(s.Words, format));
    if (settings.PagesInfo)
        line += Separator + Translate("Pages: %1").arg(FormatNumber(UnitCount(s, cuPages), format));
    if (settings.LinesInfo)
        line += Separator + Translate("Lines: %1").arg(FormatNumber(s.Lines, format));
    if (settings.ParagraphsInfo)
        line += Separator + Translate("Paragraphs: %1").arg(FormatNumber(s.Paragraphs, format));
    if (settings.CharactersInfo)
        line += Separator +
                Translate("Characters: %1 / %2")
                    .arg(FormatNumber(s.NonSpaces, format), FormatNumber(s.Characters, format));
    // Trimmed before the target is appended: with every item off, a target line
    // still begins with its separator.
    line = TrimForCount(line).toString();

    if (settings.TargetCount > 0) {
        // The target reads the page count as it is, not rounded up.
        const int unit = settings.TargetCountUnits;
        const double count = unit == cuPages ? s.Pages : UnitCount(s, unit);
        const double percent = count * 100 / settings.TargetCount;
        line += Separator + Translate("Done: %1% of %2")
                                .arg(FormatNumber(percent, format),
                                     UnitCountText(unit, settings.TargetCount, format));
    }

    for (int n = 1; n <= 4; ++n) {
        const int base = settings.BaseCount[n - 1];
        if (base == 0) // a base of 0 means the partial count is off
            continue;
        QString name = settings.BaseCountName[n - 1];
        if (name.isEmpty())
            name = Translate("Partial") + u' ' + QString::number(n);
        line += Separator + PartialCountText(name, base, settings.BaseCountUnits[n - 1], s, format);
    }
    return line;
}
