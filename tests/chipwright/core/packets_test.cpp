/*
 * Checks the boot-ROM byte helpers: 16-bit checksum accumulation and its report lines, command
 * acknowledgement bytes, low-byte-first headers, frame building with a size limit, splitting of
 * reads and packet writes into blocks, ten-byte packet building and parsing, hex write-byte
 * parsing and the loader size check. Each test calls the helpers directly and compares what they
 * return with literal bytes or text. No state is shared between tests.
 */
#include "chipwright/core/packets.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

TEST(Checksum, SixteenBitSumAndReport) {
    std::vector<uint8_t> data(300, 0xFF);
    // 300 bytes of 0xFF sum to 76500, which keeps only its low 16 bits (10964). The expected value
    // is computed with the same mask, so the truncation itself is what is checked.
    EXPECT_EQ(AddToChecksum(0, data), (300 * 0xFF) & 0xFFFF);
    // 0xFFFF plus 2 is 0x10001, and only 0x0001 is kept, so the running sum wraps rather than
    // growing.
    EXPECT_EQ(AddToChecksum(0xFFFF, std::vector<uint8_t>{0x02}), 0x0001);  // wraps

    // The first two arguments are the received low and high bytes: 0x34, 0x12 assemble to 0x1234,
    // which matches. Each log line shows its value in decimal and in four-digit hex.
    const ChecksumResult ok = EvaluateChecksum(0x34, 0x12, 0x1234);
    EXPECT_TRUE(ok.match);
    EXPECT_EQ(ok.received, 0x1234);
    EXPECT_EQ(ok.logLines, (std::vector<std::string>{"  received checksum = 4660 (0x1234)",
                                                     "calculated checksum = 4660 (0x1234)",
                                                     "OK - checksums match"}));
    // Swapping the bytes gives received 0x3412 (13330) against a calculated 0x1234, so the match
    // fails and the third line holds the failure text.
    const ChecksumResult bad = EvaluateChecksum(0x12, 0x34, 0x1234);
    EXPECT_FALSE(bad.match);
    EXPECT_EQ(bad.logLines[0], "  received checksum = 13330 (0x3412)");
    EXPECT_EQ(bad.logLines[2], "FAILED - checksum error !");
}

TEST(ByteCommand, AcknowledgesAndHeaders) {
    EXPECT_EQ(CommandAck(BootCommand::Announce), 0xF1);
    EXPECT_EQ(CommandAck(BootCommand::Read), 0x82);
    EXPECT_EQ(CommandAck(BootCommand::Write), 0x83);
    EXPECT_EQ(CommandAck(BootCommand::Call), 0x84);
    EXPECT_EQ(CommandAck(BootCommand::Checksum), 0x85);
    // Six bytes: the 32-bit address low byte first, then the 16-bit count low byte first. So
    // 0xBFF4 with count 4 gives F4 BF 00 00 04 00.
    EXPECT_EQ(ReadWriteHeader(0x0000BFF4, 4), (std::array<uint8_t, 6>{0xF4, 0xBF, 0, 0, 4, 0}));
    EXPECT_EQ(AddressBytesLsbFirst(0x12345678), (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
}

TEST(ByteCommand, ZxkWriteFrame) {
    // Three address bytes low first (FE FF 02), a two-byte count (02 00), then the data. The
    // checksum 0xD0 equals 0x00 + 0xD0, the data bytes alone; the header bytes would have made it
    // 0xD1.
    const auto frame = BuildZxkWrite(0x02FFFE, {0x00, 0xD0});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0x02, 0x00, 0x02, 0x00, 0x00, 0xD0}));
    EXPECT_EQ(frame->checksum, 0xD0);
    // 4096 data bytes is the largest accepted payload; one more makes the builder return an empty
    // result.
    EXPECT_TRUE(BuildZxkWrite(0, std::vector<uint8_t>(4096)));
    EXPECT_FALSE(BuildZxkWrite(0, std::vector<uint8_t>(4097)));
}

TEST(ByteCommand, ReadBlocksAndLogLine) {
    EXPECT_TRUE(SplitReadBlocks(0x1000, 0).empty());
    const auto one = SplitReadBlocks(0x1F4000, 0xF0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].count, 0xF0);
    // 70000 bytes in blocks of at most 32768 gives 32768, 32768 and 70000 − 65536 = 4464. Each
    // block's address advances by the counts before it.
    const auto three = SplitReadBlocks(0x100000, 70000);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].count, 32768);
    EXPECT_EQ(three[1].address, 0x100000u + 32768);
    EXPECT_EQ(three[2].count, 70000 - 65536);
    // The address is printed as eight upper-case hex digits with an h suffix, and the count in
    // decimal.
    EXPECT_EQ(ReadingLogLine(0x1F4000, 240), "reading 240 bytes from 001F4000h ...");
}

