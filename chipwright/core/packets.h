#pragma once

#include "platform/status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chipwright {

// ---- Addresses ----

// A3 A2 A1 A0 as eight upper-case hex digits ("reading ... bytes from <this>h").
std::string AddressLogText(uint32_t address);

// ---- 16-bit checksum of boot-ROM transfers ----

// Sum modulo 65536 of the data bytes, continuing from `running`.
uint16_t AddToChecksum(uint16_t running, const uint8_t* data, size_t size);
inline uint16_t AddToChecksum(uint16_t running, const std::vector<uint8_t>& data) {
    return AddToChecksum(running, data.data(), data.size());
}

// What CalcChecksum decides once both checksum characters came.
struct ChecksumResult {
    uint16_t received = 0;
    bool match = false;
    std::vector<std::string> logLines;  // the reporting mode's lines
};
ChecksumResult EvaluateChecksum(uint8_t c0, uint8_t c1, uint16_t running);

// ---- Byte-command boot ROM ----

enum class BootCommand : uint8_t {
    Announce = 0x01,
    Read = 0x02,
    Write = 0x03,
    Call = 0x04,
    Checksum = 0x05,
};
// The acknowledge byte of a command byte (01 -> F1, 02 -> 82, ...).
uint8_t CommandAck(BootCommand command);

constexpr char kByteCommandStart = 'V';
constexpr char kByteCommandAnswer = 'F';
constexpr int kByteCommandAnswersNeeded = 3;

// A0 A1 A2 A3 (least significant first), the address bytes of call.
std::array<uint8_t, 4> AddressBytesLsbFirst(uint32_t address);
// A0 A1 A2 A3 N0 N1: what follows the read and write commands.
std::array<uint8_t, 6> ReadWriteHeader(uint32_t address, uint16_t count);

// BSL_ZXK_WriteQuiet / BSL_ZXK_Write / BSL_ZXK_BdSwap carry at most this much.
constexpr size_t kZxkWriteMaxBytes = 4096;
// Everything after the write command: header and data, and the checksum the
// boot ROM must send back. Refused (nullopt) above kZxkWriteMaxBytes.
struct ZxkWriteFrame {
    std::vector<uint8_t> bytes;
    uint16_t checksum = 0;
};
std::optional<ZxkWriteFrame> BuildZxkWrite(uint32_t address, const std::vector<uint8_t>& data);

// Reads are split into complete read commands of at most this many bytes.
constexpr uint32_t kReadBlockBytes = 32768;
struct ReadBlock {
    uint32_t address = 0;
    uint16_t count = 0;
};
std::vector<ReadBlock> SplitReadBlocks(uint32_t address, uint32_t count);
// "reading <count> bytes from <A3A2A1A0>h ..."
std::string ReadingLogLine(uint32_t address, uint32_t count);

// -SPEED: after connecting, this write makes the boot ROM run at kSpeedUpRate.
constexpr uint32_t kSpeedUpAddress = 0x000088;
constexpr uint8_t kSpeedUpBytes[] = {0x00, 0x0C};
constexpr int kSpeedUpRate = 38400;

// ---- Packet boot ROM ----

constexpr uint8_t kPacketStart = 0x18;
constexpr uint8_t kPacketStartAnswer = 0x11;
constexpr uint8_t kPacketAck = 0x01;
constexpr size_t kPacketLength = 10;
using Packet = std::array<uint8_t, kPacketLength>;

// 00 A3 A2 A1 A0 00 00 N1 N0 S, S the low byte of the sum of the nine before.
Packet WritePacket(uint32_t address, uint16_t count);
// C0 00 00 00 00 00 00 00 00 C0.
Packet CallPacket();
// Low byte of the sum of the data bytes that follow a write packet.
uint8_t PacketDataChecksum(const uint8_t* data, size_t size);
// Recognises a ten-byte packet (the simulator's side); nullopt on a bad checksum.
struct ParsedPacket {
    enum class Kind { Write, Call } kind = Kind::Write;
    uint32_t address = 0;
    uint16_t count = 0;
};
std::optional<ParsedPacket> ParsePacket(const Packet& packet);

struct PacketBlock {
    uint32_t address = 0;
    size_t offset = 0;  // into the file
    uint16_t size = 0;
};
// The write packets of a file of `size` bytes loaded at `loadAddress`.
std::vector<PacketBlock> SplitPacketBlocks(uint32_t loadAddress, size_t size, int blockSize);
// Call on the packet boot ROM first rewrites the byte at the call address: the
// file byte that landed there, if the file covered it.
std::optional<uint8_t> ByteAtAddress(const std::vector<uint8_t>& file, uint32_t loadAddress,
                                     uint32_t address);

// ---- Write File and Write Byte ----

// Loader file size: the count field has 16 bits.
constexpr uint64_t kMaxLoaderFileBytes = 65535;
struct LoaderSizeCheck {
    bool accepted = false;
    uint16_t count = 0;                 // the count field
    std::vector<std::string> logLines;  // in order
    int resultCode = 0;                 // when refused
};
LoaderSizeCheck CheckLoaderFileSize(uint64_t size);

// The value of Write Byte: devices with the two-byte form send a text of three
// or more digits as two bytes, high byte first; otherwise one byte. A text that
// is not hex or does not fit is refused with a message.
platform::Result<std::vector<uint8_t>> ParseWriteByteValue(std::string_view text, bool twoByteForm);

}  // namespace chipwright
