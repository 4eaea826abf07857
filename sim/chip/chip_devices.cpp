/*
 * Holds the fixed table of device types the simulator can play, built once and searched by device
 * code. It also holds the lookup of ROM version stamp addresses and the rule for a device's
 * boot-ROM baud rate. Each row gives, in struct order, the code, name, boot-ROM kind, fixed rate,
 * default identifier, keep-alive need, RAM ranges and flash ranges.
 */
#include "chip_devices.h"

#include <algorithm>

namespace sim {

namespace {

// Identifier fields: family 27..24, memory 21..18, number 17..8, variant 7..3, version 2..0.
constexpr uint32_t identifier(uint32_t family, uint32_t memory, uint32_t number, uint32_t variant,
                              uint32_t version) {
    // Fields are shifted but not masked, so each argument must fit its width. For example,
    // identifier(0, 1, 3, 0, 2) is 00040302 and identifier(2, 1, 3, 0, 1) is 02040301.
    return family << 24 | memory << 18 | number << 8 | variant << 3 | version;
}

// Loaders of the 8-bit baud-information devices sit at 040000/042000 and the
// baud byte at 03FFF0; the 16-bit ones load at 030000 with the word at 02FFFE.
const AddressRange kRam8{0x030000, 0x04FFFF};
const AddressRange kRam16{0x020000, 0x03FFFF};
const AddressRange kFlashK1{0x180000, 0x1FFFFF};
const AddressRange kFlashK2{0x080000, 0x0FFFFF};
const AddressRange kFlashP{0x040000, 0x14FFFF};

constexpr auto kByte = BootRomKind::ByteCommand;
constexpr auto kPacket = BootRomKind::Packet;
constexpr int kPodBaud = 2400;

std::vector<ChipDevice> makeTable() {
    // Code 10 has no row, so findChipDevice returns null for it. Packet boot-ROM rows carry
    // identifier 0, only the two pods have a fixed rate, and only code 13 expects keep-alive
    // bytes.
    return {
        {0, "Board TK", kByte, 0, identifier(2, 1, 3, 0, 1), false, {kRam8}, {kFlashK1}},
        {1, "ZX-K1", kByte, 0, identifier(0, 1, 1, 0, 0), false, {kRam8}, {kFlashK1}},
        {2, "ZX-K4", kByte, 0, identifier(0, 1, 4, 0, 1), false, {kRam8}, {kFlashK2}},
        {3, "ZX-K2", kByte, 0, identifier(0, 1, 2, 0, 0), false, {kRam8}, {kFlashK2}},
        {4, "ZX-K5 group", kByte, 0, identifier(1, 1, 5, 1, 0), false, {kRam8}, {kFlashK2}},
        {5,
         "external flash 1MB",
         kByte,
         0,
         identifier(2, 1, 3, 0, 1),
         false,
         {kRam8},
         {{0x800000, 0x8FFFFF}}},
        {6,
         "external flash 8MB",
         kByte,
         0,
         identifier(2, 1, 3, 0, 1),
         false,
         {kRam8},
         {{0x800000, 0xFFFFFF}}},
        {7,
         "external flash 16MB",
         kByte,
         0,
         identifier(2, 1, 3, 0, 1),
         false,
         {kRam8},
         {{0x800000, 0x17FFFFF}}},
        {8, "ZX-K3", kByte, 0, identifier(0, 1, 3, 0, 2), false, {kRam8}, {{0x0C0000, 0x0FFFFF}}},
        {9, "ZX-K6", kByte, 0, identifier(0, 1, 6, 0, 0), false, {kRam8}, {{0x080000, 0x13FFFF}}},
        {11,
         "Flash16MB_CS2456",
         kByte,
         0,
         identifier(2, 1, 3, 0, 1),
         false,
         {kRam8},
         {{0x800000, 0x17FFFFF}}},
        {12,
         "Pod QS-1",
         kByte,
         kPodBaud,
         identifier(3, 2, 1, 0, 0),
         false,
         {kRam16},
         {{0x800000, 0x8FFFFF}}},
        {13, "ZX-P7", kByte, 0, identifier(4, 1, 7, 0, 0), true, {kRam16}, {kFlashP}},
        {14, "ZX-P2", kByte, 0, identifier(4, 1, 2, 0, 0), false, {kRam16}, {kFlashP}},
        {15, "ZX-P3", kByte, 0, identifier(4, 1, 3, 0, 0), false, {kRam16}, {kFlashP}},
        {16, "ZX-P9", kByte, 0, identifier(4, 1, 9, 0, 0), false, {kRam16}, {{0x040000, 0x24FFFF}}},
        {17,
         "Pod QS-2",
         kByte,
         kPodBaud,
         identifier(3, 2, 2, 0, 0),
         false,
         {kRam16},
         {{0x040000, 0x1FFFFF}}},
        {18, "ZX-P1", kPacket, 0, 0, false, {kRam16}, {kFlashP}},
        {19, "ZX-P5", kByte, 0, identifier(4, 1, 5, 0, 0), false, {kRam16}, {kFlashP}},
        {20, "ZX-P4", kByte, 0, identifier(4, 1, 4, 0, 0), false, {kRam16}, {kFlashP}},
        {21, "ZX-P8", kPacket, 0, 0, false, {kRam16}, {kFlashP}},
        {22, "ZX-P6", kByte, 0, identifier(4, 1, 6, 0, 0), false, {kRam16}, {kFlashP}},
    };
}

// The texts are string literals, so the views stay valid for the whole run and the stamp array can
// be constexpr.
struct Stamp {
    std::string_view text;
    uint32_t address;
};

// The version stamps the boot ROMs carry and where each lies.
constexpr Stamp kStamps[] = {
    {"ROM VERSION V1.7 D", 0x0FF500}, {"ROM VERSION V1.9 F", 0x0FF500},
    {"ROM VERSION V2.3 I", 0x0FF500}, {"ROM VERSION V1.8 E", 0x050500},
    {"ROM VERSION V2.1 G", 0x050500}, {"ROM VERSION V2.2 H", 0x050500},
    {"ROM VERSION V2.4 J", 0x050500}, {"ROM VERSION V2.5 K", 0x050500},
    {"ROM VERSION V2.6 L", 0x050500}, {"ROM VERSION V2.7 M", 0x050500},
    {"ROM VERSION V2.8 N", 0x050500}, {"ROM VERSION V2.9 O", 0x050500},
    {"ROM VERSION V3.0 P", 0x050500}, {"ROM VERSION V3.1 Q", 0x050500},
    {"ROM VERSION V3.2 R", 0x050500}, {"ROM VERSION V3.3 S", 0x050500},
    {"ROM VERSION V3.4 T", 0x050500}, {"ROM VERSION V3.5 U", 0x050500},
    {"ROM VERSION V3.6 V", 0x050500}, {"ROM VERSION V3.7 W", 0x050500},
    {"ROM VERSION V3.8 X", 0x050500}, {"ROM VERSION V3.9 Y", 0x050500},
    {"ROM VERSION V4.0 0", 0x050500}, {"ROM VERSION V3.7 W", 0x044500},
};

}  // namespace

const std::vector<ChipDevice>& chipDevices() {
    // A function-local static, built on the first call with initialisation that C++11 makes
    // thread-safe. References to it, and the pointers findChipDevice hands out, stay valid until
    // exit.
    static const std::vector<ChipDevice> table = makeTable();
    return table;
}

const ChipDevice* findChipDevice(int code) {
    const auto& table = chipDevices();
    auto it = std::find_if(table.begin(), table.end(),
                           [code](const ChipDevice& d) { return d.code == code; });
    // Linear search over the table; the first row with the code wins, and a missing code gives
    // null.
    return it == table.end() ? nullptr : &*it;
}

int bootRomBaud(const ChipDevice& device, int uclk) {
    if (device.fixedBootBaud > 0) return device.fixedBootBaud;
    // The rate scales linearly with the clock: uclk 4 gives 9600 baud, 8 gives 19200 and 1 gives
    // 2400.
    return uclk * 9600 / 4;
}

std::optional<uint32_t> romStampAddress(std::string_view stamp) {
    // First match wins: V3.7 W appears at 050500 and again at 044500, and the lookup returns
    // 050500.
    for (const Stamp& s : kStamps)
        if (s.text == stamp) return s.address;
    // A text not in the table gives no address, and validateChipOptions then demands --stamp-at.
    return std::nullopt;
}

}  // namespace sim
