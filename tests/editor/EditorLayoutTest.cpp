/*
 * Checks the editor's placement on the screen and its paragraph metrics against tables of inputs
 * and expected numbers. EditorRect turns a TEditorPlacement into a rectangle: the width style and
 * units set the horizontal span, and the margins and info bar set the vertical one.
 * PlacementFromSettings fills a placement from TSettings plus screen size, dpi and info bar
 * height, and its result is checked through EditorRect. ComputeDocumentFormat gives indent, space
 * after and line height in points, and BlockMetrics turns them into lengths for Qt.
 */
#include "editor/EditorLayout.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Only the screen size and dpi are set; every other field keeps its default, so each test sets the
// ones it checks.
TEditorPlacement Screen(int width, int height, int dpi = 96) {
    TEditorPlacement p;
    p.ScreenWidth = width;
    p.ScreenHeight = height;
    p.Dpi = dpi;
    return p;
}

} // namespace

TEST(EditorLayout, HorizontalPlacement) {
    struct Case {
        const char* name;
        TWidthStyle style;
        TLayoutUnits units;
        double exact, margin;
        int screenWidth, dpi;
        int left, width;
    };
    // The span is centred: left is (screen width - span) / 2, truncated towards zero, and the
    // width is the screen width less twice that, so an odd remainder widens the editor by one
    // pixel (1281 - 900 = 381, left 190, width 901). Inches and centimetres become dpi times the
    // length (divided by 2.54 for centimetres), truncated: 6.5 in at 120 dpi is 780, so left is
    // 250. A margin wider than half the screen gives width 0.
    const Case cases[] = {
        {"exact pixels", wsExact, luPixels, 900, 0, 1280, 96, 190, 900},
        {"exact pixels, odd rest", wsExact, luPixels, 900, 0, 1281, 96, 190, 901},
        {"exact pixels, fraction dropped", wsExact, luPixels, 900.9, 0, 1280, 96, 190, 900},
        // 96 * 20 / 2.54 = 755.9 -> 755; (1280 - 755) / 2 = 262; 1280 - 524 = 756
        {"exact centimetres", wsExact, luCentimeters, 20, 0, 1280, 96, 262, 756},
        {"exact inches", wsExact, luInches, 6.5, 0, 1280, 120, 250, 780},
        {"wider than the screen", wsExact, luPixels, 1500, 0, 1280, 96, -110, 1500},
        // (1280 - 1501) / 2 = -110.5, truncated towards zero
        {"wider, odd", wsExact, luPixels, 1501, 0, 1280, 96, -110, 1500},
        {"margin pixels", wsMargin, luPixels, 900, 85, 1280, 96, 85, 1110},
        // 96 * 2 / 2.54 = 75.6 -> 75
        {"margin centimetres", wsMargin, luCentimeters, 0, 2, 1280, 96, 75, 1130},
        {"margin inches", wsMargin, luInches, 0, 1.5, 1920, 120, 180, 1560},
        {"margin wider than half the screen", wsMargin, luPixels, 0, 700, 1280, 96, 700, 0},
        {"screen", wsScreen, luPixels, 900, 85, 1280, 96, 0, 1280},
    };
    for (const Case& c : cases) {
        TEditorPlacement p = Screen(c.screenWidth, 1024, c.dpi);
        p.WidthStyle = c.style;
        p.Units = c.units;
        p.WidthExact = c.exact;
        p.WidthMargin = c.margin;
        const QRect r = EditorRect(p);
        EXPECT_EQ(r.left(), c.left) << c.name;
        EXPECT_EQ(r.width(), c.width) << c.name;
    }
}

// Top is TopMargin, plus the bar's height when the bar shows at the top; height is the screen less
// both margins and, when visible, the bar wherever it sits.
TEST(EditorLayout, VerticalPlacementWithInfoBar) {
    struct Case {
        const char* name;
        bool visible;
        TAlign position;
        int top, height;
    };
    // Screen 1024 high, TopMargin 10, BottomMargin 5, info bar 20 high.
    const Case cases[] = {
        {"info bar at the top", true, alTop, 30, 989},
        {"info bar at the bottom", true, alBottom, 10, 989},
        {"info bar hidden", false, alTop, 10, 1009},
    };
    for (const Case& c : cases) {
        TEditorPlacement p = Screen(1280, 1024);
        p.WidthStyle = wsScreen;
        p.Units = luInches; // margins stay pixels whatever the units
        p.TopMargin = 10;
        p.BottomMargin = 5;
        p.InfoVisible = c.visible;
        p.InfoPosition = c.position;
        p.InfoHeight = 20;
        const QRect r = EditorRect(p);
        EXPECT_EQ(r.top(), c.top) << c.name;
        EXPECT_EQ(r.height(), c.height) << c.name;
    }
}

