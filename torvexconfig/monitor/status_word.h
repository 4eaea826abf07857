#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

// What a status word entry does to the main window on every status reply.
enum class StatusEffect {
    None,
    TestSignal,      // torque displays white on blue
    Range1,          // dual range: torque 1 active
    Range2,          // dual range: torque 2 active
    AlarmMaxTorque,  // E_AlarmMax1 (and E_AlarmMax2 when enabled) red
    AlarmMinTorque,  // E_AlarmMin1 (and E_AlarmMin2 when enabled) red
    AlarmMaxSpeed,   // Edit38 red
    AlarmMinSpeed,   // Edit37 red
};

// One row of the status word (code 100): it applies when the bits under
// mask equal value. Bits 3-4, 5-6 and byte 1 are enumerations, the rest
// single bits.
struct StatusEntry {
    uint32_t mask;
    uint32_t value;
    const char* text;  // the status list's line
    StatusEffect effect;
};

const std::vector<StatusEntry>& statusTable();

inline bool applies(const StatusEntry& entry, uint32_t word) {
    return (word & entry.mask) == entry.value;
}

// The status list's lines for a word, in table order.
std::vector<std::string> statusTexts(uint32_t word);

// The main-window effects of a word.
struct StatusEffects {
    bool testSignal = false;
    bool alarmMaxTorque = false;
    bool alarmMinTorque = false;
    bool alarmMaxSpeed = false;
    bool alarmMinSpeed = false;
    int range = 0;  // bits 5-6: 0 range 1, 1 range 2, 2 nothing, 3 no channel
};
StatusEffects decodeStatus(uint32_t word);

// The word as the hidden Status1 edit holds it (decimal, width 10): leading
// blanks are skipped; text that is no number gives 0.
uint32_t statusWordFromText(const std::string& text);
// The Status1 text of a reply value.
std::string statusText(double value);

}  // namespace torvex
