#pragma once

#include "settings/Settings.h"

#include <QRect>

// The arithmetic behind the editor's placement and its document format, kept
// apart from the widgets so that it can be checked on its own.

// What places the editor column on the screen.
struct TEditorPlacement {
    int ScreenWidth = 0;  // whole screen, pixels
    int ScreenHeight = 0; // whole screen, pixels
    int Dpi = 96;         // logical pixels per inch of the window's surface
    TWidthStyle WidthStyle = wsExact;
    double WidthExact = 0;
    double WidthMargin = 0;
    TLayoutUnits Units = luPixels;
    int TopMargin = 0; // pixels, whatever Units says
    int BottomMargin = 0;
    bool InfoVisible = false;
    TAlign InfoPosition = alBottom;
    int InfoHeight = 0;
};

// The layout values of the settings, with the screen and the info bar's height.
TEditorPlacement PlacementFromSettings(const TSettings& settings, int screenWidth, int screenHeight,
                                       int dpi, int infoHeight);

// The editor's rectangle in screen pixels. A column wider than the screen keeps
// its centre and gets a negative left edge; a width or height that the margins
// would make negative is 0.
QRect EditorRect(const TEditorPlacement& placement);

// The paragraph format of the document in whole points, from the main font's
// point size and the settings FirstIndent, SpaceAfter and LineSpacing.
struct TDocumentFormat {
    int FirstIndent = 0; // points
    int SpaceAfter = 0;  // points
    int LineSpacing = 0; // exact line pitch, points
    bool operator==(const TDocumentFormat&) const = default;
};

TDocumentFormat ComputeDocumentFormat(int fontSize, int firstIndent, int spaceAfter,
                                      int lineSpacing);

// The same values as QTextBlockFormat takes them. Qt's document layout scales
// fixed line heights and paragraph margins by the surface's logical dpi over 96
// itself, so those are points in 96-dpi pixels (4/3 per point) whatever the
// screen; the first-line indent is used unscaled, in pixels of the surface.
struct TBlockMetrics {
    qreal TextIndent = 0;   // pixels at the given dpi
    qreal BottomMargin = 0; // 96-dpi pixels
    qreal LineHeight = 0;   // 96-dpi pixels, QTextBlockFormat::FixedHeight
};

TBlockMetrics BlockMetrics(const TDocumentFormat& format, int dpiX);
