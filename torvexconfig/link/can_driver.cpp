#include "can_driver.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/qt_can_adapter.h"
#include "platform/text_format.h"

#include <cstdlib>

namespace torvex {

namespace {
constexpr const char* kDefaultDevice = "socketcan:can0";
}

std::string canDeviceName(const std::string& settingsDir) {
    if (const char* env = std::getenv("TORVEX_CAN_DEVICE"); env && *env) return env;
    platform::IniFile ini(platform::joinPath(settingsDir, "canadapter.ini"));
    const std::string device = platform::trim(ini.readString("Adapter", "Device", ""));
    return device.empty() ? kDefaultDevice : device;
}

std::unique_ptr<platform::CanAdapter> createCanAdapter(platform::Runtime& runtime,
                                                       const std::string& settingsDir) {
    return std::make_unique<platform::QtCanAdapter>(runtime, canDeviceName(settingsDir));
}

}  // namespace torvex
