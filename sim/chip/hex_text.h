#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

// Upper-case hex with leading zeros, as the request log writes addresses and bytes.
inline std::string hexText(uint32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(value));
    return buf;
}

// "1 byte", "2 bytes".
inline std::string countText(uint32_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace sim
