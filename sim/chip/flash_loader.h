#pragma once

#include "chip_simulator.h"
#include "flash_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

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
