/*
 * Tests identifier decoding, identifier text and filtering, and ROM stamp evaluation. Designations
 * are built from packed bit fields, while identifiers with the 0x43 prefix come from a fixed
 * table. ROM stamps are read at three addresses tried in order, each stamp looked up only in its
 * own address group.
 */
#include "chipwright/core/chip_id.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

// Packs the fields as the decoder reads them: family from bit 24, memory from bit 18, number from
// bit 8, variant from bit 3, version in the low bits; Fields(2, 1, 3, 0, 1) is 0x02000000 |
// 0x40000 | 0x300 | 0x1 = 0x02040301.
uint32_t Fields(uint32_t family, uint32_t memory, uint32_t number, uint32_t variant,
                uint32_t version) {
    return (family << 24) | (memory << 18) | (number << 8) | (variant << 3) | version;
}

// The version field prints one higher (0 gives V1, 7 gives V8), memories and variants without a
// letter show as "?", and an unknown family or an unlisted 0x43 value gives "unknown MCU-Type".
TEST(DecodeIdentifier, FieldsMakeTheDesignation) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {Fields(2, 1, 3, 0, 1), "ZFCF3 V2"},
        {Fields(0, 0, 0, 0, 0), "ZFA0 V1"},
        {Fields(1, 2, 340, 13, 7), "ZFBM340UB V8"},
        {Fields(1, 1, 1023, 14, 0), "ZFBF1023? V1"},  // family 1 knows 13 variants
        {Fields(3, 1, 12, 8, 2), "ZFDF12GC V3"},      // other families: 8 is "GC"
        {Fields(4, 4, 5, 11, 0), "ZFEFPGA5GA V1"},
        {Fields(4, 3, 5, 12, 0), "ZFEV5? V1"},
        {Fields(0, 5, 77, 1, 0), "ZFA?77G V1"},
        {Fields(5, 1, 3, 0, 1), "unknown MCU-Type"},
        {0x10000000, "unknown format"},
        {0x43000099, "unknown MCU-Type"},
        {0x43000012, "unknown MCU-Type"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeIdentifier(c.value), c.text) << std::hex << c.value;
}

// Values 0x43000001-11 and 0x43000013-21 each have a table entry, 24 through 2B share one
// designation that 23 does not, and two neighbours give different texts.
TEST(DecodeIdentifier, FixedTableRanges) {
    for (uint32_t id = 0x43000001; id <= 0x43000011; ++id) {
        EXPECT_NE(DecodeIdentifier(id), "unknown MCU-Type") << std::hex << id;
    }
    for (uint32_t id = 0x43000013; id <= 0x43000021; ++id) {
        EXPECT_NE(DecodeIdentifier(id), "unknown MCU-Type") << std::hex << id;
    }
    const std::string shared = DecodeIdentifier(0x43000024);
    for (uint32_t id = 0x43000025; id <= 0x4300002B; ++id) EXPECT_EQ(DecodeIdentifier(id), shared);
    EXPECT_NE(DecodeIdentifier(0x43000023), shared);
    EXPECT_NE(DecodeIdentifier(0x43100009), "unknown MCU-Type");
    EXPECT_NE(DecodeIdentifier(0x43000001), DecodeIdentifier(0x43000002));
}

// The four bytes print as eight hex digits with no separators, and the log line adds 0x and the
// decoded designation; all-zero, all-FF and FF-led texts, the empty text and a seven-digit text
// are not kept.
TEST(Identifier, TextAndWhichOnesAreKept) {
    const uint8_t bytes[] = {0x02, 0x04, 0x03, 0x01};
    EXPECT_EQ(IdentifierText(bytes, 4), "02040301");
    EXPECT_EQ(IdentifierLogLine("02040301"), "0x02040301: ZFCF3 V2");
    EXPECT_TRUE(IsUsableIdentifier("02040301"));
    EXPECT_TRUE(IsUsableIdentifier("43000024"));
    for (const char* dropped : {"00000000", "FFFFFFFF", "FF000001", "FF123456", "", "0204030"}) {
        EXPECT_FALSE(IsUsableIdentifier(dropped)) << dropped;
    }
}

using Reads = std::array<std::optional<std::string>, 3>;

// Reads follow the order of StampLocations (FF500, 50500, 44500); the first read holding a
// recognised stamp decides the group, and the log names that address and the device.
TEST(RomStamps, FallBackInAddressOrder) {
    {
        const StampResult r =
            EvaluateRomStamps(Reads{"ROM VERSION V1.9 F", "ROM VERSION V1.8 E", std::nullopt});
        EXPECT_EQ(r.group, StampGroup::FF500);
        EXPECT_EQ(r.designation, "ZX-K1 rev 3");
        EXPECT_EQ(r.logLines,
                  (std::vector<std::string>{"ROM stamp found @ FF500 =\"ROM VERSION V1.9 F\"",
                                            "Device = ZX-K1 rev 3"}));
    }
    {
        // The FF500 read holds no stamp; 50500 has one.
        const StampResult r = EvaluateRomStamps(
            Reads{std::string(18, '\xFF'), "ROM VERSION V3.5 U", "ROM VERSION V3.7 W"});
        // The 44500 stamp is never consulted because 50500 already held one.
        EXPECT_EQ(r.group, StampGroup::G50500);
        EXPECT_EQ(r.designation, "ZX-K3 rev 1");
    }
    {
        const StampResult r =
            EvaluateRomStamps(Reads{std::nullopt, "garbage", "ROM VERSION V3.7 W"});
        // A missing read and a read without the stamp form both fall through to the next address.
        EXPECT_EQ(r.group, StampGroup::G44500);
        EXPECT_EQ(r.logLines[0], "ROM stamp found @ 44500 =\"ROM VERSION V3.7 W\"");
        EXPECT_EQ(r.logLines[1], "Device = ZX-K6");
    }
}

// A stamp counts as found even when its group does not list it; the unknown message then depends
// on the group, with FF500 adding the older ZX-K1 hint.
TEST(RomStamps, StampsAreLookedUpOnlyInTheirGroup) {
    // V1.8 E belongs to 50500; found at FF500 it is an unknown (older ZX-K1).
    const StampResult ff =
        EvaluateRomStamps(Reads{"ROM VERSION V1.8 E", std::nullopt, std::nullopt});
    EXPECT_TRUE(ff.found);
    EXPECT_FALSE(ff.designation);
    EXPECT_EQ(ff.logLines.back(), "unknown device (could be an older ZX-K1 version)");

    const StampResult g5 =
        EvaluateRomStamps(Reads{std::nullopt, "ROM VERSION V9.9 Z", std::nullopt});
    EXPECT_EQ(g5.logLines.back(), "unknown device");
    // LookupRomStamp on its own gives nullopt for a text its group does not list.
    EXPECT_EQ(LookupRomStamp(StampGroup::G44500, "ROM VERSION V3.8 X"), std::nullopt);
    EXPECT_EQ(LookupRomStamp(StampGroup::G50500, "ROM VERSION V4.0 0"), "ZX-K5 set, rev 4");
}

TEST(RomStamps, NothingFound) {
    // A lower-case or short text is not a stamp, so nothing is found and a single log line reports
    // it.
    const StampResult r = EvaluateRomStamps(Reads{std::nullopt, "", "rom version V1"});
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.logLines, std::vector<std::string>{"unable to read rom version!"});
    EXPECT_EQ(StampLocations()[0].address, 0x0FF500u);
    EXPECT_EQ(StampLocations()[2].address, 0x044500u);
}

}  // namespace
}  // namespace chipwright
