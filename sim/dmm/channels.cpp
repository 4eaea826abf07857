/*
 * Answers scanner readings for FixedChannels and fills it from --channel text. read looks up a
 * value set for the channel and otherwise returns the rest ripple for AC volts and 0 for every
 * other function, so a set value overrides every function.
 */
#include "channels.h"

#include "platform/text_format.h"

namespace sim::dmm {

double FixedChannels::read(int channel, Function function) const {
    if (const auto it = fixed_.find(channel); it != fixed_.end()) return it->second;
    return function == Function::AcVolts ? kRestRippleVolts : 0.0;
}

// Splits at the first '='; with no '=' the whole text goes to parseInt and the value stays empty,
// so "105" is refused. "103=4.5" sets channel 103 to 4.5, and a repeated channel keeps its last
// value because set overwrites the map entry.
platform::Status parseChannelValue(const std::string& text, FixedChannels& channels) {
    const size_t eq = text.find('=');
    const auto channel = platform::parseInt(text.substr(0, eq));
    const auto value =
        eq == std::string::npos ? std::nullopt : platform::parseDouble(text.substr(eq + 1));
    if (!channel || !value || *channel < kFirstChannel || *channel > kLastChannel)
        return platform::Status::failed("--channel needs N=VALUE with N from " +
                                        std::to_string(kFirstChannel) + " to " +
                                        std::to_string(kLastChannel) + ", not \"" + text + "\"");
    channels.set(static_cast<int>(*channel), *value);
    return platform::Status::done();
}

}  // namespace sim::dmm
