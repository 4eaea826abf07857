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

}  // namespace sim
