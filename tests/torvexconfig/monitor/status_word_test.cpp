// The status word as data: the list's lines in table order and the effects
// on the main window.
#include "torvexconfig/monitor/status_word.h"

#include <gtest/gtest.h>

using namespace torvex;

namespace {

// A status word and the lines statusTexts must return for it.
struct TextsCase {
    uint32_t word;
    // Expected lines, in the order of the text table.
    std::vector<std::string> lines;
};

// Prints the word in hex so that a failing case shows its bits.
void PrintTo(const TextsCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.word;
}

class StatusTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(StatusTexts, ListTheLinesThatApplyInTableOrder) {
    // Exact vector equality, so both the order and the count of lines matter.
    EXPECT_EQ(statusTexts(GetParam().word), GetParam().lines);
}

// Bits 3 and 4 work as one field: 0x8 gives "Torque = 0 ERROR", 0x10 gives "Testsignal ERROR", and
// 0x18 gives neither. Range bits 5 and 6 give the torque 1 line for 0, the torque 2 line for 1
// (0x20), the error line for 3 (0x60) and nothing for 2 (0x40). Byte 1 is read as a number: 0x100
// puts 1 there, 0x1000 puts 16 and 0x8000 puts 128, each naming its own message.
INSTANTIATE_TEST_SUITE_P(
    Words, StatusTexts,
    ::testing::Values(
        TextsCase{0x10001, {"Testsignal active", "RZ2 Torque 1 active", "Alarm max. Torque"}},
        // Byte 1 is a number, not a bit set: 24 names nothing.
        TextsCase{0x1800, {"RZ2 Torque 1 active"}},
        // Bits 5-6 = 2 name no range.
        TextsCase{0x40, {}}, TextsCase{0x60, {"RZ2 ERROR No channel active"}},
        TextsCase{
            0x20 | 0x10 | 0x1000,
            {"Testsignal ERROR", "RZ2 Torque 2 active", "found new values for ind. power supply"}},
        TextsCase{0x18, {"RZ2 Torque 1 active"}},  // both error bits: no value of the table
        TextsCase{0x8, {"Torque = 0 ERROR", "RZ2 Torque 1 active"}},
        TextsCase{0x1F00A6 | 0x8000,
                  {"Set torque=0", "Overflow", "RZ2 Torque 2 active", "Selftest active",
                   "New Torquemeter, save new parameter", "Alarm max. Torque", "Alarm min. Torque",
                   "Alarm max. Speed", "Alarm min. Speed", "IR Signal low"}},
        TextsCase{0x100 | 0x20, {"RZ2 Torque 2 active", "SP -0.3V T1 not stable"}}));

TEST(StatusWord, EveryByteOneMessageHasItsOwnText) {
    // Each byte-1 value that has a text; any other number names nothing.
    const std::pair<uint32_t, const char*> messages[] = {
        {1, "SP -0.3V T1 not stable"},
        {2, "SP +0.3V T1 not stable"},
        {4, "Sp No Testsignal"},
        {16, "found new values for ind. power supply"},
        {32, "Same serial no. diff. sensisitivity"},
        {64, "Cannot read parameter"},
        {128, "New Torquemeter, save new parameter"},
    };
    for (const auto& [n, text] : messages) {
        const auto lines = statusTexts((n << 8) | 0x60);
        ASSERT_EQ(lines.size(), 2u) << n;
        EXPECT_EQ(lines[1], text);
    }
    // With 0x40 the range bits name nothing, so any line would have to come from byte 1. Sums of
    // listed values, such as 3 = 1 + 2 or 5 = 1 + 4, still name nothing, which shows that byte 1
    // is matched as a whole number.
    for (uint32_t n : {3u, 5u, 8u, 24u, 255u})
        EXPECT_EQ(statusTexts((n << 8) | 0x40).size(), 0u) << n;
}

TEST(StatusWord, EffectsFollowTheirBits) {
    // A zero word sets no flag and gives range 0.
    const StatusEffects none = decodeStatus(0);
    EXPECT_FALSE(none.testSignal || none.alarmMaxTorque || none.alarmMinTorque ||
                 none.alarmMaxSpeed || none.alarmMinSpeed);
    EXPECT_EQ(none.range, 0);

    // 0xF0001 sets bit 0 and bits 16 to 19, which turns on every flag, and 0x20 gives range 1.
    const StatusEffects all = decodeStatus(0xF0001 | 0x20);
    EXPECT_TRUE(all.testSignal && all.alarmMaxTorque && all.alarmMinTorque && all.alarmMaxSpeed &&
                all.alarmMinSpeed);
    EXPECT_EQ(all.range, 1);
    // range is bits 5 and 6 read as a number, so 0x40 gives 2.
    EXPECT_EQ(decodeStatus(0x40).range, 2);
    // Each alarm has its own bit: 0x40000, bit 18, sets only the maximum speed alarm.
    EXPECT_TRUE(decodeStatus(0x40000).alarmMaxSpeed);
    EXPECT_FALSE(decodeStatus(0x40000).alarmMaxTorque);
}

TEST(StatusWord, TextOfTheHiddenEditRoundTrips) {
    // The decimal is right-aligned in ten characters.
    EXPECT_EQ(statusText(65537), "     65537");
    EXPECT_EQ(statusWordFromText(statusText(65537)), 0x10001u);
    // statusText takes a double, and the largest 32-bit word survives the round trip.
    EXPECT_EQ(statusWordFromText(statusText(4294967295.0)), 0xFFFFFFFFu);
    // Empty, non-numeric and negative text all parse to 0.
    EXPECT_EQ(statusWordFromText(""), 0u);
    EXPECT_EQ(statusWordFromText("abc"), 0u);
    EXPECT_EQ(statusWordFromText("-5"), 0u);
}

}  // namespace
