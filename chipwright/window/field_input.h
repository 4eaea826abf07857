#pragma once

// Edit texts into the values the engines take. A refusal's reason is the
// message the window shows.

#include "platform/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace chipwright {

// Hex digits only, at most eight significant ones; an empty field is 0.
// "Address \"<text>\" is not a hexadecimal address of at most 8 digits !"
platform::Result<uint32_t> AddressField(const std::string& text);
// "Count \"<text>\" is not hexadecimal !"
platform::Result<uint32_t> CountField(const std::string& text);
// Write Byte's value: two bytes for a device with the two-byte form and a
// text of three or more digits, else one.
platform::Result<std::vector<uint8_t>> ByteValueField(const std::string& text, bool twoByteForm);
// The reset pulse, 1 to 60000 ms (a 0 would make the reset wait endless).
platform::Result<int> ResetTimeField(const std::string& text);
// A decimal field (port number, attempts, time-outs); what is no number reads as 0.
int DecimalOrZero(const std::string& text);

}  // namespace chipwright
