#pragma once

#include "platform/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demoflash {

// The sample firmware is for the programmer's default device, ZX-K3 (-D8),
// whose flash is 0C0000..0FFFFF. It runs across the boundary of sectors 4
// (0E0000..0EFFFF) and 5 (0F0000..0F3FFF), 2 KB in each.
constexpr int kSampleDeviceCode = 8;
constexpr uint32_t kSampleFirstAddress = 0x0EF800;
constexpr uint32_t kSampleBytes = 0x1000;
constexpr uint32_t kSampleRecordBytes = 32;  // data bytes per S2 record
constexpr char kSampleFileName[] = "sample-firmware.mhx";

// The data: 16-byte lines "SAMPLE-FW 0EF800" naming their own address, so a
// dump or a flash read shows at a glance what landed where.
std::vector<uint8_t> SampleData();

// The .mhx text: S0 header, S2 data records, S5 count, S8 end naming the
// first address; lines end in CR LF.
std::string SampleFirmwareText();

// One S-record line (no line end) of type '0'..'9' with an address of
// addressBytes bytes.
std::string Record(char type, int addressBytes, uint32_t address, const std::vector<uint8_t>& data);

}  // namespace demoflash
