/*
 * Converts the configuration's 0x00BBGGRR colours and its font values to Qt's types and back.
 */
#include "desktop/FontColor.h"

QColor ColorOf(TColor color) {
    // Red is the low byte: 0x0000FF gives pure red.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ColorValueOf(const QColor& color) {
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

QFont FontOf(const TFontValue& font) {
    QFont result(font.Name);
    // A size of zero or less keeps the font's default point size.
    if (font.Size > 0)
        result.setPointSize(font.Size);
    result.setBold(font.Style & fsBold);
    result.setItalic(font.Style & fsItalic);
    result.setUnderline(font.Style & fsUnderline);
    result.setStrikeOut(font.Style & fsStrikeOut);
    return result;
}
