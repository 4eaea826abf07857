#pragma once

#include "chip_devices.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

// The chip's address space as a sparse byte map. RAM powers up as 00, flash
// is erased (FF) until programmed, ROM is read-only and reads as placed,
// nothing else answers (FF, writes lost).
class ChipMemory {
public:
    enum class Kind { Unmapped, Ram, Flash, Rom };

    void addRam(AddressRange range) { ram_.push_back(range); }
    void addFlash(AddressRange range) { flash_.push_back(range); }
    // Read-only bytes; they hide RAM and flash at the same addresses.
    void placeRom(uint32_t address, const std::vector<uint8_t>& bytes);
    void placeRom(uint32_t address, const std::string& text);

    Kind kind(uint32_t address) const;
    uint8_t read(uint32_t address) const;
    std::vector<uint8_t> read(uint32_t address, size_t count) const;

    // A processor store: lands in RAM only. False when the byte was not stored.
    bool store(uint32_t address, uint8_t value);
    // Flash programming: can only clear bits. False outside flash.
    bool program(uint32_t address, uint8_t value);
    // Back to FF, for the flash part of the range.
    void erase(AddressRange range);
    // Whether every byte of the range that is flash reads FF; cheap on large flash.
    bool erased(AddressRange range) const;

    const std::vector<AddressRange>& flashRanges() const { return flash_; }

private:
    static bool inAny(const std::vector<AddressRange>& ranges, uint32_t address);
    const uint8_t* romByte(uint32_t address) const;

    struct RomBlock {
        uint32_t address;
        std::vector<uint8_t> bytes;
    };
    std::vector<AddressRange> ram_;
    std::vector<AddressRange> flash_;
    std::vector<RomBlock> rom_;
    std::unordered_map<uint32_t, uint8_t> cells_;
};

}  // namespace sim
