/*
 * Builds and checks the byte sequences the two boot-ROM protocols exchange, and the log lines that
 * report them. The byte-command side sends addresses least significant first and keeps a 16-bit
 * running sum (AddToChecksum), which EvaluateChecksum compares with the two characters the ROM
 * returns. The packet side frames ten bytes with addresses most significant first and a one-byte
 * sum as the last byte. The split helpers cut a transfer into blocks that the callers send one at
 * a time. The size check and the Write Byte check refuse bad input before anything reaches the
 * line.
 */
#include "chipwright/core/packets.h"

#include "platform/text_format.h"

namespace chipwright {

std::string AddressLogText(uint32_t address) {
    return platform::formatHex(address, 8);
}

// The sum is widened to 32 bits and masked at the end, so it wraps modulo 65536: running 0xFFFF
// plus byte 0x02 gives 0x0001. An empty range returns running unchanged.
uint16_t AddToChecksum(uint16_t running, const uint8_t* data, size_t size) {
    uint32_t sum = running;
    for (size_t i = 0; i < size; ++i) sum += data[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

ChecksumResult EvaluateChecksum(uint8_t c0, uint8_t c1, uint16_t running) {
    ChecksumResult result;
    // The ROM sends the low byte first: c0=0x34 and c1=0x12 give 0x1234.
    result.received = static_cast<uint16_t>(c0 + 256 * c1);
    result.match = result.received == running;
    result.logLines = {
        "  received checksum = " + std::to_string(result.received) + " (0x" +
            platform::formatHex(result.received, 4) + ")",
        "calculated checksum = " + std::to_string(running) + " (0x" +
            platform::formatHex(running, 4) + ")",
        result.match ? "OK - checksums match" : "FAILED - checksum error !",
    };
    return result;
}

uint8_t CommandAck(BootCommand command) {
    // Announce (0x01) is acknowledged with 0xF1, and every other command with its own code with
    // the top bit set, so Write 0x03 gives 0x83.
    return command == BootCommand::Announce ? 0xF1 : static_cast<uint8_t>(0x80 | uint8_t(command));
}

std::array<uint8_t, 4> AddressBytesLsbFirst(uint32_t address) {
    return {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24)};
}

std::array<uint8_t, 6> ReadWriteHeader(uint32_t address, uint16_t count) {
    const auto a = AddressBytesLsbFirst(address);
    // The count follows the address, low byte first: address 0x00012345 with count 0x0100 gives 45
    // 23 01 00 00 01.
    return {a[0], a[1], a[2], a[3], static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
}

std::optional<ZxkWriteFrame> BuildZxkWrite(uint32_t address, const std::vector<uint8_t>& data) {
    if (data.size() > kZxkWriteMaxBytes) return std::nullopt;
    ZxkWriteFrame frame;
    const auto header = ReadWriteHeader(address, static_cast<uint16_t>(data.size()));
    frame.bytes.assign(header.begin(), header.end());
    frame.bytes.insert(frame.bytes.end(), data.begin(), data.end());
    // Only the data bytes enter the checksum the ROM sends back; the six header bytes do not.
    frame.checksum = AddToChecksum(0, data);
    return frame;
}

std::vector<ReadBlock> SplitReadBlocks(uint32_t address, uint32_t count) {
    std::vector<ReadBlock> blocks;
    while (count > 0) {
        // Count 70000 at address 0 gives blocks of 32768 at 0, 32768 at 32768 and 4464 at 65536. A
        // count of 0 gives no blocks. Each size fits the 16-bit count because it never exceeds
        // 32768.
        const uint32_t size = count < kReadBlockBytes ? count : kReadBlockBytes;
        blocks.push_back({address, static_cast<uint16_t>(size)});
        address += size;
        count -= size;
    }
    return blocks;
}

std::string ReadingLogLine(uint32_t address, uint32_t count) {
    return "reading " + std::to_string(count) + " bytes from " + AddressLogText(address) + "h ...";
}

Packet WritePacket(uint32_t address, uint16_t count) {
    // Unlike the byte-command header, both the address and the count go most significant first
    // here.
    Packet p = {0x00,
                static_cast<uint8_t>(address >> 24),
                static_cast<uint8_t>(address >> 16),
                static_cast<uint8_t>(address >> 8),
                static_cast<uint8_t>(address),
                0x00,
                0x00,
                static_cast<uint8_t>(count >> 8),
                static_cast<uint8_t>(count),
                0x00};
    p[9] = PacketDataChecksum(p.data(), 9);
    return p;
}

Packet CallPacket() {
    Packet p{};
    p[0] = 0xC0;
    // After 0xC0 the other eight bytes are zero, so the sum is 0xC0 and the packet ends in 0xC0
    // too.
    p[9] = PacketDataChecksum(p.data(), 9);
    return p;
}

uint8_t PacketDataChecksum(const uint8_t* data, size_t size) {
    return static_cast<uint8_t>(AddToChecksum(0, data, size) & 0xFF);
}

std::optional<ParsedPacket> ParsePacket(const Packet& packet) {
    // The checksum is tested first, so a packet with a bad sum is never taken as either a call or
    // a write.
    if (PacketDataChecksum(packet.data(), 9) != packet[9]) return std::nullopt;
    // The call packet is matched whole before the zero fields are checked, because its first byte
    // 0xC0 would fail that check.
    if (packet == CallPacket()) return ParsedPacket{ParsedPacket::Kind::Call, 0, 0};
    if (packet[0] != 0x00 || packet[5] != 0x00 || packet[6] != 0x00) return std::nullopt;
    ParsedPacket parsed;
    parsed.address = (uint32_t(packet[1]) << 24) | (uint32_t(packet[2]) << 16) |
                     (uint32_t(packet[3]) << 8) | packet[4];
    parsed.count = static_cast<uint16_t>((packet[7] << 8) | packet[8]);
    return parsed;
}

std::vector<PacketBlock> SplitPacketBlocks(uint32_t loadAddress, size_t size, int blockSize) {
    std::vector<PacketBlock> blocks;
    // A block size of zero or less gives no blocks instead of a loop that never advances.
    if (blockSize <= 0) return blocks;
    for (size_t offset = 0; offset < size; offset += static_cast<size_t>(blockSize)) {
        const size_t left = size - offset;
        // The last block takes the remainder: size 1000 with blockSize 256 gives 256, 256, 256 and
        // 232 bytes at offsets 0, 256, 512 and 768.
        const size_t n = left < static_cast<size_t>(blockSize) ? left : blockSize;
        blocks.push_back(
            {static_cast<uint32_t>(loadAddress + offset), offset, static_cast<uint16_t>(n)});
    }
    return blocks;
}

std::optional<uint8_t> ByteAtAddress(const std::vector<uint8_t>& file, uint32_t loadAddress,
                                     uint32_t address) {
    if (address < loadAddress) return std::nullopt;
    // The difference is taken in 64 bits. Load address 0x1000 and address 0x1004 give file[4], but
    // only when the file has at least five bytes.
    const uint64_t offset = uint64_t(address) - loadAddress;
    if (offset >= file.size()) return std::nullopt;
    return file[offset];
}

LoaderSizeCheck CheckLoaderFileSize(uint64_t size) {
    LoaderSizeCheck check;
    // The count is the low 16 bits of the size, and it appears in the log even when the size is
    // refused: size 70000 shows as 0x1170.
    check.count = static_cast<uint16_t>(size & 0xFFFF);
    const std::string sizeLine =
        "Filesize=" + std::to_string(size) + " (0x" + platform::formatHex(check.count, 4) + ")";
    if (size > kMaxLoaderFileBytes) {
        // The count field would carry the size modulo 65536 and the boot ROM
        // would take a different number of bytes than sent: refuse instead.
        check.logLines = {"Max. File Size 64k !!!! File truncated !", sizeLine,
                          "Loader file too large (" + std::to_string(size) +
                              " bytes, at most 65535) - nothing sent !"};
        check.resultCode = 5;
        return check;
    }
    check.accepted = true;
    check.logLines = {sizeLine};
    return check;
}

platform::Result<std::vector<uint8_t>> ParseWriteByteValue(std::string_view text,
                                                           bool twoByteForm) {
    using R = platform::Result<std::vector<uint8_t>>;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Spaces are trimmed from both ends first. An empty text is refused without calling the
    // parser.
    const std::optional<uint32_t> value = text.empty() ? std::nullopt : platform::parseHex32(text);
    if (!value)
        return R::failed("Write byte: \"" + std::string(text) + "\" is not a hexadecimal value !");
    // The choice depends on the digit count, not the value, and leading zeros count: "0FF" becomes
    // 00 FF, while "FF" stays the single byte FF.
    if (twoByteForm && text.size() >= 3) {
        if (*value > 0xFFFF)
            return R::failed("Write byte: \"" + std::string(text) +
                             "\" does not fit into two bytes !");
        return std::vector<uint8_t>{static_cast<uint8_t>(*value >> 8),
                                    static_cast<uint8_t>(*value)};
    }
    if (*value > 0xFF)
        return R::failed("Write byte: \"" + std::string(text) + "\" does not fit into one byte !");
    return std::vector<uint8_t>{static_cast<uint8_t>(*value)};
}

}  // namespace chipwright
