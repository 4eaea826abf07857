/*
 * Turns edit texts into addresses, counts, bytes and times for the engines, each refusal carrying
 * the window's message text. Hex fields go through the platform's 32-bit hex parser; byte values
 * and the reset time are checked by core helpers; decimal fields fall back to 0.
 */
#include "field_input.h"

#include "chipwright/core/packets.h"
#include "chipwright/core/text_utils.h"
#include "platform/text_format.h"

#include <limits>

namespace chipwright {

platform::Result<uint32_t> AddressField(const std::string& text) {
    if (const auto value = platform::parseHex32(text)) return *value;
    return platform::Result<uint32_t>::failed(
        "Address \"" + text + "\" is not a hexadecimal address of at most 8 digits !");
}

platform::Result<uint32_t> CountField(const std::string& text) {
    if (const auto value = platform::parseHex32(text)) return *value;
    return platform::Result<uint32_t>::failed("Count \"" + text + "\" is not hexadecimal !");
}

// Delegates to the core check, so its refusal texts are the window's.
platform::Result<std::vector<uint8_t>> ByteValueField(const std::string& text, bool twoByteForm) {
    return ParseWriteByteValue(text, twoByteForm);
}

platform::Result<int> ResetTimeField(const std::string& text) {
    return CheckResetTime(text);
}

int DecimalOrZero(const std::string& text) {
    // Text that is no number reads as 0 through the fallback.
    const long long value = platform::parseIntOr(text, 0);
    const bool fits =
        value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    // A number outside int, e.g. "3000000000", also gives 0 instead of wrapping to a negative
    // value.
    return fits ? static_cast<int>(value) : 0;
}

}  // namespace chipwright
