#pragma once

#include "platform/status.h"
#include "platform/text_format.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chipwright {

// Elapsed time as "<seconds>.<three digits>s": 1234 gives "1.234s", 5 gives "0.005s".
std::string FormatElapsed(int64_t ms);

// Milliseconds since local midnight of the given wall-clock time.
int64_t TimeOfDayMs(std::chrono::system_clock::time_point when);
// Milliseconds between two TimeOfDayMs values; a run that crosses midnight
// still comes out positive.
int64_t ElapsedSinceMs(int64_t startOfDayMs, int64_t nowOfDayMs);

// An address or word for the flash loader, padded to the width the target
// needs (AddressDigits / WordDigits of the device table).
inline std::string AddressText(uint32_t address, int addressDigits) {
    return platform::formatHex(address, addressDigits);
}
inline std::string WordText(uint32_t word, int wordDigits) {
    return platform::formatHex(word, wordDigits);
}

struct FileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};
// "major.minor.release.build"; empty without version information.
std::string FileVersionText(const std::optional<FileVersion>& version);
// Reads "2.7.4" or "2.7.4.1" (missing parts are 0); nullopt for anything else.
std::optional<FileVersion> ParseFileVersion(std::string_view text);
// The caption keeps its text up to and including its first "V" and gets the
// version appended; an empty version leaves it as it is.
std::string CaptionWithVersion(const std::string& caption, const std::string& versionText);

// The reset pulse length: a positive decimal number of milliseconds. A 0 would
// make the reset wait endless, so it is refused like a non-number.
platform::Result<int> CheckResetTime(std::string_view text);

}  // namespace chipwright
