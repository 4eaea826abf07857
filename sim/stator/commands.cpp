/*
 * Builds the table mapping each serial command code to how it reads, writes or acts on the stator
 * simulator. Three builders layer on one another: value is a read with a decimal count, action is
 * a read that changes state, and setting adds a write that replies with the value now in effect.
 * Most actions only set fields and deadlines in the shared StatorState. The table is built once,
 * on the first use of commandTable.
 */
#include "commands.h"

#include "stator_sim.h"
#include "status_word.h"

#include <algorithm>

namespace sim::stator {

namespace {

// Setting zero averages the signal for a moment; the status word shows it.
constexpr int64_t kZeroingMs = 500;
// The inductive supply set-up sweeps its frequency range before it reports.
constexpr int64_t kSupplySetupMs = 4000;
// The range relays of the dual-range variant need a moment to settle.
constexpr int64_t kRangeSwitchMs = 200;

// Simulated voltages are clamped to these limits: a request for 12 V on output A stores and
// replies 10.
constexpr double kAnalogSimMaxV = 10.0;  // outputs A and B: -10 V to 10 V
constexpr double kOutputCSimMaxV = 5.0;  // output C: 0 V to 5 V
// Simulated torque frequencies clamp to 0..twice the carrier frequency.
constexpr double kMaxSimFrequencyHz = 2 * Measurements::kCarrierHz;

Command value(int decimals, std::function<double(StatorSim&)> read) {
    Command c;
    c.decimals = decimals;
    c.read = std::move(read);
    return c;
}

Command action(std::function<double(StatorSim&)> act) {
    Command c = value(0, std::move(act));
    c.action = true;
    return c;
}

Command setting(int decimals, std::function<double(StatorSim&)> read,
                std::function<double(StatorSim&, double)> write) {
    Command c = value(decimals, std::move(read));
    c.write = std::move(write);
    return c;
}

// Refuses while the test signal is on or the signal overflows, setting error 1 and leaving the
// offsets unchanged. Otherwise it adds each channel's current torque to its offset, so repeated
// zeroing accumulates, and marks zeroing as running for 500 ms.
double setZero(StatorSim& s) {
    const int64_t now = s.nowMs();
    StatorState& st = s.state();
    const Measurements m = s.measurements();
    if (st.testSignal || m.overflow(now)) {
        st.errorCode = 1;  // "Torque = 0 ERROR": nothing sensible to zero on
        return 0;
    }
    for (int ch = 0; ch < 2; ++ch) st.zeroOffset[ch] += m.torque(ch, now);
    st.zeroingUntilMs = now + kZeroingMs;
    return 0;
}

double testSignalOn(StatorSim& s) {
    StatorState& st = s.state();
    if (!st.rotorPresent) {
        st.errorCode = 2;  // "Testsignal ERROR": the rotor does not answer
        return 0;
    }
    // Returns 1 on success; a refusal returns 0, with the error code giving the reason.
    st.testSignal = true;
    return 1;
}

double clearStatus(StatorSim& s) {
    StatorState& st = s.state();
    st.statusMessage = 0;
    st.latchedAlarms = 0;
    st.errorCode = 0;
    // Clearing the overrides makes outputs 301..303 follow their alarms again.
    st.alarmOutputOverride = {};
    return 0;
}

// Without a rotor there is no IR carrier: the stator knows at once that
// nothing can be read. Otherwise the transfer runs; update() ends it.
double rotorTransfer(StatorSim& s) {
    StatorState& st = s.state();
    if (!st.rotorPresent) {
        st.statusMessage = status::kMsgCannotRead;
        return 0;
    }
    st.rotorTransferRunning = true;
    // The transfer ends after kRotorTransferMs, or after kRotorGiveUpMs when the rotorSilent fault
    // is on.
    st.rotorTransferDoneAtMs =
        s.nowMs() + (s.faults().rotorSilent ? kRotorGiveUpMs : kRotorTransferMs);
    return 1;
}

double takeOverRotorData(StatorSim& s) {
    const RotorData& r = s.state().rotor;
    ParameterStore& p = s.parameters();
    // Copies the rotor's stored data into parameters 101..106 and 110 without checking that a
    // transfer has run.
    p.set(101, r.sensitivity1P);
    p.set(102, r.sensitivity1N);
    p.set(103, r.ratedTorque1);
    p.set(104, r.sensitivity2P);
    p.set(105, r.sensitivity2N);
    p.set(106, r.ratedTorque2);
    p.set(110, r.serialNo);
    return 1;
}

double activeRange(StatorSim& s) {
    return s.state().activeRange;
}

double switchRange(StatorSim& s, double v) {
    StatorState& st = s.state();
    // Builds without the dual-range variant, and values other than 0 and 1, leave the range alone
    // and reply the current one. Otherwise the range becomes pending with a deadline 200 ms ahead.
    // Code 112 reads activeRange, so a read straight after can still show the old range.
    if (!s.parameters().profile().dualRangeVariant || (v != 0 && v != 1)) return st.activeRange;
    st.pendingRange = static_cast<int>(v);
    st.rangeSwitchAtMs = s.nowMs() + kRangeSwitchMs;
    return v;
}

double startSupplySetup(StatorSim& s) {
    StatorState& st = s.state();
    st.supplySetupRunning = true;
    st.supplySetupDoneAtMs = s.nowMs() + kSupplySetupMs;
    st.statusMessage = 0;
    return 1;
}

// Alarm outputs follow their alarms unless set by hand.
Command alarmOutput(int index, uint32_t bits) {
    auto read = [index, bits](StatorSim& s) {
        const auto& manual = s.state().alarmOutputOverride[index];
        // A hand-set 0 or 1 wins; otherwise the output reads 1 while any of its bits is latched.
        // Writes other than 0 or 1 are ignored, and the reply is the current reading.
        return manual ? *manual : (s.state().latchedAlarms & bits) ? 1.0 : 0.0;
    };
    return setting(0, read, [index, read](StatorSim& s, double v) {
        if (v == 0 || v == 1) s.state().alarmOutputOverride[index] = static_cast<int>(v);
        return read(s);
    });
}

Command analogSimulation(int output, double lo, double hi) {
    return setting(
        2, [output](StatorSim& s) { return s.state().simVoltage[output].value_or(0); },
        [output, lo, hi](StatorSim& s, double v) {
            // The reply shows any clamping: 7 V on output C replies 5.
            s.state().simVoltage[output] = std::clamp(v, lo, hi);
            return *s.state().simVoltage[output];
        });
}

Command torqueSimulation(int channel) {
    return setting(
        0, [channel](StatorSim& s) { return s.state().simFrequency[channel].value_or(0); },
        [channel](StatorSim& s, double hz) {
            // Negative frequencies store 0.
            s.state().simFrequency[channel] = std::clamp(hz, 0.0, kMaxSimFrequencyHz);
            return *s.state().simFrequency[channel];
        });
}

Command live(int decimals, double (*fn)(const Measurements&, int64_t)) {
    // The measurement is taken at the simulator's time of each read.
    return value(decimals, [fn](StatorSim& s) { return fn(s.measurements(), s.nowMs()); });
}

Command rotorValue(int decimals, double RotorData::*field) {
    // A pointer to member lets one builder serve every rotor field.
    return value(decimals, [field](StatorSim& s) { return s.state().rotor.*field; });
}

std::map<int, Command> buildTable() {
    using M = Measurements;
    std::map<int, Command> t;
    // Live values.
    t[1] = live(4, [](const M& m, int64_t ms) { return m.torque(0, ms); });
    t[2] = live(1, [](const M& m, int64_t ms) { return m.speedB(ms); });
    t[3] = live(4, [](const M& m, int64_t ms) { return m.torque(1, ms); });
    t[4] = live(1, [](const M& m, int64_t ms) { return m.speedA(ms); });
    t[5] = live(1, [](const M& m, int64_t ms) { return m.frequency(0, ms); });
    t[6] = live(1, [](const M& m, int64_t ms) { return m.frequency(1, ms); });
    // Commands.
    t[50] = action(setZero);
    t[51] = action(testSignalOn);
    t[52] = action([](StatorSim& s) {
        s.state().testSignal = false;
        return 0.0;
    });
    t[53] = action(clearStatus);
    t[60] = action(rotorTransfer);
    t[74] = action(takeOverRotorData);
    t[kStatusCode] = value(0, [](StatorSim& s) { return static_cast<double>(s.statusWord()); });
    t[112] = setting(0, activeRange, switchRange);
    t[113] = action(startSupplySetup);
    // Rotor data (067 is not used).
    t[61] = rotorValue(4, &RotorData::sensitivity1P);
    t[62] = rotorValue(4, &RotorData::sensitivity1N);
    t[63] = rotorValue(1, &RotorData::ratedTorque1);
    t[64] = rotorValue(4, &RotorData::sensitivity2P);
    t[65] = rotorValue(4, &RotorData::sensitivity2N);
    t[66] = rotorValue(1, &RotorData::ratedTorque2);
    t[68] = rotorValue(0, &RotorData::serialNo);
    t[69] = rotorValue(1, &RotorData::tempMax);
    t[70] = rotorValue(1, &RotorData::tempElectronics);
    t[71] = rotorValue(1, &RotorData::tempMiddle);
    t[72] = rotorValue(1, &RotorData::tempOutput);
    t[73] = rotorValue(1, &RotorData::tempDrive);
    // Diagnosis.
    t[301] = alarmOutput(0, status::kAlarmMaxTorque | status::kAlarmMinTorque);
    t[302] = alarmOutput(1, status::kAlarmMaxSpeed | status::kAlarmMinSpeed);
    t[303] = alarmOutput(2, status::kIrSignalLow);
    // Each diagnosis code is passed on to diagnosis() as its own key.
    for (const int code : {311, 312, 314, 315, 316, 317, 318, 319})
        t[code] =
            value(2, [code](StatorSim& s) { return s.measurements().diagnosis(code, s.nowMs()); });
    // Simulation.
    t[330] = action([](StatorSim& s) {
        // Clears all three simulated voltages, so reads of 333..335 give 0 again.
        s.state().simVoltage = {};
        return 0.0;
    });
    t[333] = analogSimulation(0, -kAnalogSimMaxV, kAnalogSimMaxV);
    t[334] = analogSimulation(1, -kAnalogSimMaxV, kAnalogSimMaxV);
    t[335] = analogSimulation(2, 0.0, kOutputCSimMaxV);
    t[340] = action([](StatorSim& s) {
        s.state().simFrequency = {};
        return 0.0;
    });
    t[341] = torqueSimulation(0);
    t[342] = torqueSimulation(1);
    // Temperatures.
    t[343] = live(1, [](const M& m, int64_t ms) { return m.rotorTemperature(0, ms); });
    t[344] = live(1, [](const M& m, int64_t ms) { return m.rotorTemperature(1, ms); });
    t[353] = live(1, [](const M& m, int64_t ms) { return m.statorTemperature(0, ms); });
    t[354] = live(1, [](const M& m, int64_t ms) { return m.statorTemperature(1, ms); });
    return t;
}

}  // namespace

const std::map<int, Command>& commandTable() {
    // Initialised once on the first call; the reference stays valid for the rest of the run.
    static const std::map<int, Command> table = buildTable();
    return table;
}

}  // namespace sim::stator
