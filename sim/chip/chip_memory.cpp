/*
 * Models the chip's address space. Ranges say where RAM and flash lie, ROM blocks overlay both,
 * and only bytes written since power-up live in cells_, so unwritten bytes cost nothing. kind
 * ranks each address as ROM, then RAM, then flash, and read, store, program and erase all consult
 * it.
 */
#include "chip_memory.h"

namespace sim {

namespace {
constexpr uint8_t kErased = 0xFF;
constexpr uint8_t kRamPowerUp = 0x00;
constexpr uint8_t kOpenBus = 0xFF;
}  // namespace

void ChipMemory::placeRom(uint32_t address, const std::vector<uint8_t>& bytes) {
    rom_.push_back({address, bytes});
}

void ChipMemory::placeRom(uint32_t address, const std::string& text) {
    placeRom(address, std::vector<uint8_t>(text.begin(), text.end()));
}

bool ChipMemory::inAny(const std::vector<AddressRange>& ranges, uint32_t address) {
    for (const AddressRange& r : ranges)
        if (r.contains(address)) return true;
    return false;
}

const uint8_t* ChipMemory::romByte(uint32_t address) const {
    // Later placements win, so a test can overlay what an option placed.
    for (auto it = rom_.rbegin(); it != rom_.rend(); ++it) {
        // The offset is taken in 64 bits and the address is checked first, so an 18-byte block at
        // 050500 covers 050500..050511 and nothing wraps.
        const uint64_t offset = uint64_t(address) - it->address;
        if (address >= it->address && offset < it->bytes.size()) return &it->bytes[offset];
    }
    return nullptr;
}

ChipMemory::Kind ChipMemory::kind(uint32_t address) const {
    if (romByte(address)) return Kind::Rom;
    if (inAny(ram_, address)) return Kind::Ram;
    if (inAny(flash_, address)) return Kind::Flash;
    return Kind::Unmapped;
}

uint8_t ChipMemory::read(uint32_t address) const {
    if (const uint8_t* b = romByte(address)) return *b;
    const Kind k = kind(address);
    if (k == Kind::Unmapped) return kOpenBus;
    auto it = cells_.find(address);
    if (it != cells_.end()) return it->second;
    return k == Kind::Flash ? kErased : kRamPowerUp;
}

std::vector<uint8_t> ChipMemory::read(uint32_t address, size_t count) const {
    std::vector<uint8_t> out(count);
    // Each address is cast back to 32 bits, so a run past FFFFFFFF wraps to 0.
    for (size_t i = 0; i < count; ++i) out[i] = read(static_cast<uint32_t>(address + i));
    return out;
}

bool ChipMemory::store(uint32_t address, uint8_t value) {
    if (kind(address) != Kind::Ram) return false;
    cells_[address] = value;
    return true;
}

bool ChipMemory::program(uint32_t address, uint8_t value) {
    if (kind(address) != Kind::Flash) return false;
    // Programming ANDs with the current byte: F0 then 3C leaves 30, and only erase brings bits
    // back to 1.
    cells_[address] = read(address) & value;
    return true;
}

void ChipMemory::erase(AddressRange range) {
    // Removing a cell restores the default FF; cells in RAM ranges inside the range are kept.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (range.contains(it->first) && inAny(flash_, it->first))
            it = cells_.erase(it);
        else
            ++it;
    }
}

}  // namespace sim

namespace sim {

bool ChipMemory::erased(AddressRange range) const {
    // The cost follows the number of stored cells and ROM bytes, not the size of the range; ROM
    // bytes over flash count with their placed value.
    for (const auto& [address, value] : cells_)
        if (value != kErased && range.contains(address) && kind(address) == Kind::Flash)
            return false;
    for (const RomBlock& block : rom_)
        for (size_t i = 0; i < block.bytes.size(); ++i) {
            const uint32_t a = block.address + static_cast<uint32_t>(i);
            if (range.contains(a) && inAny(flash_, a) && read(a) != kErased) return false;
        }
    return true;
}

}  // namespace sim
