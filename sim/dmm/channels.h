#pragma once

#include "scpi.h"

#include "platform/status.h"

#include <functional>
#include <map>

namespace sim::dmm {

// What a scanner channel carries, in volts or amperes as the function
// measures it. The multimeter asks it at the moment of each reading.
using ChannelSource = std::function<double(int channel, Function function)>;

// The production test's wiring of the scanner card to the stator.
constexpr int kAnalogA = 101;
constexpr int kAnalogB = 102;
constexpr int kAnalogC = 103;
constexpr int kNoise = 105;
constexpr int kDigital1 = 108;  // 109, 110: digital outputs 2, 3
constexpr int kCurrent = 121;

// Level of a digital (alarm) output that is on.
constexpr double kDigitalOnVolts = 5.0;
// Ripple on an analog output that stands still: a good stator stays well
// under the production test's noise limit.
constexpr double kRestRippleVolts = 0.002;

// A stator at rest as stator-sim starts up, seen by the scanner: analog
// outputs and digital outputs at 0 V, the ripple above on every channel's
// AC reading, no current. Fixed values replace a channel's reading whatever
// the function (--channel N=VALUE).
class FixedChannels {
public:
    void set(int channel, double value) { fixed_[channel] = value; }
    double read(int channel, Function function) const;
    ChannelSource source() const {
        return [this](int channel, Function function) { return read(channel, function); };
    }

private:
    std::map<int, double> fixed_;
};

// "N=VALUE" of --channel.
platform::Status parseChannelValue(const std::string& text, FixedChannels& channels);

}  // namespace sim::dmm
