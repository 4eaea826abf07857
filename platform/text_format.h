#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Number texts independent of the locale: "." is always the decimal point.

// Fixed point with `decimals` digits, right-aligned in at least `width` characters.
std::string formatFixed(double value, int decimals, int width = 0);
// Decimal integer right-aligned in at least `width` characters.
std::string formatInt(long long value, int width = 0);

// Whole text must be a decimal number (blanks around it allowed).
std::optional<double> parseDouble(std::string_view text);
// Whole text must be a decimal integer with optional sign (blanks around allowed).
std::optional<long long> parseInt(std::string_view text);
long long parseIntOr(std::string_view text, long long fallback);
// Hexadecimal digits only, no prefix.
std::optional<unsigned long long> parseHex(std::string_view text);
// Strict 32-bit hex: hex digits only (no blanks, no prefix, no sign), at most
// eight significant ones; an empty text gives 0.
std::optional<uint32_t> parseHex32(std::string_view text);
// Value of one hex digit, -1 for anything else.
int hexDigitValue(char c);
// Upper-case hex padded with leading zeros to at least `digits` (at most 8).
std::string formatHex(uint32_t value, int digits);

std::string trim(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
