#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

enum class BootRomKind {
    ByteCommand,  // single command bytes with acknowledgements, 16-bit checksums
    Packet,       // ten-byte packets answered by 01
};

struct AddressRange {
    uint32_t first = 0;
    uint32_t last = 0;
    bool contains(uint32_t address) const { return address >= first && address <= last; }
};

// What the simulator needs to know of one device type, keyed by the device
// code the programmer uses.
struct ChipDevice {
    int code = 0;
    const char* name = "";
    BootRomKind kind = BootRomKind::ByteCommand;
    // Boot-ROM rate of the pods; 0 when it follows the chip clock.
    int fixedBootBaud = 0;
    // Identifier the chip reports at 0000BFF4; the packet boot ROM has none.
    uint32_t defaultIdentifier = 0;
    // Expects a 00 byte every few hundred milliseconds while the boot ROM is idle.
    bool keepAlive = false;
    std::vector<AddressRange> ram;
    std::vector<AddressRange> flash;
};

const std::vector<ChipDevice>& chipDevices();
const ChipDevice* findChipDevice(int code);

// The boot ROM derives its rate from the chip clock (uclk in the programmer's
// unit, 4 for the standard crystal) unless the device has a fixed rate.
int bootRomBaud(const ChipDevice& device, int uclk);

// Address at which a chip's ROM carries a version stamp text; the first
// address when a text appears at several.
std::optional<uint32_t> romStampAddress(std::string_view stamp);

// Where the boot ROM shows the chip identifier (four bytes, most significant first).
constexpr uint32_t kIdentifierAddress = 0x0000BFF4;

}  // namespace sim
