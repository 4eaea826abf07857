#include "chipwright/core/text_utils.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace chipwright {

namespace {

constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;
// Longest reset pulse accepted; a longer one is a typing error, and the wait
// for it cannot be aborted.
constexpr long long kMaxResetTimeMs = 60000;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string FormatElapsed(int64_t ms) {
    const char* sign = ms < 0 ? "-" : "";
    const uint64_t magnitude = ms < 0 ? static_cast<uint64_t>(-(ms + 1)) + 1 : ms;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%03llus", sign,
                  static_cast<unsigned long long>(magnitude / 1000),
                  static_cast<unsigned long long>(magnitude % 1000));
    return buffer;
}

int64_t TimeOfDayMs(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = when.time_since_epoch();
    const int64_t millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    return ((local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000) +
           (millis < 0 ? millis + 1000 : millis);
}

int64_t ElapsedSinceMs(int64_t startOfDayMs, int64_t nowOfDayMs) {
    int64_t elapsed = nowOfDayMs - startOfDayMs;
    if (elapsed < 0) elapsed += kMsPerDay;
    return elapsed;
}

uint32_t HexToInt(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        value = value * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
    }
    return value;
}

bool IsHexText(std::string_view text) {
    for (char c : text) {
        if (HexDigitValue(c) < 0) return false;
    }
    return true;
}

std::optional<uint32_t> ParseHex32(std::string_view text) {
    if (!IsHexText(text)) return std::nullopt;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() > 8) return std::nullopt;
    return HexToInt(text);
}

std::string HexDigits(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits < 0 ? 0 : (digits > 8 ? 8 : digits),
                  static_cast<unsigned>(value));
    return buffer;
}

std::string FileVersionText(const std::optional<FileVersion>& version) {
    if (!version) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", version->major, version->minor,
                  version->release, version->build);
    return buffer;
}

std::optional<FileVersion> ParseFileVersion(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        if (count == 4) return std::nullopt;
        auto [next, ec] = std::from_chars(p, end, parts[count]);
        if (ec != std::errc() || next == p || parts[count] < 0) return std::nullopt;
        ++count;
        p = next;
        if (p < end) {
            if (*p != '.' || p + 1 == end) return std::nullopt;
            ++p;
        }
    }
    if (count == 0) return std::nullopt;
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::string CaptionWithVersion(const std::string& caption, const std::string& versionText) {
    if (versionText.empty()) return caption;
    const auto v = caption.find('V');
    const std::string head = v == std::string::npos ? caption : caption.substr(0, v + 1);
    return head + versionText;
}

ResetTimeCheck CheckResetTime(std::string_view text) {
    const std::string_view digits = TrimBlanks(text);
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return {std::nullopt,
                "Reset time \"" + std::string(text) + "\" is not a number of milliseconds !"};
    }
    if (value < 1 || value > kMaxResetTimeMs) {
        return {std::nullopt, "Reset time must be between 1 and " +
                                  std::to_string(kMaxResetTimeMs) +
                                  " ms (given: " + std::string(digits) + ") !"};
    }
    return {static_cast<int>(value), {}};
}

}  // namespace chipwright
