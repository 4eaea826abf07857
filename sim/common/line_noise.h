#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Line noise towards the host: about one byte in n is corrupted, and the
// same seed corrupts the same bytes, so a test run can be repeated.
class LineNoise {
public:
    explicit LineNoise(uint32_t seed) : state_(seed) {}

    // oneIn <= 0: no noise; the byte passes and the sequence does not move.
    uint8_t apply(uint8_t byte, int oneIn);
    void apply(uint8_t* data, size_t size, int oneIn);
    void apply(std::string& bytes, int oneIn);

private:
    uint32_t state_;
};

}  // namespace sim
