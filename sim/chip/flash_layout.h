#pragma once

#include "chip_devices.h"

#include <cstdint>
#include <vector>

namespace sim {

// One erase unit of a device's flash, numbered as the loader numbers it.
struct FlashSector {
    int number = 0;
    AddressRange range;
};

// Sectors of a device in the loader's order (the blank check reports them in
// it); the first number is the device's first sector number.
std::vector<FlashSector> flashSectors(const ChipDevice& device);
// Hex digits of an address and of a data word in the loader's parameters.
int loaderAddressDigits(const ChipDevice& device);
int loaderWordDigits(const ChipDevice& device);
// Where the programmer calls the loader it wrote into RAM.
uint32_t loaderCallAddress(const ChipDevice& device);

}  // namespace sim
