#pragma once

#include "chip_devices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A flash loader image as the simulated chip accepts it. The 16 bytes at the
// address the boot ROM calls are a header, all numbers most significant byte
// first:
//   0..3   "FLDR"
//   4      format version (1)
//   5..7   00
//   8..11  devices the loader runs on: bit n set for device code n
//   12..13 length of the body that follows the header
//   14..15 sum of the body's bytes, modulo 65536
// The body is the loader's description text. Bytes before the header (a
// loader written below its entry point) are not checked.
constexpr uint32_t kLoaderHeaderBytes = 16;
constexpr uint8_t kLoaderImageVersion = 1;
constexpr char kLoaderImageMark[] = "FLDR";

struct LoaderImageContents {
    std::vector<int> deviceCodes;
    uint32_t entryOffset = 0;  // where the header lies in the file: call minus load address
    std::string description;
};

// The bytes of a loader file.
std::vector<uint8_t> makeLoaderImage(const LoaderImageContents& contents);

// A valid image for one device, entry at the start: what tests write before a Call.
std::vector<uint8_t> loaderImageFor(int deviceCode);

// Why the image at the start of bytes (the header and its body) cannot run on
// the device, or nullopt when it can.
std::optional<std::string> loaderImageProblem(const std::vector<uint8_t>& bytes,
                                              const ChipDevice& device);

}  // namespace sim