TEST(Packets, WriteAndCallPackets) {
    // The last of the ten bytes is the 8-bit sum of the nine before it. Here only 0x03 and 0x02
    // are non-zero, giving 0x05; the call packet's 0xC0 shows that the first byte is included.
    const Packet w = WritePacket(0x00030000, 0x0200);
    EXPECT_EQ(w, (Packet{0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05}));
    const Packet big = WritePacket(0x12FFFFFE, 0xFFFF);
    // The all-high fields overflow a byte, so the expected sum is cast to uint8_t to compare only
    // its low 8 bits.
    EXPECT_EQ(big[9], static_cast<uint8_t>(0x12 + 0xFF + 0xFF + 0xFE + 0xFF + 0xFF));
    EXPECT_EQ(CallPacket(), (Packet{0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}));

    const auto parsed = ParsePacket(big);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, ParsedPacket::Kind::Write);
    EXPECT_EQ(parsed->address, 0x12FFFFFEu);
    EXPECT_EQ(parsed->count, 0xFFFF);
    EXPECT_EQ(ParsePacket(CallPacket())->kind, ParsedPacket::Kind::Call);
    Packet broken = w;
    // Flipping one covered bit makes the stored sum disagree, so parsing returns an empty result
    // instead of a packet.
    broken[4] ^= 1;
    EXPECT_FALSE(ParsePacket(broken));
    // 0x80 + 0x81 = 0x101, and only the low byte 0x01 is returned.
    EXPECT_EQ(PacketDataChecksum(std::vector<uint8_t>{0x80, 0x81}.data(), 2), 0x01);
}

TEST(Packets, FileBlocksAndCallByte) {
    // 40 bytes in 16-byte blocks give 16, 16 and 8. Each block carries its file offset and the
    // start address plus that offset, e.g. 0x02FE00 + 16 = 0x02FE10.
    const auto blocks = SplitPacketBlocks(0x02FE00, 40, 16);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].address, 0x02FE10u);
    EXPECT_EQ(blocks[1].offset, 16u);
    EXPECT_EQ(blocks[2].size, 8);
    // An exact multiple produces no trailing empty block: 1024 bytes in 512-byte blocks is two
    // blocks.
    EXPECT_EQ(SplitPacketBlocks(0x030000, 1024, 512).size(), 2u);
    EXPECT_TRUE(SplitPacketBlocks(0, 0, 16).empty());

    std::vector<uint8_t> file(0x300);
    file[0x200] = 0xAB;
    // The file starts at 0x02FE00, so address 0x030000 is offset 0x200, where 0xAB was placed.
    EXPECT_EQ(ByteAtAddress(file, 0x02FE00, 0x030000), 0xAB);
    // An address below the file's start gives no byte; so does an offset one past the end of a
    // 0x200-byte file.
    EXPECT_FALSE(ByteAtAddress(file, 0x030001, 0x030000));
    EXPECT_FALSE(ByteAtAddress(std::vector<uint8_t>(0x200), 0x02FE00, 0x030000));
}

TEST(WriteByte, TwoBytesOnlyForTheTwoByteForm) {
    const struct {
        const char* text;
        bool twoByte;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"00D0", true, {0x00, 0xD0}},   {"08", true, {0x08}},  {"9C3", true, {0x09, 0xC3}},
        {" 04E1 ", true, {0x04, 0xE1}}, {"08", false, {0x08}}, {"0008", false, {0x08}},
        {"ff", false, {0xFF}},
    };
    for (const auto& c : cases) {
        const auto v = ParseWriteByteValue(c.text, c.twoByte);
        ASSERT_TRUE(v.ok()) << c.text << ": " << v.reason();
        EXPECT_EQ(*v, c.bytes) << c.text;
    }
    for (auto [text, twoByte] :
         {std::pair{"01D0", false}, {"12345", true}, {"", true}, {"X1", false}, {"1 2", true}}) {
        const auto v = ParseWriteByteValue(text, twoByte);
        EXPECT_FALSE(v.ok()) << text;
        EXPECT_FALSE(v.reason().empty()) << text;
    }
}

TEST(LoaderFile, SizeOverSixtyFourKIsRefused) {
    // 70000 is over the limit, so it is refused with result code 5. The size line shows the hex of
    // the low 16 bits: 70000 − 65536 = 4464 = 0x1170.
    const LoaderSizeCheck big = CheckLoaderFileSize(70000);
    EXPECT_FALSE(big.accepted);
    EXPECT_EQ(big.resultCode, 5);
    ASSERT_EQ(big.logLines.size(), 3u);
    EXPECT_EQ(big.logLines[0], "Max. File Size 64k !!!! File truncated !");
    EXPECT_EQ(big.logLines[1], "Filesize=70000 (0x1170)");

    // 65535 is the largest accepted size, and only the size line is logged; 65536 is already
    // refused.
    const LoaderSizeCheck edge = CheckLoaderFileSize(65535);
    EXPECT_TRUE(edge.accepted);
    EXPECT_EQ(edge.count, 0xFFFF);
    EXPECT_EQ(edge.logLines, std::vector<std::string>{"Filesize=65535 (0xFFFF)"});
    EXPECT_FALSE(CheckLoaderFileSize(65536).accepted);
    // The hex part is padded to four digits, so 1000 prints as 0x03E8.
    EXPECT_EQ(CheckLoaderFileSize(1000).logLines[0], "Filesize=1000 (0x03E8)");
}

}  // namespace
}  // namespace chipwright
