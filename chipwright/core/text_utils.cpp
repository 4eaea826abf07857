/*
 * Text and time helpers for the window: elapsed-time and version texts, a version parser, the
 * caption update and the reset-time check. Durations are differences of two TimeOfDayMs values
 * taken through ElapsedSinceMs.
 */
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

}  // namespace

std::string FormatElapsed(int64_t ms) {
    const char* sign = ms < 0 ? "-" : "";
    // Negating INT64_MIN would overflow, so the value is negated as -(ms + 1) and one is added
    // after the cast; -1234 gives 1234 and prints "-1.234s".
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
    // One day is added once: start 86000000 and now 400000 give -85600000 + 86400000 = 800000 ms.
    if (elapsed < 0) elapsed += kMsPerDay;
    return elapsed;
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
        // from_chars accepts a leading minus, so "-1" is refused by the sign test.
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
    // Only an upper-case V counts: "Chipwright V1.0" with "2.7.4" gives "Chipwright V2.7.4";
    // without a V the version is appended directly.
    const std::string head = v == std::string::npos ? caption : caption.substr(0, v + 1);
    return head + versionText;
}

platform::Result<int> CheckResetTime(std::string_view text) {
    const std::optional<long long> value = platform::parseInt(text);
    if (!value) {
        return platform::Result<int>::failed("Reset time \"" + std::string(text) +
                                             "\" is not a number of milliseconds !");
    }
    // The range is checked only after parsing, so "0" gets the range message.
    if (*value < 1 || *value > kMaxResetTimeMs) {
        return platform::Result<int>::failed("Reset time must be between 1 and " +
                                             std::to_string(kMaxResetTimeMs) +
                                             " ms (given: " + platform::trim(text) + ") !");
    }
    return static_cast<int>(*value);
}

}  // namespace chipwright
