/*
 * Checks the text and time helpers: elapsed-time formatting, milliseconds since local midnight,
 * elapsed time across midnight, zero-padded upper-case hex, file-version parsing and captions, and
 * reset-time validation. Table loops stream each failing input into the failure message.
 */
#include "chipwright/core/text_utils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace chipwright {
namespace {

TEST(FormatElapsed, SecondsAndThreeDigitMilliseconds) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0.000s"},      {5, "0.005s"},          {999, "0.999s"},    {1234, "1.234s"},
        {60000, "60.000s"}, {3600001, "3600.001s"}, {-1234, "-1.234s"},
    };
    // The sign goes in front of the whole value, so -1234 ms becomes -1.234s.
    for (const auto& c : cases) EXPECT_EQ(FormatElapsed(c.ms), c.text) << c.ms;
}

TEST(TimeOfDayMs, MillisecondsSinceLocalMidnight) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    // tm_isdst -1 lets mktime work out daylight saving itself, so the instant is 10:20:30.456
    // local time and its expected offset from midnight is exact.
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                      std::chrono::milliseconds(456);
    EXPECT_EQ(TimeOfDayMs(when), (10 * 3600 + 20 * 60 + 30) * 1000LL + 456);
}

TEST(ElapsedSinceMs, RunAcrossMidnightStaysPositive) {
    EXPECT_EQ(ElapsedSinceMs(1000, 4000), 3000);
    // From 86399000 to 500 past midnight: 86400000 − 86399000 = 1000 ms up to midnight plus 500 ms
    // after it gives 1500.
    EXPECT_EQ(ElapsedSinceMs(86399000, 500), 1500);
}

TEST(AddressText, PadsToTheTargetWidth) {
    EXPECT_EQ(WordText(0x1170, 4), "1170");
    EXPECT_EQ(WordText(0xD0, 4), "00D0");
    EXPECT_EQ(AddressText(0x40000, 6), "040000");
    EXPECT_EQ(AddressText(0x1000000, 8), "01000000");
    EXPECT_EQ(WordText(0xabc, 8), "00000ABC");
    EXPECT_EQ(AddressText(0x123456, 2), "123456");  // never cut
}

TEST(FileVersion, TextAndCaption) {
    EXPECT_EQ(FileVersionText(std::nullopt), "");
    EXPECT_EQ(FileVersionText(FileVersion{4, 0, 12, 7}), "4.0.12.7");
    // A three-part version gets a zero fourth part. Empty parts, a trailing dot, five parts or a
    // letter are refused.
    EXPECT_EQ(FileVersionText(ParseFileVersion("2.7.4")), "2.7.4.0");
    EXPECT_FALSE(ParseFileVersion(""));
    EXPECT_FALSE(ParseFileVersion("2..4"));
    EXPECT_FALSE(ParseFileVersion("2.7.4."));
    EXPECT_FALSE(ParseFileVersion("1.2.3.4.5"));
    EXPECT_FALSE(ParseFileVersion("v2"));

    const std::string caption = "QXL KT-Flashprogrammer V4.0";
    // The version after V in the caption is swapped for the given text; an empty version leaves
    // the caption unchanged.
    EXPECT_EQ(CaptionWithVersion(caption, "2.7.4.0"), "QXL KT-Flashprogrammer V2.7.4.0");
    EXPECT_EQ(CaptionWithVersion(caption, ""), caption);
}

TEST(CheckResetTime, RefusesZeroAndNonNumbers) {
    EXPECT_EQ(CheckResetTime("10").valueOr(0), 10);
    EXPECT_EQ(CheckResetTime(" 250 ").valueOr(0), 250);
    // Only positive integers, with optional surrounding spaces, are accepted. Zero, a minus sign,
    // a unit suffix, a decimal point and a value too large for int each fail with a reason.
    for (const char* bad : {"0", "", "abc", "-5", "10ms", "1.5", "99999999999999999999"}) {
        const platform::Result<int> check = CheckResetTime(bad);
        EXPECT_FALSE(check.ok()) << bad;
        EXPECT_FALSE(check.reason().empty()) << bad;
    }
}

}  // namespace
}  // namespace chipwright
