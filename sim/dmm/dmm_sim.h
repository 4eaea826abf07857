#pragma once

#include "channels.h"
#include "command_log.h"
#include "scpi.h"

#include "sim/common/line_noise.h"

#include "platform/runtime.h"
#include "platform/serial_device.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim::dmm {

// Ways the multimeter can misbehave, switchable at any time.
struct Faults {
    bool silent = false;   // receives and logs, never answers
    bool garbage = false;  // readings arrive as bytes that are no number
    int slowMs = 0;        // > 0: readings this many ms later than normal
    int noiseOneIn = 0;    // > 0: about one byte in n towards the host is corrupted
};

// A reading takes this long after the command's carriage return: a few power
// line cycles of integration at the 0.0001 V resolution the test asks for.
constexpr int kMeasureMs = 40;

// A bench multimeter with a scanner card on a serial line with XON/XOFF.
// Command lines end with CR (an LF is ignored). MEAS? and READ? close the
// channel in use, take a reading from the source and answer it as
// "+4.98765432E+00VDC#" ("VAC" for AC volts, "ADC" for current); while it
// measures the meter holds the host back with XOFF and lets it go with XON
// after the "#". The channel in use is the last one closed: by CONF (the
// first of its list), ROUT:SCAN (the first of the list) or ROUT:MON:STAT ON
// (the monitor channel); *RST opens them all and the front input reads 0.
// A command outside the subset, or one with bad parameters, is logged and
// queued as an error for SYST:ERR?; it gets no answer.
class DmmSim : public platform::SerialDevice {
public:
    DmmSim(platform::Runtime& runtime, ChannelSource source, uint32_t seed = 1);
    ~DmmSim() override;

    void receive(uint8_t byte) override;
    void hostClosed() override;

    Faults& faults() { return faults_; }
    CommandLog& log() { return log_; }

    // The state a test may look at.
    Function function() const { return function_; }
    int channel() const { return channel_; }  // 0: none closed
    int monitorChannel() const { return monitorChannel_; }
    bool monitorOn() const { return monitorOn_; }
    const std::vector<int>& scanList() const { return scanList_; }

    // "+4.98765432E+00VDC" for value and function, independent of the locale.
    static std::string formatReading(double value, Function function);

private:
    void execute(const std::string& line);
    void reset();
    void closeChannel(int channel) { channel_ = channel; }
    void answerReading();
    void answer(std::string text, int delayMs);
    void queueError(int code, const char* text);

    platform::Runtime& runtime_;
    ChannelSource source_;
    Faults faults_;
    CommandLog log_;
    LineNoise lineNoise_;
    std::string lineBuffer_;

    Function function_ = Function::DcVolts;
    int channel_ = 0;
    int monitorChannel_ = 0;
    bool monitorOn_ = false;
    std::vector<int> scanList_;
    std::deque<std::string> errors_;

    // Replies scheduled on the runtime check it, so none is sent after the
    // simulator is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim::dmm
