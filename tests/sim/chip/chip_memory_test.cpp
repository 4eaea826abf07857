/*
 * Checks how the chip's address map behaves as byte storage. RAM keeps what is stored and starts
 * at 0x00. Flash starts at 0xFF and changes only through program and erase. Placed ROM overrides
 * whatever lies beneath it, and unmapped addresses read 0xFF and drop writes. Every test builds
 * its map through makeMemory, with RAM at 0x1000..0x1FFF and flash at 0x8000..0x8FFF, so an
 * address such as 0x5000 falls in neither.
 */
#include "sim/chip/chip_memory.h"

#include <gtest/gtest.h>

using sim::ChipMemory;

namespace {

ChipMemory makeMemory() {
    ChipMemory m;
    // Ranges are inclusive at both ends, so 0x1FFF is the last RAM byte and each region holds 4
    // KB.
    m.addRam({0x1000, 0x1FFF});
    m.addFlash({0x8000, 0x8FFF});
    return m;
}

}  // namespace

TEST(ChipMemory, RamKeepsWhatIsStoredAndPowersUpZero) {
    ChipMemory m = makeMemory();
    EXPECT_EQ(m.read(0x1000), 0x00);
    EXPECT_TRUE(m.store(0x1000, 0xA5));
    EXPECT_EQ(m.read(0x1000), 0xA5);
    EXPECT_EQ(m.read(0x1001), 0x00);
}

TEST(ChipMemory, FlashIsErasedAndOnlyProgrammingChangesIt) {
    ChipMemory m = makeMemory();
    EXPECT_EQ(m.read(0x8000), 0xFF);
    // A plain store into flash is refused, and the erased 0xFF stays in place.
    EXPECT_FALSE(m.store(0x8000, 0x12));
    EXPECT_EQ(m.read(0x8000), 0xFF);
    EXPECT_TRUE(m.program(0x8000, 0xF0));
    EXPECT_TRUE(m.program(0x8000, 0x3F));  // bits only clear: F0 & 3F
    EXPECT_EQ(m.read(0x8000), 0x30);
    // Programming the last flash byte to 0x00 lets the partial erase below show that it stops at
    // 0x8FFE.
    EXPECT_TRUE(m.program(0x8FFF, 0x00));
    m.erase({0x8000, 0x8FFE});
    EXPECT_EQ(m.read(0x8000), 0xFF);
    EXPECT_EQ(m.read(0x8FFF), 0x00);  // outside the erased range
    // program refuses RAM addresses, just as store refuses flash.
    EXPECT_FALSE(m.program(0x1000, 0x00));
}

TEST(ChipMemory, ErasedLooksOnlyAtTheFlashOfTheRange) {
    ChipMemory m = makeMemory();
    // With nothing programmed, a range covering RAM, gaps and flash together still counts as
    // erased.
    EXPECT_TRUE(m.erased({0x0000, 0xFFFF}));
    ASSERT_TRUE(m.store(0x1000, 0x12));  // RAM does not count
    EXPECT_TRUE(m.erased({0x0000, 0xFFFF}));
    ASSERT_TRUE(m.program(0x8800, 0xFE));
    // One cleared bit at 0x8800 spoils only a range that holds 0x8800; the ranges on either side
    // stay erased.
    EXPECT_FALSE(m.erased({0x8800, 0x8800}));
    EXPECT_TRUE(m.erased({0x8000, 0x87FF}));
    EXPECT_TRUE(m.erased({0x8801, 0x8FFF}));
    m.placeRom(0x8100, std::vector<uint8_t>{0xFF, 0x00});  // ROM over flash reads as placed
    // The placed 0x00 at 0x8101 now reads through the flash range, so the lower half no longer
    // counts as erased. The check after the erase looks only above the ROM bytes.
    EXPECT_FALSE(m.erased({0x8000, 0x87FF}));
    m.erase({0x8000, 0x8FFF});
    EXPECT_TRUE(m.erased({0x8800, 0x8FFF}));
}

TEST(ChipMemory, RomHidesRamAndRefusesStores) {
    ChipMemory m = makeMemory();
    m.store(0x1004, 0x77);
    m.placeRom(0x1002, std::string("ROM"));
    EXPECT_EQ(m.kind(0x1003), ChipMemory::Kind::Rom);
    // A 5-byte read covers ROM at 0x1002..0x1004 and then two RAM bytes. The 0x77 stored at 0x1004
    // before is hidden behind 'M'.
    EXPECT_EQ(m.read(0x1002, 5), (std::vector<uint8_t>{'R', 'O', 'M', 0x00, 0x00}));
    EXPECT_FALSE(m.store(0x1002, 0x00));
    EXPECT_EQ(m.read(0x1002), 'R');
    EXPECT_EQ(m.read(0x1005), 0x00);
}

TEST(ChipMemory, UnmappedAddressesReadOpenBusAndDropStores) {
    ChipMemory m = makeMemory();
    EXPECT_EQ(m.kind(0x5000), ChipMemory::Kind::Unmapped);
    EXPECT_EQ(m.read(0x5000), 0xFF);
    EXPECT_FALSE(m.store(0x5000, 0x00));
    EXPECT_EQ(m.read(0x5000), 0xFF);
    // A read running off the top of the address space wraps and stays defined.
    EXPECT_EQ(m.read(0xFFFFFFFF, 2).size(), 2u);
}
