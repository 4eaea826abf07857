/*
 * Decodes the stator's 32-bit status word through one table of mask/value rows. statusTexts
 * collects the text of every row that applies, and decodeStatus turns the same rows into
 * main-window flags plus the raw range field. Rows of one enumeration share a mask, so at most one
 * of them applies to a given word. The two text helpers convert between the word and the decimal
 * text it is kept in.
 */
#include "status_word.h"

#include "platform/text_format.h"

namespace torvex {

namespace {

// A two-bit field, not two flags: 0x08 and 0x10 each name one error, while both set or neither set
// matches no row.
constexpr uint32_t kErrorMask = 0x18;  // bits 3-4
constexpr uint32_t kRangeMask = 0x60;  // bits 5-6
constexpr int kRangeShift = 5;
// Byte 1 holds a single number: 0x0300 (number 3) matches no row, because only 1, 2, 4, 16, 32, 64
// and 128 have texts.
constexpr uint32_t kMessageMask = 0xFF00;  // byte 1: one message number
constexpr int kMessageShift = 8;

constexpr uint32_t bit(int n) {
    return uint32_t{1} << n;
}
constexpr uint32_t message(uint32_t n) {
    return n << kMessageShift;
}

}  // namespace

const std::vector<StatusEntry>& statusTable() {
    using E = StatusEffect;
    // Function-local static, built once on the first call; its order is the order of the status
    // list's lines.
    static const std::vector<StatusEntry> table = {
        {bit(0), bit(0), "Testsignal active", E::TestSignal},
        {bit(1), bit(1), "Set torque=0", E::None},
        {bit(2), bit(2), "Overflow", E::None},
        {kErrorMask, bit(3), "Torque = 0 ERROR", E::None},
        {kErrorMask, bit(4), "Testsignal ERROR", E::None},
        {kRangeMask, 0, "RZ2 Torque 1 active", E::Range1},
        {kRangeMask, bit(5), "RZ2 Torque 2 active", E::Range2},
        {kRangeMask, kRangeMask, "RZ2 ERROR No channel active", E::None},
        {bit(7), bit(7), "Selftest active", E::None},
        {kMessageMask, message(1), "SP -0.3V T1 not stable", E::None},
        {kMessageMask, message(2), "SP +0.3V T1 not stable", E::None},
        {kMessageMask, message(4), "Sp No Testsignal", E::None},
        {kMessageMask, message(16), "found new values for ind. power supply", E::None},
        {kMessageMask, message(32), "Same serial no. diff. sensisitivity", E::None},
        {kMessageMask, message(64), "Cannot read parameter", E::None},
        {kMessageMask, message(128), "New Torquemeter, save new parameter", E::None},
        {bit(16), bit(16), "Alarm max. Torque", E::AlarmMaxTorque},
        {bit(17), bit(17), "Alarm min. Torque", E::AlarmMinTorque},
        {bit(18), bit(18), "Alarm max. Speed", E::AlarmMaxSpeed},
        {bit(19), bit(19), "Alarm min. Speed", E::AlarmMinSpeed},
        {bit(20), bit(20), "IR Signal low", E::None},
    };
    return table;
}

// Example: word 0x10021 gives "Testsignal active" (bit 0), "RZ2 Torque 2 active" (bits 5-6 = 01)
// and "Alarm max. Torque" (bit 16), in that order.
std::vector<std::string> statusTexts(uint32_t word) {
    std::vector<std::string> lines;
    for (const StatusEntry& entry : statusTable())
        if (applies(entry, word)) lines.emplace_back(entry.text);
    return lines;
}

StatusEffects decodeStatus(uint32_t word) {
    StatusEffects effects;
    // The range comes straight from bits 5-6, e.g. 0x40 gives 2, so the Range1 and Range2 rows
    // need no action in the loop below.
    effects.range = static_cast<int>((word & kRangeMask) >> kRangeShift);
    for (const StatusEntry& entry : statusTable()) {
        if (!applies(entry, word)) continue;
        switch (entry.effect) {
            case StatusEffect::TestSignal:
                effects.testSignal = true;
                break;
            case StatusEffect::AlarmMaxTorque:
                effects.alarmMaxTorque = true;
                break;
            case StatusEffect::AlarmMinTorque:
                effects.alarmMinTorque = true;
                break;
            case StatusEffect::AlarmMaxSpeed:
                effects.alarmMaxSpeed = true;
                break;
            case StatusEffect::AlarmMinSpeed:
                effects.alarmMinSpeed = true;
                break;
            case StatusEffect::Range1:
            case StatusEffect::Range2:
            case StatusEffect::None:
                break;
        }
    }
    return effects;
}

uint32_t statusWordFromText(const std::string& text) {
    const auto value = platform::parseInt(text);
    // Non-numeric, negative or above-32-bit text all give 0, the same as a word with no bits set.
    if (!value || *value < 0 || *value > static_cast<long long>(UINT32_MAX)) return 0;
    return static_cast<uint32_t>(*value);
}

std::string statusText(double value) {
    constexpr int kWidth = 10;
    // Zero decimals at width 10, the form statusWordFromText reads back.
    return platform::formatFixed(value, 0, kWidth);
}

}  // namespace torvex
