#include "line_noise.h"

namespace sim {

uint8_t LineNoise::apply(uint8_t byte, int oneIn) {
    if (oneIn <= 0) return byte;
    // Numerical Recipes LCG: deterministic per seed, good enough for line noise.
    state_ = state_ * 1664525u + 1013904223u;
    const uint32_t r = state_ >> 8;
    if (r % static_cast<uint32_t>(oneIn) != 0) return byte;
    return byte ^ static_cast<uint8_t>(1 + (r >> 12) % 255);  // never 0: the byte changes
}

void LineNoise::apply(uint8_t* data, size_t size, int oneIn) {
    for (size_t i = 0; i < size; ++i) data[i] = apply(data[i], oneIn);
}

void LineNoise::apply(std::string& bytes, int oneIn) {
    for (char& c : bytes) c = static_cast<char>(apply(static_cast<uint8_t>(c), oneIn));
}

}  // namespace sim
