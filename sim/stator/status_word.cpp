/*
 * Packs the inputs into the code 100 word: alarm bits masked to the latched set, flags ORed in,
 * error and range cut to two bits each, message in bits 8-15.
 */
#include "status_word.h"

namespace sim::stator {

uint32_t composeStatus(const StatusInputs& in) {
    uint32_t w = in.latched & status::kLatchedBits;
    if (in.testSignal) w |= status::kTestSignal;
    if (in.settingZero) w |= status::kSetZero;
    if (in.overflow) w |= status::kOverflow;
    w |= static_cast<uint32_t>(in.error & 3) << status::kErrorShift;
    w |= static_cast<uint32_t>(in.activeRange & 3) << status::kRangeShift;
    if (in.selftest) w |= status::kSelftest;
    w |= static_cast<uint32_t>(in.message) << status::kMessageShift;
    return w;
}

}  // namespace sim::stator
