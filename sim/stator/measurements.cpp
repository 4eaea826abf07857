/*
 * Computes each simulated reading from the clock time in ms, the parameter store and the stator
 * state, with hashed noise that depends only on the seed and the time. A shaft torque made of two
 * sine waves plus noise becomes a rotor frequency through the sensitivity. Torque is then read
 * back from that frequency and the zero offset is subtracted. Speeds, temperatures and diagnosis
 * levels are waves or fixed levels plus noise. Output voltages and the current output map a
 * source's fraction of full scale onto the configured range. A test signal, a simulated frequency
 * or a simulated voltage in the state replaces the value that would be computed.
 */
#include "measurements.h"

#include <algorithm>
#include <cmath>

namespace sim::stator {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Noise changes value every few ms, as a sampled signal does.
constexpr int64_t kNoiseStepMs = 5;

// Load: a slow swing of a quarter of the rated torque with a faster ripple.
constexpr double kLoadSwing = 0.25;
constexpr double kLoadSwingPeriodS = 17.0;
constexpr double kLoadRipple = 0.05;
constexpr double kLoadRipplePeriodS = 2.3;
constexpr double kTorqueNoise = 0.002;  // of the rated torque

// How far a driven alarm goes past its limit.
constexpr double kAlarmMargin = 0.05;  // of the rated torque
constexpr double kSpeedAlarmMarginRpm = 100.0;

constexpr double kBaseSpeedRpm = 1500.0;
constexpr double kSpeedSwingRpm = 300.0;
constexpr double kSpeedPeriodS = 23.0;

double wave(int64_t ms, double periodS, double phase = 0.0) {
    return std::sin(kTwoPi * (static_cast<double>(ms) / 1000.0) / periodS + phase);
}

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Level {
    int code;
    double base;
    double noise;
};
// Supply and signal levels of a healthy stator.
const Level kDiagnosis[] = {
    {311, 24.05, 0.05}, {312, 36.5, 0.2},   {314, 2.30, 0.02}, {315, 2.15, 0.02},
    {316, 24.30, 0.05}, {317, 15.02, 0.03}, {318, 3.31, 0.01}, {319, -14.97, 0.03},
};

bool isTorqueSource(int source) {
    return source == 1 || source == 3 || source == 12 || source == 13;
}

}  // namespace

