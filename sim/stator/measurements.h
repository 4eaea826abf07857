#pragma once

#include "options.h"
#include "parameter_table.h"
#include "state.h"

#include <array>
#include <cstdint>

namespace sim::stator {

// What the stator measures at a moment of the runtime's clock: a shaft that
// runs under a slowly swinging load, its torque seen through the frequency
// of the rotor's signal, temperatures and supply levels. Deterministic: the
// same time, parameters and state give the same values.
class Measurements {
public:
    // Rotor signal frequency at zero torque; a full rated torque moves it by
    // the sensitivity times the rated torque (about 20 kHz).
    static constexpr double kCarrierHz = 60000.0;
    // A test signal shows half the rated torque.
    static constexpr double kTestSignalFraction = 0.5;
    // Beyond this fraction of the rated torque the stator reports overflow.
    static constexpr double kOverflowFraction = 1.2;

    // The driven alarm's value stays past its limit this long, this often.
    static constexpr int64_t kAlarmEveryMs = 30000;
    static constexpr int64_t kAlarmStartMs = 10000;  // into each period
    static constexpr int64_t kAlarmForMs = 3000;

    Measurements(const ParameterStore& params, const StatorState& state, uint64_t seed,
                 DrivenAlarm alarm = DrivenAlarm::None)
        : params_(params), state_(state), seed_(seed), alarm_(alarm) {}

    // The driven alarm's value is past its limit at this moment.
    bool alarmDriven(int64_t ms) const;

    // Torque channel 0 (code 1) or 1 (code 3), Nm, after the zero offset.
    double torque(int channel, int64_t ms) const;
    // Rotor signal frequency of torque channel 0 (code 5) or 1 (code 6), Hz.
    double frequency(int channel, int64_t ms) const;
    double speedA(int64_t ms) const;  // code 4, rpm
    double speedB(int64_t ms) const;  // code 2, rpm
    // The speed the alarms watch: the sensor chosen with code 204.
    double speedInUse(int64_t ms) const;

    double rotorTemperature(int sensor, int64_t ms) const;   // 0, 1: codes 343, 344
    double statorTemperature(int sensor, int64_t ms) const;  // 0, 1: codes 353, 354
    // Supply and signal levels of the diagnosis (codes 311, 312, 314-319).
    double diagnosis(int code, int64_t ms) const;

    bool overflow(int64_t ms) const;

    struct Outputs {
        std::array<double, 3> volts{};  // analog outputs 1 (A), 2 (B), 3 (C)
        double milliamps = 0;           // current output, 0 when off
    };
    Outputs outputs(int64_t ms) const;

private:
    // Torque channel 1 exists only on stators with a second range.
    bool hasChannel(int channel) const;
    double shaftTorque(int64_t ms) const;
    double noise(int channel, int64_t ms) const;
    double sensitivity(int channel, bool clockwise) const;
    double ratedTorque(int channel) const;
    double sourceFraction(int source, int64_t ms) const;
    double outputVolts(int output, int64_t ms) const;

    const ParameterStore& params_;
    const StatorState& state_;
    double speed(int64_t ms, int noiseChannel) const;

    uint64_t seed_;
    DrivenAlarm alarm_;
};

}  // namespace sim::stator
