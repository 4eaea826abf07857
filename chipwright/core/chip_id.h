#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chipwright {

// Where the boot ROM keeps the chip identifier, and how it is read.
constexpr uint32_t kIdentifierAddress = 0x0000BFF4;
constexpr uint8_t kIdentifierUnlockByte = 0xFF;  // written quietly before the read
constexpr int kIdentifierLength = 4;
// Reads of the identifier and of each ROM stamp: the boot ROM may still be busy
// right after the handshake, so retry for about 2.5 s.
constexpr int kIdentificationAttempts = 26;
constexpr int kIdentificationRetryMs = 100;

// The identifier bytes as text: two upper-case hex digits per byte, in the
// order received.
std::string IdentifierText(const uint8_t* bytes, size_t count);
// False for texts that mean "no identifier": starting with "FF", "00000000",
// "FFFFFFFF", or anything that is not eight hex digits.
bool IsUsableIdentifier(std::string_view text);

// Designation of an identifier value (first byte received most significant).
std::string DecodeIdentifier(uint32_t value);
// Log line for a kept identifier: "0x" + the eight digits + ": " + designation.
std::string IdentifierLogLine(std::string_view identifierText);

// ROM stamps: 18 characters read from one of three addresses when there is no
// identifier. The groups are tried in this order.
enum class StampGroup { FF500, G50500, G44500 };
constexpr int kStampLength = 18;
struct StampLocation {
    StampGroup group;
    uint32_t address;
    const char* label;  // as the log names it: "FF500", "50500", "44500"
};
const std::array<StampLocation, 3>& StampLocations();

// The designation of an 18-character stamp read in that group.
std::optional<std::string> LookupRomStamp(StampGroup group, std::string_view stamp);

// Outcome of the fall-back: the log lines to write and what was found.
struct StampResult {
    bool found = false;  // a read contained "ROM VERSION"
    std::optional<StampGroup> group;
    std::optional<std::string> designation;
    std::vector<std::string> logLines;
};
// reads[i] is the text read at StampLocations()[i]; nullopt when that read failed.
StampResult EvaluateRomStamps(const std::array<std::optional<std::string>, 3>& reads);

}  // namespace chipwright
