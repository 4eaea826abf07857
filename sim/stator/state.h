#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace sim::stator {

// The test-report data the rotor carries (codes 061-066, 068).
struct RotorData {
    double sensitivity1P = 0;
    double sensitivity1N = 0;
    double ratedTorque1 = 0;
    double sensitivity2P = 0;
    double sensitivity2N = 0;
    double ratedTorque2 = 0;
    double serialNo = 0;
    // Temperatures of the last transfer (codes 069-073).
    double tempMax = 0;
    double tempElectronics = 0;
    double tempMiddle = 0;
    double tempOutput = 0;
    double tempDrive = 0;
};

// The stator firmware's working state, lost at power-off.
struct StatorState {
    bool testSignal = false;
    std::array<double, 2> zeroOffset{};  // Nm subtracted from torque 1 and 2
    int64_t zeroingUntilMs = -1;

    // Signal path test: a frequency (Hz) fed into torque path 1 or 2.
    std::array<std::optional<double>, 2> simFrequency{};
    // Analog output test: fixed voltages on outputs A, B, C.
    std::array<std::optional<double>, 3> simVoltage{};

    int activeRange = 0;  // 0: range 1 (torque 1), 1: range 2 (torque 2)
    std::optional<int> pendingRange;
    int64_t rangeSwitchAtMs = 0;
    // The voltage on the test input; with the special RZ function (code 205)
    // on, it picks the range of a dual-range stator. None: not wired.
    std::optional<double> testInputVolts;

    bool supplySetupRunning = false;
    int64_t supplySetupDoneAtMs = 0;

    int errorCode = 0;  // status bits 3-4: 1 zero failed, 2 no test signal
    uint8_t statusMessage = 0;
    uint32_t latchedAlarms = 0;
    // Alarm outputs (codes 301-303) set by hand; unset ones follow the alarms.
    std::array<std::optional<int>, 3> alarmOutputOverride{};

    bool rotorPresent = true;
    RotorData rotor;
};

}  // namespace sim::stator
