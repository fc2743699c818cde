#include "editor/EditorLayout.h"

#include <algorithm>
#include <limits>

namespace {

// Truncates towards zero, as the widths are specified.
int Truncate(double value) {
    return static_cast<int>(value);
}

int WidthInPixels(double width, TLayoutUnits units, int dpi) {
    switch (units) {
    case luCentimeters:
        return Truncate(dpi * width / 2.54);
    case luInches:
        return Truncate(dpi * width);
    case luPixels:
        break;
    }
    return Truncate(width);
}

// numerator / denominator rounded to the nearest integer, a half going to the
// even neighbour; denominator > 0. Integer arithmetic keeps 15.5 from turning
// into 15.4999... on the way.
long long RoundHalfEven(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    if (remainder < 0) { // floor division for negative numerators
        remainder += denominator;
        --quotient;
    }
    const long long twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient % 2 != 0)))
        ++quotient;
    return quotient;
}

int ToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

} // namespace

TEditorPlacement PlacementFromSettings(const TSettings& settings, int screenWidth, int screenHeight,
                                       int dpi, int infoHeight) {
    TEditorPlacement p;
    p.ScreenWidth = screenWidth;
    p.ScreenHeight = screenHeight;
    p.Dpi = dpi;
    p.WidthStyle = settings.WidthStyle;
    p.WidthExact = settings.WidthExact;
    p.WidthMargin = settings.WidthMargin;
    p.Units = settings.Units;
    p.TopMargin = settings.TopMargin;
    p.BottomMargin = settings.BottomMargin;
    p.InfoVisible = settings.InfoVisible;
    p.InfoPosition = settings.InfoPosition;
    p.InfoHeight = infoHeight;
    return p;
}

QRect EditorRect(const TEditorPlacement& p) {
    const int exact = WidthInPixels(p.WidthExact, p.Units, p.Dpi);
    const int margin = WidthInPixels(p.WidthMargin, p.Units, p.Dpi);

    int left = 0;
    switch (p.WidthStyle) {
    case wsExact:
        left = (p.ScreenWidth - exact) / 2; // C++ division truncates towards zero
        break;
    case wsMargin:
        left = margin;
        break;
    case wsScreen:
        left = 0;
        break;
    }
    const int width = p.ScreenWidth - 2 * left;

    int top = p.TopMargin;
    int height = p.ScreenHeight - p.TopMargin - p.BottomMargin;
    if (p.InfoVisible) {
        if (p.InfoPosition == alTop)
            top += p.InfoHeight;
        height -= p.InfoHeight;
    }
    return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

TDocumentFormat ComputeDocumentFormat(int fontSize, int firstIndent, int spaceAfter,
                                      int lineSpacing) {
    // In 64 bits: a font size from the configuration file is not bounded, and the
    // products of two ints must not overflow.
    TDocumentFormat f;
    f.FirstIndent = firstIndent;
    f.SpaceAfter = ToInt(static_cast<long long>(fontSize) * spaceAfter / 100); // truncating
    // size * (LineSpacing * 1.2) / 100 == size * LineSpacing * 12 / 1000
    f.LineSpacing = ToInt(RoundHalfEven(static_cast<long long>(fontSize) * lineSpacing * 12, 1000));
    return f;
}

TBlockMetrics BlockMetrics(const TDocumentFormat& format, int dpiX) {
    TBlockMetrics m;
    m.TextIndent = format.FirstIndent * qreal(dpiX) / 72.0;
    m.BottomMargin = format.SpaceAfter * 96.0 / 72.0;
    m.LineHeight = format.LineSpacing * 96.0 / 72.0;
    return m;
}
