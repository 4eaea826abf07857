/*
 * Turns each scanner query (channel, function) into a reading from the stator simulator. Each
 * query first calls update() and then reads the outputs at the simulator's current time, so
 * readings follow simulated time. Digital channels show the hand-set override or the latched
 * alarms.
 */
#include "stator_wiring.h"

#include "sim/stator/stator_sim.h"
#include "sim/stator/status_word.h"

#include <array>

namespace sim::dmm {

namespace {

// Alarms each digital output follows when it is not set by hand (codes 301-303).
constexpr std::array<uint32_t, 3> kDigitalAlarms = {
    stator::status::kAlarmMaxTorque | stator::status::kAlarmMinTorque,
    stator::status::kAlarmMaxSpeed | stator::status::kAlarmMinSpeed,
    stator::status::kIrSignalLow,
};

// Index 0..2 selects digital output 1..3. A hand-set value wins and is on only when it equals 1.
// Otherwise the output is on while any of its alarm bits is latched; for example, output 2 is on
// after a latched max- or min-speed alarm.
bool digitalOn(stator::StatorSim& s, int index) {
    const auto& manual = s.state().alarmOutputOverride[index];
    return manual ? *manual == 1 : (s.state().latchedAlarms & kDigitalAlarms[index]) != 0;
}

}  // namespace

ChannelSource statorScanner(stator::StatorSim& stator) {
    return [&stator](int channel, Function function) -> double {
        stator.update();
        const auto outputs = stator.measurements().outputs(stator.nowMs());
        // The function is checked before the channel. A DC current reading is the current output
        // in amps (12 mA reads 0.012), and any AC reading gives the ripple whatever the channel
        // is.
        if (function == Function::DcAmps)
            return channel == kCurrent ? outputs.milliamps / 1000.0 : 0.0;
        if (function == Function::AcVolts) return kRestRippleVolts;
        if (channel >= kAnalogA && channel <= kAnalogC) return outputs.volts[channel - kAnalogA];
        if (channel >= kDigital1 && channel < kDigital1 + 3)
            return digitalOn(stator, channel - kDigital1) ? kDigitalOnVolts : 0.0;
        return 0.0;
    };
}

}  // namespace sim::dmm
