/*
 * Turns the identification data read from a chip into designation text and log lines. Identifier
 * bytes become hex text, IsUsableIdentifier decides whether that text is kept, and
 * DecodeIdentifier names the value either through the range table (top byte 0x43) or by splitting
 * it into bit fields that index name arrays. When no identifier is kept, EvaluateRomStamps takes
 * the texts read at the three stamp addresses, in StampLocations order, and matches the first one
 * holding "ROM VERSION" against the per-group stamp table. All tables are constant, so the
 * functions share no mutable state.
 */
#include "chipwright/core/chip_id.h"

#include "platform/text_format.h"

#include <utility>

namespace chipwright {

namespace {

constexpr uint32_t kTablePrefix = 0x43;  // identifiers of the fixed designation table

// Designations of the product line's chips that report a table identifier.
// 43000024..4300002B are one chip in eight steppings.
struct TableRange {
    uint32_t first;
    uint32_t last;
    const char* designation;
};
// Searched front to back by DecodeIdentifier, and the first range holding the value wins; both
// ends of a range are inclusive. A value with prefix 0x43 that falls in no range, such as
// 0x43000012 or 0x43000022, yields "unknown MCU-Type".
constexpr TableRange kTableIds[] = {
    {0x43000001, 0x43000001, "ZFB F 224 G (ZX-K1 core, 256 KB flash)"},
    {0x43000002, 0x43000002, "ZFB F 224 H (ZX-K1 core, 256 KB flash)"},
    {0x43000003, 0x43000003, "ZFB F 226 GH (ZX-K1 core, 384 KB flash)"},
    {0x43000004, 0x43000004, "ZFB F 226 GHD (ZX-K1 core, 384 KB flash)"},
    {0x43000005, 0x43000005, "ZFB F 228 D (ZX-K2 core, 512 KB flash)"},
    {0x43000006, 0x43000006, "ZFB F 228 A (ZX-K2 core, 512 KB flash)"},
    {0x43000007, 0x43000007, "ZFB F 232 HA (ZX-K2 core, 768 KB flash)"},
    {0x43000008, 0x43000008, "ZFB F 232 UA (ZX-K3 core, 768 KB flash)"},
    {0x43000009, 0x43000009, "ZFB F 236 U (ZX-K3 core, 1 MB flash)"},
    {0x4300000A, 0x4300000A, "ZFB F 236 E (ZX-K3 core, 1 MB flash)"},
    {0x4300000B, 0x4300000B, "ZFB F 240 B (ZX-K4 core, 1 MB flash)"},
    {0x4300000C, 0x4300000C, "ZFB F 240 UE (ZX-K4 core, 1 MB flash)"},
    {0x4300000D, 0x4300000D, "ZFB F 240 UB (ZX-K4 core, 1 MB flash)"},
    {0x4300000E, 0x4300000E, "ZFC F 310 G (ZX-K5 core, 256 KB flash)"},
    {0x4300000F, 0x4300000F, "ZFC F 312 H (ZX-K5 core, 384 KB flash)"},
    {0x43000010, 0x43000010, "ZFC F 314 GH (ZX-K5 core, 512 KB flash)"},
    {0x43000011, 0x43000011, "ZFC F 316 GC (ZX-K5 core, 768 KB flash)"},
    {0x43000013, 0x43000013, "ZFC F 320 AA (ZX-K6 core, 1 MB flash)"},
    {0x43000014, 0x43000014, "ZFC F 322 KA (ZX-K6 core, 1 MB flash)"},
    {0x43000015, 0x43000015, "ZFC F 324 GA (ZX-K6 core, 1.5 MB flash)"},
    {0x43000016, 0x43000016, "ZFD F 410 G (ZX-P2 core, 1 MB flash)"},
    {0x43000017, 0x43000017, "ZFD F 412 H (ZX-P2 core, 1 MB flash)"},
    {0x43000018, 0x43000018, "ZFD F 414 GH (ZX-P3 core, 1.5 MB flash)"},
    {0x43000019, 0x43000019, "ZFD F 416 D (ZX-P3 core, 1.5 MB flash)"},
    {0x4300001A, 0x4300001A, "ZFD F 420 A (ZX-P4 core, 2 MB flash)"},
    {0x4300001B, 0x4300001B, "ZFD F 422 HA (ZX-P4 core, 2 MB flash)"},
    {0x4300001C, 0x4300001C, "ZFD F 424 GC (ZX-P5 core, 2 MB flash)"},
    {0x4300001D, 0x4300001D, "ZFD F 426 KA (ZX-P5 core, 2 MB flash)"},
    {0x4300001E, 0x4300001E, "ZFE F 510 G (ZX-P6 core, 2 MB flash)"},
    {0x4300001F, 0x4300001F, "ZFE F 512 GH (ZX-P6 core, 2 MB flash)"},
    {0x43000020, 0x43000020, "ZFE F 514 AA (ZX-P7 core, 4 MB flash)"},
    {0x43000021, 0x43000021, "ZFE F 516 GA (ZX-P7 core, 4 MB flash)"},
    {0x43000024, 0x4300002B, "ZFE F 520 GA (ZX-P9 core, 4 MB flash)"},
    {0x43100009, 0x43100009, "ZFE M 530 (ZX-P8 core, mask ROM)"},
};

// Name arrays indexed by the bit fields of an identifier. Index 0 of the memory and variant arrays
// is empty, so a zero field adds nothing to the designation. Family 1 takes its variant names from
// kVariantsFamily1, and every other family takes them from kVariantsOther.
constexpr const char* kFamilies[] = {"ZFA", "ZFB", "ZFC", "ZFD", "ZFE"};
constexpr const char* kMemories[] = {"", "F", "M", "V", "FPGA"};
constexpr const char* kVariantsFamily1[] = {"",   "G",  "H", "GH", "GHD", "D",  "A",
                                            "HA", "UA", "U", "E",  "B",   "UE", "UB"};
constexpr const char* kVariantsOther[] = {"",  "G",  "H",  "GH", "GHD", "D",
                                          "A", "HA", "GC", "AA", "KA",  "GA"};

// Guards the lookups whose field is wider than the array. The memory field reaches 15 but
// kMemories has five names, so memory 7 gives "?" instead of reading past the end.
template <size_t N>
const char* Pick(const char* const (&names)[N], uint32_t index) {
    return index < N ? names[index] : "?";
}

struct StampEntry {
    StampGroup group;
    const char* stamp;
    const char* designation;
};
// Matched on group and whole stamp text together, so the same text may name chips in more than one
// group; the V3.7 W stamp appears under both G50500 and G44500.
constexpr StampEntry kStamps[] = {
    {StampGroup::FF500, "ROM VERSION V1.7 D", "ZX-K1 rev 2 or ZX-K4"},
    {StampGroup::FF500, "ROM VERSION V1.9 F", "ZX-K1 rev 3"},
    {StampGroup::FF500, "ROM VERSION V2.3 I", "ZX-K1 rev 4"},
    {StampGroup::G50500, "ROM VERSION V1.8 E", "ZX-K2"},
    {StampGroup::G50500, "ROM VERSION V2.1 G", "ZX-KE"},
    {StampGroup::G50500, "ROM VERSION V2.2 H", "ZX-K5 set rev 1"},
    {StampGroup::G50500, "ROM VERSION V2.4 J", "ZX-K2 rev 1"},
    {StampGroup::G50500, "ROM VERSION V2.5 K", "ZX-K5 set rev 2"},
    {StampGroup::G50500, "ROM VERSION V2.6 L", "ZX-KM6 (Mask-ROM Version !!!)"},
    {StampGroup::G50500, "ROM VERSION V2.7 M", "ZX-K7 rev 1"},
    {StampGroup::G50500, "ROM VERSION V2.8 N", "ZX-K5 set rev 2 (2)"},
    {StampGroup::G50500, "ROM VERSION V2.9 O", "ZX-K5 set rev 3"},
    {StampGroup::G50500, "ROM VERSION V3.0 P", "ZX-KM9 (Mask-ROM Version !!!)"},
    {StampGroup::G50500, "ROM VERSION V3.1 Q", "ZX-KE rev 1"},
    {StampGroup::G50500, "ROM VERSION V3.2 R", "ZX-K7 rev 2"},
    {StampGroup::G50500, "ROM VERSION V3.3 S", "ZX-KM6 rev 2 (Mask-ROM Version!!!)"},
    {StampGroup::G50500, "ROM VERSION V3.4 T", "ZX-K5 set rev 4"},
    {StampGroup::G50500, "ROM VERSION V3.5 U", "ZX-K3 rev 1"},
    {StampGroup::G50500, "ROM VERSION V3.6 V", "ZX-K2 rev 3"},
    {StampGroup::G50500, "ROM VERSION V3.7 W", "ZX-K6"},
    {StampGroup::G50500, "ROM VERSION V3.8 X", "ZX-K3 rev 1"},
    {StampGroup::G50500, "ROM VERSION V3.9 Y", "ZX-KM6 rev 3 (Mask-ROM Version !!!)"},
    {StampGroup::G50500, "ROM VERSION V4.0 0", "ZX-K5 set, rev 4"},
    {StampGroup::G44500, "ROM VERSION V3.7 W", "ZX-K6"},
};

// The order here is the contract with callers of EvaluateRomStamps: reads[i] is taken as the text
// read at entry i, and the first entry whose read holds a stamp wins.
const std::array<StampLocation, 3> kStampLocations = {{
    {StampGroup::FF500, 0x0FF500, "FF500"},
    {StampGroup::G50500, 0x050500, "50500"},
    {StampGroup::G44500, 0x044500, "44500"},
}};

}  // namespace

// Appends two hex digits per byte in receive order, so {0x43, 0x00, 0x00, 0x05} gives "43000005".
// A count of zero gives an empty text, which IsUsableIdentifier rejects.
std::string IdentifierText(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += platform::formatHex(bytes[i], 2);
    return text;
}

// Requires exactly eight characters that parse as a 32-bit hex value before the sentinel checks
// run, so the seven-digit "4300005" fails at once.
bool IsUsableIdentifier(std::string_view text) {
    if (text.size() != 8 || !platform::parseHex32(text)) return false;
    if (text.substr(0, 2) == "FF") return false;
    return text != "00000000" && text != "FFFFFFFF";
}

// Values with top byte 0x43 are tested first because their top nibble is 4, which would otherwise
// send them to the "unknown format" branch. Any other value is split into family (bits 24-27),
// memory (18-21), number (8-17), variant (3-7) and version (0-2), and the parts are joined without
// separators. For example, 0x0104E008 gives family 1, memory 1, number 224, variant 1 and version
// 0, hence "ZFBF224G V1".
std::string DecodeIdentifier(uint32_t value) {
    if ((value >> 24) == kTablePrefix) {
        for (const TableRange& range : kTableIds) {
            if (value >= range.first && value <= range.last) return range.designation;
        }
        return "unknown MCU-Type";
    }
    // Only a zero top nibble leaves room for the field layout below; bits 22 and 23 are never
    // read.
    if ((value >> 28) != 0) return "unknown format";

    const uint32_t family = (value >> 24) & 0xF;
    const uint32_t memory = (value >> 18) & 0xF;
    const uint32_t number = (value >> 8) & 0x3FF;
    const uint32_t variant = (value >> 3) & 0x1F;
    const uint32_t version = value & 0x7;
    if (family >= std::size(kFamilies)) return "unknown MCU-Type";

    std::string text = kFamilies[family];
    text += Pick(kMemories, memory);
    text += std::to_string(number);
    text += family == 1 ? Pick(kVariantsFamily1, variant) : Pick(kVariantsOther, variant);
    // Version is shown one-based: field value 0 prints " V1".
    text += " V" + std::to_string(version + 1);
    return text;
}

// Text that does not parse as hex decodes as 0, which the field layout turns into "ZFA0 V1". The
// header asks for a kept identifier, and IsUsableIdentifier only keeps text that parses.
std::string IdentifierLogLine(std::string_view identifierText) {
    return "0x" + std::string(identifierText) + ": " +
           DecodeIdentifier(platform::parseHex32(identifierText).value_or(0));
}

const std::array<StampLocation, 3>& StampLocations() {
    return kStampLocations;
}

// Linear search with exact comparison: a stamp with trailing spaces or different case returns
// nullopt.
std::optional<std::string> LookupRomStamp(StampGroup group, std::string_view stamp) {
    for (const StampEntry& entry : kStamps) {
        if (entry.group == group && stamp == entry.stamp) return std::string(entry.designation);
    }
    return std::nullopt;
}

// Skips failed reads and reads without "ROM VERSION", then returns on the first hit, so later
// locations are never logged. found and group are set even when the stamp is not in the table, and
// in that case only designation stays empty. With no hit, found stays false and the single log
// line reports the failure.
StampResult EvaluateRomStamps(const std::array<std::optional<std::string>, 3>& reads) {
    StampResult result;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (!reads[i] || reads[i]->find("ROM VERSION") == std::string::npos) continue;
        const StampLocation& where = kStampLocations[i];
        result.found = true;
        result.group = where.group;
        result.logLines.push_back(std::string("ROM stamp found @ ") + where.label + " =\"" +
                                  *reads[i] + "\"");
        result.designation = LookupRomStamp(where.group, *reads[i]);
        if (result.designation) {
            result.logLines.push_back("Device = " + *result.designation);
        } else if (where.group == StampGroup::FF500) {
            result.logLines.push_back("unknown device (could be an older ZX-K1 version)");
        } else {
            result.logLines.push_back("unknown device");
        }
        return result;
    }
    result.logLines.push_back("unable to read rom version!");
    return result;
}

}  // namespace chipwright
