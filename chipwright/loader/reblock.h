#pragma once

#include "platform/status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chipwright {

// A merged record stays below this many data bytes unless one input record
// alone is longer.
inline constexpr int kBlockDataLimit = 240;

struct ReblockOutput {
    std::vector<std::string> records;  // the record list to download
    std::vector<std::string> log;      // "unknown S-record: ..." lines
};

// The address offset of block transfer: empty is 0, "-" before hex digits
// negates. Fails on anything else.
platform::Result<int64_t> ParseBlockOffset(std::string_view text);

// Block transfer of one file's text: contiguous data records of one address
// width merge into records of fewer than 240 data bytes, moved by the offset
// (an S1 pushed above 0xFFFF becomes S2, an S2 above 0xFFFFFF becomes S3).
// S0/S7/S8/S9 lines are kept as they stand, S5 lines dropped, other lines
// logged and dropped. A malformed data record or an address moved out of
// range fails the whole file.
platform::Result<ReblockOutput> ReblockRecords(std::string_view text, std::string_view offsetText);

// The same for a file on disk.
platform::Result<ReblockOutput> ReblockFile(const std::string& path, std::string_view offsetText);

// Name of the side file the re-blocked list is written to.
std::string BlockedFileName(const std::string& path);

// Writes the list, one line each, to BlockedFileName(path).
platform::Status WriteBlockedFile(const std::string& path, const std::vector<std::string>& records);

}  // namespace chipwright