// The margin style ignores WidthExact 12, and the info bar height of 22 comes from the call rather
// than the settings.
TEST(EditorLayout, PlacementTakesTheSettings) {
    TSettings s;
    s.WidthStyle = wsMargin;
    s.WidthExact = 12;
    s.WidthMargin = 3;
    s.Units = luCentimeters;
    s.TopMargin = 7;
    s.BottomMargin = 9;
    s.InfoVisible = true;
    s.InfoPosition = alTop;
    const TEditorPlacement p = PlacementFromSettings(s, 1600, 900, 144, 22);
    const QRect r = EditorRect(p);
    // 144 * 3 / 2.54 = 170.07 -> 170
    EXPECT_EQ(r, QRect(170, 29, 1600 - 340, 900 - 7 - 9 - 22));
}

// The expected fields are first indent, space after and line height, in points: space after is
// size * SpaceAfter / 100, and line height is size * LineSpacing * 1.2 / 100.
TEST(EditorLayout, DocumentFormatInPoints) {
    struct Case {
        int size, firstIndent, spaceAfter, lineSpacing;
        TDocumentFormat expected;
    };
    const Case cases[] = {
        // 12 * 132 / 100 = 15.84 -> 16; 12 * 75 / 100 = 9
        {12, 0, 75, 110, {0, 9, 16}},
        // 13 * 75 / 100 = 9.75, truncated; 13 * 1.32 = 17.16 -> 17
        {13, 20, 75, 110, {20, 9, 17}},
        // LineSpacing 100: 1.2 times the size
        {10, 0, 0, 100, {0, 0, 12}},
        // halves go to the even neighbour: 5 * 150 / 100 = 7.5 -> 8, 15 * 30 / 100 = 4.5 -> 4
        {5, 0, 0, 125, {0, 0, 8}},
        {15, 0, 0, 25, {0, 0, 4}},
        // 25 * 1.5 / 100 ... 10.5 -> 10; 35 * 30 / 100 = 10.5 -> 10
        {35, 0, 0, 25, {0, 0, 10}},
        {11, 0, 0, 110, {0, 0, 15}}, // 14.52
        {12, 0, 199, 0, {0, 23, 0}}, // 23.88 truncated
        // The font size of the configuration file has no bound: no product overflows.
        {1000000, 0, 10000, 10000, {0, 100000000, 120000000}},
        {INT_MAX, 0, 10000, 10000, {0, INT_MAX, INT_MAX}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeDocumentFormat(c.size, c.firstIndent, c.spaceAfter, c.lineSpacing),
                  c.expected)
            << "size " << c.size << " spacing " << c.lineSpacing << " after " << c.spaceAfter;
    }
}

// The text indent scales with the dpi given (18 * 144 / 72 = 36), while the bottom margin and line
// height come out as at 96 dpi for both dpis.
TEST(EditorLayout, BlockMetricsForQt) {
    const TDocumentFormat points{18, 9, 16};
    const TBlockMetrics at96 = BlockMetrics(points, 96);
    EXPECT_DOUBLE_EQ(at96.TextIndent, 24.0); // 18 pt at 96 dpi
    EXPECT_DOUBLE_EQ(at96.BottomMargin, 12.0);
    EXPECT_DOUBLE_EQ(at96.LineHeight, 16 * 96.0 / 72.0);
    const TBlockMetrics at144 = BlockMetrics(points, 144);
    EXPECT_DOUBLE_EQ(at144.TextIndent, 36.0);
    // Qt scales these by dpi / 96 itself.
    EXPECT_DOUBLE_EQ(at144.BottomMargin, 12.0);
    EXPECT_DOUBLE_EQ(at144.LineHeight, 16 * 96.0 / 72.0);
}
