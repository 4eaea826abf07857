#pragma once

#include "faults.h"
#include "hardware_profile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim::stator {

// A live value the stator can be told to drive past its alarm limit now and
// then, so the alarms show without touching the limits.
enum class DrivenAlarm { None, TorqueMax, TorqueMin, SpeedMax, SpeedMin };

// The names the command line knows them by ("torque-max", ...); none for
// an unknown name.
inline std::optional<DrivenAlarm> drivenAlarmNamed(const std::string& name) {
    if (name == "torque-max") return DrivenAlarm::TorqueMax;
    if (name == "torque-min") return DrivenAlarm::TorqueMin;
    if (name == "speed-max") return DrivenAlarm::SpeedMax;
    if (name == "speed-min") return DrivenAlarm::SpeedMin;
    return std::nullopt;
}

// How a simulated stator is built.
struct Options {
    long long serialNo = 10001;               // rotor serial number, code 110
    std::string hardware = kDefaultHardware;  // code 099, the build (hardware_profile.h)
    // Code 098 as the firmware reports it: above 99 the version times 100
    // (134 is 1.34), 99 and below the version itself, as early firmware did.
    double firmware = 250;
    bool rotorPresent = true;  // without a rotor: no IR signal, rotor data unreadable
    uint64_t noiseSeed = 1;    // measurement and line noise; same seed, same values
    DrivenAlarm alarm = DrivenAlarm::None;
    Faults faults;
};

}  // namespace sim::stator
