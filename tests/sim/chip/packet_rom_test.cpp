/*
 * Drives the packet boot ROM of devices 18 and 21 over the test link, checking reply bytes,
 * memory, recorded call addresses and the log. Packets as built here are nine bytes: a type byte
 * (0x00 write, 0xC0 call), a big-endian 32-bit address, a big-endian 32-bit count, then an 8-bit
 * sum byte. A write packet is followed by its data and the data's own sum byte. Accepted parts are
 * answered 0x01 and refused ones 0xFF.
 */
#include "chip_test_link.h"

#include <gtest/gtest.h>

using namespace chiptest;

namespace {

// Sum of all bytes modulo 256, the check byte of packets and data; for example {0x12, 0x34} gives
// 0x46.
uint8_t sum8(const Bytes& b) {
    uint8_t s = 0;
    for (uint8_t x : b) s = static_cast<uint8_t>(s + x);
    return s;
}

// Only the low 16 bits of the count field are filled; its two high bytes stay zero.
Bytes writePacket(uint32_t address, uint16_t count) {
    Bytes p{0x00,
            uint8_t(address >> 24),
            uint8_t(address >> 16),
            uint8_t(address >> 8),
            uint8_t(address),
            0x00,
            0x00,
            uint8_t(count >> 8),
            uint8_t(count)};
    p.push_back(sum8(p));
    return p;
}

Bytes withSum(const Bytes& data) {
    Bytes out = data;
    out.push_back(sum8(data));
    return out;
}

// Call packet with zero address and count; its last byte 0xC0 is the sum of the first nine.
const Bytes kCallPacket{0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0};

class PacketRom : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(PacketRom, StartCharacterIsAnsweredBy11AndVIsNotUnderstood) {
    ChipLink link(device(GetParam()));
    EXPECT_EQ(link.exchange({0x18}), Bytes{0x11});
    EXPECT_EQ(link.exchange(bytesOf("V")), Bytes{});
}

TEST_P(PacketRom, WriteThenCallStartsAtTheLastWrittenAddress) {
    ChipLink link(device(GetParam()));
    Bytes data;
    for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(0xA0 + i));
    // Header and data are each acknowledged with 0x01.
    EXPECT_EQ(link.exchange(cat({writePacket(0x02FE00, 16), withSum(data)})), (Bytes{0x01, 0x01}));
    EXPECT_EQ(link.chip->memory().read(0x02FE00, 16), data);
    // The programmer's Call: the byte at the call address once more, then the call packet.
    EXPECT_EQ(link.exchange(cat({writePacket(0x030000, 1), withSum({0x5A}), kCallPacket})),
              (Bytes{0x01, 0x01, 0x01}));
    // The call packet's own address is zero, yet the recorded call goes to 0x030000, the address
    // of the write just before it.
    EXPECT_EQ(link.chip->callAddresses(), (std::vector<uint32_t>{0x030000}));
    EXPECT_TRUE(link.logHas("packet call 00030000"));
}

TEST_P(PacketRom, BadSumsAreRefusedAndNothingIsStored) {
    ChipLink link(device(GetParam()));
    Bytes badPacket = writePacket(0x030000, 2);
    // Flipping the sum's low bit makes the header fail its check, so the reply is a single 0xFF.
    badPacket.back() ^= 0x01;
    EXPECT_EQ(link.exchange(badPacket), Bytes{0xFF});
    EXPECT_TRUE(link.logHas("packet refused: checksum"));

    // Valid header, then data whose sum byte is 0x00 instead of 0x12 + 0x34 = 0x46: the header
    // gets 0x01, the data 0xFF, and memory at 0x030000 keeps its zero.
    EXPECT_EQ(link.exchange(cat({writePacket(0x030000, 2), {0x12, 0x34, 0x00}})),
              (Bytes{0x01, 0xFF}));
    EXPECT_EQ(link.chip->memory().read(0x030000), 0x00);
    EXPECT_TRUE(link.logHas("data sum 00, expected 46"));
    EXPECT_EQ(link.exchange({0x18}), Bytes{0x11});  // idle again
}

TEST_P(PacketRom, CallWithoutAWriteOrWithGarbageIsRefused) {
    ChipLink link(device(GetParam()));
    EXPECT_EQ(link.exchange(kCallPacket), Bytes{0xFF});
    // Correct sum but an address field of 0x00000100, where the accepted call packet carries
    // zeros.
    Bytes garbage{0xC0, 0, 0, 1, 0, 0, 0, 0, 0};
    garbage.push_back(sum8(garbage));
    EXPECT_EQ(link.exchange(garbage), Bytes{0xFF});
    EXPECT_TRUE(link.chip->callAddresses().empty());
    EXPECT_TRUE(link.chip->inBootRom());
}

TEST_P(PacketRom, OversizedCountIsRefused) {
    ChipLink link(device(GetParam()));
    // Count bytes 00 01 00 00 read big-endian as 65536, a count writePacket's 16-bit parameter
    // cannot express.
    Bytes p{0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    p.push_back(sum8(p));
    EXPECT_EQ(link.exchange(p), Bytes{0xFF});
    EXPECT_TRUE(link.logHas("count 65536 too large"));
}

TEST_P(PacketRom, WrongAckFault) {
    sim::ChipOptions o = device(GetParam());
    // With the wrongAck fault the start character is still answered with 0x11, but a valid write
    // header gets 0x41 instead of 0x01.
    o.faults.wrongAck = true;
    ChipLink link(o);
    EXPECT_EQ(link.exchange({0x18}), Bytes{0x11});
    EXPECT_EQ(link.exchange(writePacket(0x030000, 1)), Bytes{0x41});
}

INSTANTIATE_TEST_SUITE_P(PacketDevices, PacketRom, ::testing::Values(18, 21),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names read device18 and device21.
                             return "device" + std::to_string(info.param);
                         });
