// The texts of the settings dialog's edits.
#include "settings/SettingsEdits.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(SettingsEdits, WidthsAreShownWithTwoDecimalsAndTheSeparator) {
    // The separator is a parameter, so the same width gives 900.00 or 900,00.
    EXPECT_EQ(FormatWidth(900, u'.'), "900.00");
    EXPECT_EQ(FormatWidth(900, u','), "900,00");
    EXPECT_EQ(FormatWidth(12.345, u','), "12,35");
}

TEST(SettingsEdits, WidthsAreReadWithTheSeparatorOrRefused) {
    struct Case {
        const char* text;
        QChar separator;
        std::optional<double> value;
    };
    // Surrounding spaces and one leading sign are accepted. Either side of the separator may be
    // empty, but not both. Exponents, a second separator and trailing letters give nullopt.
    const Case cases[] = {
        {"850,5", u',', 850.5},
        {"850.5", u'.', 850.5},
        {"+12", u'.', 12.0},
        {"-3", u'.', -3.0},
        {",5", u',', 0.5},
        {"5,", u',', 5.0},
        {" 7 ", u'.', 7.0},
        {"", u'.', std::nullopt},
        // The separator of the language only: "850.5" under "," is not a number.
        {"850.5", u',', std::nullopt},
        {"-", u'.', std::nullopt},
        {"+", u'.', std::nullopt},
        {",", u',', std::nullopt},
        {"1,2,3", u',', std::nullopt},
        {"1e5", u'.', std::nullopt},
        {"12a", u'.', std::nullopt},
        {"+-1", u'.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadWidth(QString::fromUtf8(c.text), c.separator), c.value);
    }
}

TEST(SettingsEdits, SizeListTextGivesItsNumberOrTwelve) {
    // Anything that is not a whole number fitting an int gives 12.
    EXPECT_EQ(FontSizeOf("14"), 14);
    EXPECT_EQ(FontSizeOf(" 9 "), 9);
    EXPECT_EQ(FontSizeOf("+10"), 10);
    EXPECT_EQ(FontSizeOf("abc"), 12);
    EXPECT_EQ(FontSizeOf(""), 12);
    EXPECT_EQ(FontSizeOf("10.5"), 12);
    EXPECT_EQ(FontSizeOf("99999999999"), 12); // beyond an integer
    EXPECT_EQ(FontSizeOf("0"), 0);            // a number, stored as it is
    // The preview cannot draw at 0 or less.
    EXPECT_EQ(PreviewFontSizeOf("0"), 12);
    EXPECT_EQ(PreviewFontSizeOf("-4"), 12);
    EXPECT_EQ(PreviewFontSizeOf("30"), 30);
    // Nor read a face of 3 points, nor afford one of 20000.
    EXPECT_EQ(PreviewFontSizeOf("3"), 4);
    EXPECT_EQ(PreviewFontSizeOf("400"), 400);
    EXPECT_EQ(PreviewFontSizeOf("20000"), 400);
}

TEST(SettingsEdits, KeyFilters) {
    // Digits, the two signs and the control characters 8 and 13 pass; letters, both separators, a
    // space and a character outside ASCII do not.
    for (QChar c : {QChar(u'0'), QChar(u'9'), QChar(u'+'), QChar(u'-'), QChar(8), QChar(13)})
        EXPECT_TRUE(NumberKeyAllowed(c)) << int(c.unicode());
    for (QChar c : {QChar(u'a'), QChar(u'.'), QChar(u','), QChar(u' '), QChar(0x0663)})
        EXPECT_FALSE(NumberKeyAllowed(c)) << int(c.unicode());

    // DecimalKeyAllowed(key, text, separator): the separator key passes only while the text holds
    // none, a different separator never passes, and other keys are let through.
    EXPECT_TRUE(DecimalKeyAllowed(u',', "850", u','));
    EXPECT_FALSE(DecimalKeyAllowed(u',', "850,5", u','));
    EXPECT_FALSE(DecimalKeyAllowed(u'.', "850", u','));
    EXPECT_TRUE(DecimalKeyAllowed(u'7', "850,5", u','));
}

TEST(SettingsEdits, NewTextsGoInSortedWithoutRegardToCase) {
    const QStringList items{"apple", "Banana", "cherry"};
    // The comparison ignores case, and an equal text goes after its match, so banana lands at 2,
    // after Banana.
    EXPECT_EQ(SortedInsertIndex(items, "aardvark"), 0);
    EXPECT_EQ(SortedInsertIndex(items, "banana"), 2); // after its equal
    EXPECT_EQ(SortedInsertIndex(items, "Zebra"), 3);
    EXPECT_EQ(SortedInsertIndex({}, "x"), 0);
}
