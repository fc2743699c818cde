#pragma once

// The texts of the settings dialog's edits: how numbers are shown and read
// back, which typed characters the number edits take, and where a new quick
// text goes in the sorted list. No widgets.

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

// A width with two decimals and the given decimal separator (900 gives "900,00").
QString FormatWidth(double value, QChar decimalSeparator);
// A width typed with the given decimal separator: an optional sign, digits and
// at most one separator, with at least one digit ("850,5", "+12", ",5").
// Nothing when the text is not such a number (empty, only a sign, "1.2.3").
std::optional<double> ReadWidth(const QString& text, QChar decimalSeparator);

// A whole decimal number, blanks around it allowed; nothing otherwise.
std::optional<int> ReadInteger(const QString& text);
// The size a size list's text stands for: the number it holds, 12 when it
// holds none.
int FontSizeOf(const QString& text);
// The size the preview draws: as above, and 12 as well for a size of 0 or
// less, which no face can be drawn at; other sizes are kept within the sizes
// a font setting can have (an enormous face would cost the preview gigabytes).
int PreviewFontSizeOf(const QString& text);

// Whether a typed character may go into a number edit: control characters,
// "+", "-" and the digits 0 to 9.
bool NumberKeyAllowed(QChar c);
// The same for a decimal edit that holds text: also the decimal separator,
// while the text does not hold one yet.
bool DecimalKeyAllowed(QChar c, const QString& text, QChar decimalSeparator);

// Where text goes in a list sorted without regard to letter case: after every
// item that is not greater than it.
int SortedInsertIndex(const QStringList& items, const QString& text);
