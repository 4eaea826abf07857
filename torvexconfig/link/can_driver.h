#pragma once

#include "platform/can_adapter.h"

#include <memory>
#include <string>

namespace platform {
class Runtime;
}

namespace torvex {

// Which CAN adapter the program uses: "plugin:interface" as Qt Serial Bus
// names it (socketcan:can0, peakcan:usb0, virtualcan:can0). The environment
// variable TORVEX_CAN_DEVICE wins over [Adapter] Device= in canadapter.ini in
// the settings directory; the default is SocketCAN's can0.
std::string canDeviceName(const std::string& settingsDir);

// Makes the adapter object only: its plugin is not touched before first use.
std::unique_ptr<platform::CanAdapter> createCanAdapter(platform::Runtime& runtime,
                                                       const std::string& settingsDir);

// What a look for the adapter found.
struct CanProbe {
    bool present = false;
    std::string reason;  // why there is none, when there is none
};

// Initialises the adapter at 500 kbit/s, drains what the bus has queued and
// closes it again. The CAN plugins complain on the console when there is no
// device; most machines have none, so that goes into reason instead.
CanProbe probeCanAdapter(platform::CanAdapter& can);

}  // namespace torvex
