/*
 * Checks the text helpers: fixed-point formatting that ignores the C locale and pads on the left
 * to a minimum width, and strict parsers for decimal, integer and hexadecimal text that refuse
 * anything that is not wholly one number.
 */
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace platform;

TEST(TextFormat, FixedPointIsLocaleIndependentAndRightAligned) {
    // A German locale must not turn the point into a comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        double value;
        int decimals, width;
        const char* text;
    } cases[] = {
        {1.23456, 4, 8, "  1.2346"}, {2000, 1, 8, "  2000.0"}, {-10, 0, 0, "-10"},
        {4711, 0, 6, "  4711"},      {-0.0001, 2, 0, "0.00"},  {123456789.5, 1, 4, "123456789.5"},
    };
    // Width is only a minimum: 123456789.5 needs 11 characters and is not cut to 4, and -0.0001
    // rounds to 0.00 with no minus sign.
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.width), c.text) << c.value;
    // Puts the C locale back so later tests in the same process do not run under the German one.
    std::setlocale(LC_ALL, "C");
}

TEST(TextFormat, ParsingIsStrict) {
    EXPECT_EQ(parseDouble(" 1.23456"), 1.23456);
    EXPECT_EQ(parseDouble("-10"), -10.0);
    EXPECT_FALSE(parseDouble("1,5"));
    EXPECT_FALSE(parseDouble("12abc"));
    EXPECT_FALSE(parseDouble(""));
    EXPECT_EQ(parseInt("+42"), 42);
    EXPECT_FALSE(parseInt("4.2"));
    EXPECT_FALSE(parseInt("0x10"));
    EXPECT_EQ(parseIntOr("junk", 7), 7);
    EXPECT_FALSE(parseInt("+-5")) << "one sign at most";
    EXPECT_FALSE(parseDouble("+-5"));
    EXPECT_FALSE(parseInt("+"));
    EXPECT_EQ(parseHex("00C0FFEE"), 0xC0FFEEu);
    EXPECT_FALSE(parseHex("G1"));
    EXPECT_FALSE(parseHex("-1"));
}

TEST(TextFormat, Hex32RefusesWhatALooseReaderWouldMisread) {
    EXPECT_EQ(parseHex32(""), 0u);
    EXPECT_EQ(parseHex32("0001F4000"), 0x1F4000u);  // leading zeros do not count
    EXPECT_EQ(parseHex32("ffffffff"), 0xFFFFFFFFu);
    // A ninth significant digit, a non-hex character, spaces, a 0x prefix and a sign each make the
    // whole text invalid.
    for (const char* bad : {"100000000", "12G4", " 12", "0x12", "-1", "1 "})
        EXPECT_FALSE(parseHex32(bad)) << bad;
    EXPECT_EQ(hexDigitValue('b'), 11);
    EXPECT_EQ(hexDigitValue('g'), -1);
    EXPECT_EQ(formatHex(0x42000, 6), "042000");
    EXPECT_EQ(formatHex(0xABCDEF12, 2), "ABCDEF12");
}
