#pragma once

#include "platform/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demoflash {

// One loader file the device table names, with every device that loads it.
struct LoaderFile {
    std::string name;
    uint32_t loadAddress = 0;
    uint32_t callAddress = 0;
    std::vector<int> deviceCodes;
};

// The table's loader files in order of first appearance. Fails when devices
// sharing a file load or call it at different addresses: one image cannot
// serve them both.
platform::Result<std::vector<LoaderFile>> LoaderFiles();

// The image of a loader file, as the simulated chip accepts it.
std::vector<uint8_t> LoaderImage(const LoaderFile& file);

}  // namespace demoflash
