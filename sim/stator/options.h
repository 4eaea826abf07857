#pragma once

#include "faults.h"
#include "hardware_profile.h"

#include <cstdint>
#include <string>

namespace sim::stator {

// How a simulated stator is built.
struct Options {
    long long serialNo = 10001;               // rotor serial number, code 110
    std::string hardware = kDefaultHardware;  // code 099, the build (hardware_profile.h)
    // Code 098 as the firmware reports it: above 99 the version times 100
    // (134 is 1.34), 99 and below the version itself, as early firmware did.
    double firmware = 250;
    bool rotorPresent = true;  // without a rotor: no IR signal, rotor data unreadable
    uint64_t noiseSeed = 1;    // measurement and line noise; same seed, same values
    Faults faults;
};

}  // namespace sim::stator
