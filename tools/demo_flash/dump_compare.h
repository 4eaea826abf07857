#pragma once

#include "platform/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demoflash {

// How a flash dump of chip-sim (every flash range of the device in turn)
// agrees with the data records of an S-record file.
struct DumpComparison {
    size_t bytes = 0;              // data bytes the file holds
    size_t differing = 0;          // of them, not in the dump as the file has them
    uint32_t firstDifference = 0;  // address; only when differing > 0
    std::string summary() const;
};

// Fails on a line that is no valid S-record, a dump of the wrong size, or an
// unknown device.
platform::Result<DumpComparison> CompareDump(const std::vector<uint8_t>& dump, int deviceCode,
                                             const std::string& srecordText);

}  // namespace demoflash
