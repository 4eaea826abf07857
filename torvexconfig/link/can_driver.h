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

std::unique_ptr<platform::CanAdapter> createCanAdapter(platform::Runtime& runtime,
                                                       const std::string& settingsDir);

}  // namespace torvex
