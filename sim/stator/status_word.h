#pragma once

#include <cstdint>

namespace sim::stator {

// The code the status word is read with.
constexpr int kStatusCode = 100;

// The stator's status word (code 100).
namespace status {
constexpr uint32_t kTestSignal = 0x1;
constexpr uint32_t kSetZero = 0x2;
constexpr uint32_t kOverflow = 0x4;
constexpr int kErrorShift = 3;  // bits 3-4: 1 zero error, 2 test signal error
constexpr int kRangeShift = 5;  // bits 5-6: 0 range 1 active, 1 range 2 active
constexpr uint32_t kSelftest = 0x80;
constexpr int kMessageShift = 8;  // bits 8-15: one message number, not a bit set
constexpr uint32_t kAlarmMaxTorque = 0x10000;
constexpr uint32_t kAlarmMinTorque = 0x20000;
constexpr uint32_t kAlarmMaxSpeed = 0x40000;
constexpr uint32_t kAlarmMinSpeed = 0x80000;
constexpr uint32_t kIrSignalLow = 0x100000;
constexpr uint32_t kLatchedBits =
    kAlarmMaxTorque | kAlarmMinTorque | kAlarmMaxSpeed | kAlarmMinSpeed | kIrSignalLow;

// Messages of bits 8-15.
constexpr uint8_t kMsgMinusNotStable = 1;
constexpr uint8_t kMsgPlusNotStable = 2;
constexpr uint8_t kMsgNoTestSignal = 4;
constexpr uint8_t kMsgSupplyFound = 16;
constexpr uint8_t kMsgSameSerialDiffSensitivity = 32;
constexpr uint8_t kMsgCannotRead = 64;
constexpr uint8_t kMsgNewTorquemeter = 128;
}  // namespace status

// What the word is made of at one moment.
struct StatusInputs {
    bool testSignal = false;
    bool settingZero = false;
    bool overflow = false;
    int error = 0;        // 0, 1 or 2 (bits 3-4)
    int activeRange = 0;  // 0 or 1 (bits 5-6)
    bool selftest = false;
    uint8_t message = 0;   // latched until cleared
    uint32_t latched = 0;  // alarm bits, latched until cleared
};

uint32_t composeStatus(const StatusInputs& in);

}  // namespace sim::stator
