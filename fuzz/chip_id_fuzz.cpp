// Chip identification: identifier bytes as received, and ROM stamps read
// where there is no identifier.
#include "chipwright/core/chip_id.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_format.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

void checkIdentifier(const std::vector<uint8_t>& bytes) {
    // Each byte becomes two upper-case hex characters, so the text is always twice the byte count.
    const std::string text = chipwright::IdentifierText(bytes.data(), bytes.size());
    FUZZ_CHECK(text.size() == 2 * bytes.size());
    FUZZ_CHECK(platform::toUpper(text) == text);
    // Any length other than kIdentifierLength must never count as usable.
    if (bytes.size() != chipwright::kIdentifierLength) {
        FUZZ_CHECK(!chipwright::IsUsableIdentifier(text));
        return;
    }
    // The text reads back as the bytes, first byte most significant.
    const uint32_t value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                           (uint32_t{bytes[2]} << 8) | bytes[3];
    // For example, bytes 12 34 56 78 give the text "12345678", which parses back to 0x12345678.
    FUZZ_CHECK(platform::parseHex32(text) == value);
    // A full-length identifier is usable exactly when its first byte is not FF and the value is
    // neither all zeros nor all ones.
    FUZZ_CHECK(chipwright::IsUsableIdentifier(text) ==
               (bytes[0] != 0xFF && value != 0 && value != 0xFFFFFFFF));

    // Even an unusable value must decode to some designation text.
    const std::string designation = chipwright::DecodeIdentifier(value);
    FUZZ_CHECK(!designation.empty());
    // The log line is "0x", the text, a colon and the designation.
    FUZZ_CHECK(chipwright::IdentifierLogLine(text) == "0x" + text + ": " + designation);
}

// Any text the link might hand over: usable only as eight hex digits.
void checkAnyText(const std::string& text) {
    // Texts that are not usable put no further demands on the code.
    if (!chipwright::IsUsableIdentifier(text)) return;
    FUZZ_CHECK(text.size() == 8);
    FUZZ_CHECK(platform::parseHex32(text).has_value());
    FUZZ_CHECK(text.substr(0, 2) != "FF");
}

void checkStamps(FuzzedDataProvider& data) {
    std::array<std::optional<std::string>, 3> reads;
    for (auto& read : reads) {
        // Each of the three reads may be absent, and present reads run up to twice kStampLength,
        // so stamp reads that are too short, too long and exact all occur.
        if (data.ConsumeBool()) read = data.ConsumeRandomLengthString(2 * chipwright::kStampLength);
    }
    const chipwright::StampResult result = chipwright::EvaluateRomStamps(reads);
    FUZZ_CHECK(!result.logLines.empty());
    // A group is reported exactly when a stamp was found, and a designation only comes with a
    // found stamp.
    FUZZ_CHECK(result.found == result.group.has_value());
    if (result.designation) FUZZ_CHECK(result.found);
    bool anyStamp = false;
    for (const auto& read : reads)
        anyStamp |= read && read->find("ROM VERSION") != std::string::npos;
    FUZZ_CHECK(result.found == anyStamp);

    for (const auto& location : chipwright::StampLocations()) {
        for (const auto& read : reads) {
            // A lookup in any stamp location's group may match only a read of exactly
            // kStampLength.
            if (read && chipwright::LookupRomStamp(location.group, *read)) {
                FUZZ_CHECK(read->size() == chipwright::kStampLength);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    checkIdentifier(data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<size_t>(0, 8)));
    checkAnyText(data.ConsumeRandomLengthString(12));
    checkStamps(data);
    return 0;
}
