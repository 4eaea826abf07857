#pragma once

#include "chip_devices.h"
#include "chip_simulator.h"

#include <cstdint>
#include <memory>
#include <string>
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

// Installs the flash loader as what runs when the boot ROM calls the
// device's loader address with an image written there.
void installFlashLoader(ChipSimulator& chip);

// The RAM-resident flash loader: start handshake, one-letter commands with
// ":"-prompted hex parameters, blank check, erase, S-record download, reads
// and the call of the application.
std::unique_ptr<ChipProgram> makeFlashLoader(ChipSimulator& chip);

// The device's flash as one binary image, first to last flash address of
// each range in turn.
std::vector<uint8_t> flashImage(const ChipSimulator& chip);

}  // namespace sim
