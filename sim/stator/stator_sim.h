#pragma once

#include "faults.h"
#include "measurements.h"
#include "options.h"
#include "parameter_table.h"
#include "protocol.h"
#include "request_log.h"
#include "screens.h"
#include "state.h"

#include "sim/common/line_noise.h"

#include "platform/runtime.h"
#include "platform/serial_device.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace sim::stator {

// The torque meter's stator on its RS-232 line: the parameter protocol over
// the stored parameter set, live values, status word, commands, rotor data,
// diagnosis and simulation codes. Works on any runtime: in-process on the
// virtual one (tests), on the Qt one behind a pseudo-terminal (stator-sim).
//
// Requests are framed from the byte stream, logged, acted on at once, and
// answered kReplyLatencyMs later ("&" + code + value + CR). A code the
// stator does not know, and a malformed request, get no answer at all.
// Single keys between requests select the terminal screens (screens.h).
class StatorSim : public platform::SerialDevice {
public:
    explicit StatorSim(platform::Runtime& runtime, const Options& options = {});
    ~StatorSim() override;

    void receive(uint8_t byte) override;
    void hostOpened() override;
    void hostClosed() override;

    // Fault switches; they act on the next request.
    Faults& faults() { return faults_; }
    RequestLog& log() { return log_; }
    ParameterStore& parameters() { return params_; }
    StatorState& state() { return state_; }
    TerminalScreens& screens() { return screens_; }
    Measurements measurements() const { return Measurements(params_, state_, noiseSeed_, alarm_); }
    // Which live value goes past its limit now and then.
    void driveAlarm(DrivenAlarm alarm) { alarm_ = alarm; }
    // Range relays that do not settle: status bits 5-6 report these bits
    // (0 to 3) whatever the active range; none for the working stator.
    void reportRangeBits(std::optional<int> bits) { rangeBits_ = bits; }
    platform::Runtime& runtime() { return runtime_; }
    int64_t nowMs() const { return runtime_.nowMs(); }

    // Completes timed operations that are due and latches alarms; runs
    // before every request.
    void update();
    // The rotor measures its temperatures anew (a rotor data transfer).
    void refreshRotorTemperatures();
    // The status word as code 100 answers it now.
    uint32_t statusWord();

    struct Answer {
        double value = 0;
        int decimals = 0;
    };
    // Acts on a request as the firmware does; nullopt when it gets no answer.
    std::optional<Answer> handle(const Request& request);

private:
    void respond(const Request& request);
    void latchAlarms(int64_t now);
    void followTestInput();

    platform::Runtime& runtime_;
    ParameterStore params_;
    StatorState state_;
    Faults faults_;
    RequestLog log_;
    RequestFramer framer_;
    uint64_t noiseSeed_;
    DrivenAlarm alarm_;
    std::optional<int> rangeBits_;
    LineNoise lineNoise_;
    TerminalScreens screens_;
    // Replies scheduled on the runtime check it, so none is sent after the
    // simulator is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim::stator