double Measurements::noise(int channel, int64_t ms) const {
    // Noise holds one value for each 5 ms step, and negative times count as step 0. Hashing the
    // step and channel, then again with the seed, gives each channel its own repeatable sequence.
    const uint64_t step = static_cast<uint64_t>(std::max<int64_t>(ms, 0) / kNoiseStepMs);
    const uint64_t h = splitmix(seed_ ^ splitmix(step * 64 + static_cast<uint64_t>(channel)));
    // The top 53 bits divided by 2^53 give a value in [0,1), which is scaled to [-1,1).
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

double Measurements::ratedTorque(int channel) const {
    // The 0.1 floor keeps division by the rated torque finite even when a build has zeroed code
    // 106.
    return std::max(params_.value(channel == 0 ? 103 : 106), 0.1);
}

double Measurements::sensitivity(int channel, bool clockwise) const {
    const int code = channel == 0 ? (clockwise ? 101 : 102) : (clockwise ? 104 : 105);
    // The floor matters when a build without a second range has zeroed 104/105.
    return std::max(params_.value(code), 0.0001);
}

bool Measurements::alarmDriven(int64_t ms) const {
    if (alarm_ == DrivenAlarm::None || ms < 0) return false;
    // With the defaults the alarm holds from 10 s to 13 s into each 30 s period. At 42000 ms the
    // time into the period is 12000, so the alarm is driven.
    const int64_t into = ms % kAlarmEveryMs;
    return into >= kAlarmStartMs && into < kAlarmStartMs + kAlarmForMs;
}

double Measurements::shaftTorque(int64_t ms) const {
    const double rated = ratedTorque(0);
    // At a rated 200 Nm the load swings ±50 Nm, with ±10 Nm of ripple and ±0.4 Nm of noise.
    const double t =
        rated * (kLoadSwing * wave(ms, kLoadSwingPeriodS) +
                 kLoadRipple * wave(ms, kLoadRipplePeriodS) + kTorqueNoise * noise(0, ms));
    if (!alarmDriven(ms)) return t;
    // Clearly past the limit as torque 1 shows it, after its zero offset.
    const double margin = kAlarmMargin * rated;
    // Limits 190/191 apply to the displayed torque, so the zero offset is added back. With limit
    // 220, offset 0 and rated 200, the torque is held at 230 or more.
    if (alarm_ == DrivenAlarm::TorqueMax)
        return std::max(t, params_.value(190) + state_.zeroOffset[0] + margin);
    if (alarm_ == DrivenAlarm::TorqueMin)
        return std::min(t, params_.value(191) + state_.zeroOffset[0] - margin);
    return t;
}

bool Measurements::hasChannel(int channel) const {
    return channel == 0 || params_.profile().secondRange;
}

double Measurements::frequency(int channel, int64_t ms) const {
    if (!hasChannel(channel)) return 0.0;  // no signal from a range that is not fitted
    // A simulated frequency takes precedence over the test signal and over the load.
    if (state_.simFrequency[channel]) return *state_.simFrequency[channel];
    const double t =
        state_.testSignal ? kTestSignalFraction * ratedTorque(channel) : shaftTorque(ms);
    // The sign picks the clockwise or anticlockwise sensitivity: 50 Nm × 99.8734 Hz/Nm adds about
    // 4994 Hz to 60 kHz. The result is clamped to 0–120 kHz.
    const double f = kCarrierHz + t * sensitivity(channel, t >= 0);
    return std::clamp(f, 0.0, 2 * kCarrierHz);
}

double Measurements::torque(int channel, int64_t ms) const {
    if (!hasChannel(channel)) return 0.0;
    // Because torque is recovered from the frequency, the clamp and any simulated frequency show
    // up in it. The side is chosen by the sign of the offset from the carrier.
    const double d = frequency(channel, ms) - kCarrierHz;
    return d / sensitivity(channel, d >= 0) - state_.zeroOffset[channel];
}

double Measurements::speed(int64_t ms, int noiseChannel) const {
    double n = kBaseSpeedRpm + kSpeedSwingRpm * wave(ms, kSpeedPeriodS);
    // The margin is 100 rpm: with code 194 at 1000, the speed is held at 1100 rpm or more.
    if (alarmDriven(ms) && alarm_ == DrivenAlarm::SpeedMax)
        n = std::max(n, params_.value(194) + kSpeedAlarmMarginRpm);
    if (alarmDriven(ms) && alarm_ == DrivenAlarm::SpeedMin)
        n = std::min(n, params_.value(195) - kSpeedAlarmMarginRpm);
    // Speeds A and B use different noise channels, so they differ by up to about 1 rpm.
    return std::max(0.0, n + 0.5 * noise(noiseChannel, ms));
}

double Measurements::speedA(int64_t ms) const {
    return params_.profile().speedA ? speed(ms, 2) : 0.0;
}

double Measurements::speedB(int64_t ms) const {
    return params_.profile().speedB ? speed(ms, 3) : 0.0;
}

double Measurements::speedInUse(int64_t ms) const {
    // A value of 0 picks sensor B; 1 and 2 (both) pick A.
    return params_.intValue(204) == 0 ? speedB(ms) : speedA(ms);
}

double Measurements::rotorTemperature(int sensor, int64_t ms) const {
    const double base =
        sensor == 0 ? 31.5 + 1.2 * wave(ms, 600.0) : 33.0 + 1.0 * wave(ms, 700.0, 1.0);
    return base + 0.05 * noise(4 + sensor, ms);
}

double Measurements::statorTemperature(int sensor, int64_t ms) const {
    const double base =
        sensor == 0 ? 28.4 + 0.5 * wave(ms, 900.0) : 29.1 + 0.4 * wave(ms, 1100.0, 2.0);
    return base + 0.05 * noise(6 + sensor, ms);
}

double Measurements::diagnosis(int code, int64_t ms) const {
    // The rotor's IR signal levels fall to the floor without a rotor.
    constexpr double kNoSignalV = 0.05;
    // Without a rotor, the IR levels 314/315 sit near 0.05 V.
    if (!state_.rotorPresent && (code == 314 || code == 315))
        return kNoSignalV + 0.01 * noise(code, ms);
    for (const Level& l : kDiagnosis)
        if (l.code == code) return l.base + l.noise * noise(code, ms);
    return 0.0;
}

bool Measurements::overflow(int64_t ms) const {
    // Only the active range is checked. With a rated 200 Nm, more than 240 Nm either way counts as
    // overflow.
    const int ch = state_.activeRange;
    return std::fabs(torque(ch, ms)) > kOverflowFraction * ratedTorque(ch);
}

// Signed fraction of full scale of an output source.
double Measurements::sourceFraction(int source, int64_t ms) const {
    // The case labels are the source constants; both filters of a torque give the same value here.
    const double maxSpeed = std::max(params_.value(109), 1.0);
    switch (source) {
        case 0:
            return speedB(ms) / maxSpeed;
        case 11:
            return speedA(ms) / maxSpeed;
        case 1:
        case 12:
            return torque(0, ms) / ratedTorque(0);
        case 3:
        case 13:
            return torque(1, ms) / ratedTorque(1);
        default:
            return 0.0;
    }
}

double Measurements::outputVolts(int output, int64_t ms) const {
    if (output == 2) {
        // Index 2 is output 3, driven by code 198. Status gives 4.9 V in range 1 and 0.1 V
        // otherwise, temperature gives 10 mV per degree, and other settings give 0 V.
        switch (params_.intValue(198)) {
            case 4:
                return state_.activeRange == 0 ? 4.9 : 0.1;  // status out
            case 3:
                return 0.1 * statorTemperature(0, ms);  // 10 mV per degree
            default:
                return 0.0;
        }
    }
    int source = params_.intValue(output == 0 ? 196 : 197);
    // The special RZ function: output 1 carries the torque of the active range.
    if (output == 0 && params_.intValue(205) == 1) source = state_.activeRange == 0 ? 1 : 3;
    const double f = sourceFraction(source, ms);
    const bool bipolar = isTorqueSource(source);
    // Code 0 gives ±10 V, 1 gives ±5 V, 2 gives 0–10 V and 3 gives 0–5 V. Torque is centred in a
    // unipolar range: f = 0.5 on range 2 gives 7.5 V. Speeds start at 0 V.
    double lo = -10, hi = 10, v = 10 * f;
    switch (params_.intValue(output == 0 ? 200 : 201)) {
        case 1:
            lo = -5, hi = 5, v = 5 * f;
            break;
        case 2:
            lo = 0, hi = 10, v = bipolar ? 5 + 5 * f : 10 * f;
            break;
        case 3:
            lo = 0, hi = 5, v = bipolar ? 2.5 + 2.5 * f : 5 * f;
            break;
        default:
            break;
    }
    // Example: the 0–10 V range clamps to −0.5 to 10.5 V.
    const double over = 0.05 * (hi - lo);  // outputs drive a little past their range
    return std::clamp(v, lo - over, hi + over);
}

Measurements::Outputs Measurements::outputs(int64_t ms) const {
    Outputs o;
    for (int k = 0; k < 3; ++k)
        o.volts[k] = state_.simVoltage[k] ? *state_.simVoltage[k] : outputVolts(k, ms);
    // The current follows code 196 directly, ignoring the RZ override. Code 202 = 1 centres on 10
    // mA; otherwise f = 0.25 gives 12 + 2 = 14 mA, with a floor of 3.8 mA.
    if (params_.intValue(203) == 1) {
        const double f = sourceFraction(params_.intValue(196), ms);
        o.milliamps = params_.intValue(202) == 1 ? std::clamp(10 + 10 * f, 0.0, 20.5)
                                                 : std::clamp(12 + 8 * f, 3.8, 20.5);
    }
    return o;
}

}  // namespace sim::stator
