#pragma once

#include "channels.h"

namespace sim::stator {
class StatorSim;
}

namespace sim::dmm {

// The scanner card wired to an in-process stator simulator as the production
// test wires it: 101-103 analog outputs A-C, 108-110 the digital (alarm)
// outputs 1-3, 121 the current output; the AC reading of any voltage channel
// is the rest ripple. Channels not wired read 0.
ChannelSource statorScanner(sim::stator::StatorSim& stator);

}  // namespace sim::dmm
