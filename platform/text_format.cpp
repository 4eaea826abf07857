/*
 * Formats and parses numbers without depending on the locale: to_chars and from_chars handle
 * decimal text, and a digit loop handles strict 32-bit hex. Every parser except parseHex32 trims
 * blanks first, and all of them reject text that is not consumed to its end.
 */
#include "text_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform {

std::string formatFixed(double value, int decimals, int width) {
    // Decimals are clamped to 0..18 and non-finite values print as 0, so the text is a plain
    // number.
    decimals = std::clamp(decimals, 0, 18);
    if (!std::isfinite(value)) value = 0.0;
    // "%.*f" follows the C locale unless setlocale() changed it; to_chars never does.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    // A result made only of '-', '0' and '.' is a negative value rounded to zero; e.g. -0.004 with
    // 2 decimals gives -0.00, which becomes 0.00.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
        text.erase(0, 1);  // no "-0.00"
    // Padding is spaces on the left and long text is never cut; e.g. 3.5 with 1 decimal and width
    // 6 gives "   3.5".
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string formatInt(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string trim(std::string_view text) {
    // NUL counts as a blank too, so trailing zero bytes from fixed-size buffers are trimmed like
    // spaces.
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0 || c == 0; };
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::optional<double> parseDouble(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    // from_chars takes no leading '+', so one is skipped unless a sign follows; a lone "+" is kept
    // and then fails.
    if (*first == '+' && t.size() > 1 && t[1] != '-') ++first;  // "+-5" is no number
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value, std::chars_format::general);
    // Trailing characters, out-of-range values, infinities and NaN all give nullopt; e.g. "1.5x"
    // and "inf" are both rejected.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> parseInt(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    if (*first == '+' && t.size() > 1 && t[1] != '-') ++first;  // "+-5" is no number
    long long value = 0;
    auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value, 10);
    // A value outside long long makes from_chars report result_out_of_range, so the text is
    // rejected.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

long long parseIntOr(std::string_view text, long long fallback) {
    return parseInt(text).value_or(fallback);
}

std::optional<unsigned long long> parseHex(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    unsigned long long value = 0;
    // from_chars with base 16 takes no sign or "0x"; e.g. "0x1F" stops after the 0 and fails the
    // end check.
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<uint32_t> parseHex32(std::string_view text) {
    uint32_t value = 0;
    int significant = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // Skipping leading zeros lets "000000001" fit in 32 bits; a ninth significant digit, as in
        // "100000000", is rejected before it can overflow.
        if (significant == 0 && digit == 0) continue;  // leading zeros do not count
        if (++significant > 8) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::string formatHex(uint32_t value, int digits) {
    char buffer[16];
    // digits is clamped to 0..8 and the value never needs more than 8 hex digits, so the buffer
    // always holds the result; e.g. 31 with 4 digits gives "001F".
    std::snprintf(buffer, sizeof buffer, "%0*X", std::clamp(digits, 0, 8),
                  static_cast<unsigned>(value));
    return buffer;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace platform
