#pragma once

// What a download put into the flash, by address, as the records that were
// acknowledged said: the reference a read-back verify compares against.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace chipwright {

struct ImageRange {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

class ProgramImage {
public:
    // Adds the data of one S1/S2/S3 line; false (nothing added) when the line
    // is no valid data record.
    bool AddRecord(std::string_view line);
    void Add(uint32_t address, const std::vector<uint8_t>& bytes);
    // Contiguous ranges in address order; a byte written twice keeps its
    // last value.
    std::vector<ImageRange> Ranges() const;
    uint64_t ByteCount() const;
    bool empty() const { return pieces_.empty(); }

private:
    std::vector<ImageRange> pieces_;  // in the order they were added
};

// The blocks a range is read back in: at most maxBytes each.
struct ReadBlock {
    uint32_t address = 0;
    uint32_t size = 0;
    size_t offset = 0;  // into the range's bytes
};
std::vector<ReadBlock> SplitReadBlocks(const ImageRange& range, uint32_t maxBytes);

// The first difference between the expected and the read bytes, if any.
struct Mismatch {
    uint32_t address = 0;
    uint8_t expected = 0;
    uint8_t found = 0;
};
std::optional<Mismatch> FirstMismatch(uint32_t address, const uint8_t* expected,
                                      const uint8_t* found, size_t size);

}  // namespace chipwright
