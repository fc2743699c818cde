// The configuration's 0x00BBGGRR colours against the toolkit's colours.
#include "desktop/FontColor.h"

#include <gtest/gtest.h>

TEST(FontColor, ColoursConvertBothWaysWithRedInTheLowByte) {
    struct Case {
        TColor value;
        int red, green, blue;
    };
    const Case cases[] = {
        {0x00000000, 0, 0, 0},   {0x000000FF, 255, 0, 0},     {0x0000FF00, 0, 255, 0},
        {0x00FF0000, 0, 0, 255}, {0x00C0C0C0, 192, 192, 192}, {0x00123456, 0x56, 0x34, 0x12},
    };
    for (const Case& c : cases) {
        const QColor color = ColorOf(c.value);
        EXPECT_EQ(color, QColor(c.red, c.green, c.blue)) << std::hex << c.value;
        EXPECT_EQ(ColorValueOf(color), c.value) << std::hex << c.value;
    }
    // Alpha has no place in the configuration's colours.
    EXPECT_EQ(ColorValueOf(QColor(1, 2, 3, 4)), TColor(0x00030201));
}
