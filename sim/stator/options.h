#pragma once

#include "faults.h"

#include <cstdint>
#include <string>

namespace sim::stator {

// How a simulated stator is built.
struct Options {
    long long serialNo = 10001;        // rotor serial number, code 110
    std::string hardware = "1000001";  // code 099: seven digits, else the default stays
    double firmware = 250;             // code 098, whole (250 reads as version 2.50)
    bool rotorPresent = true;          // without a rotor: no IR signal, rotor data unreadable
    uint64_t noiseSeed = 1;            // measurement and line noise; same seed, same values
    Faults faults;
};

// Seven decimal digits, as the hardware configuration is written.
bool validHardwareCode(const std::string& text);

}  // namespace sim::stator
