#pragma once

#include "chipwright/core/signal_lines.h"
#include "platform/status.h"

#include <array>
#include <string>

namespace platform {
class IniFile;
}

namespace chipwright {

constexpr const char* kSettingsFileName = "Chipwright.Ini";
constexpr int kChipSelectCount = 7;

// Page "External Flash": enable, chip selects, chip erase and bus registers.
struct ExtFlashSettings {
    bool enable = false;
    std::array<bool, kChipSelectCount> chipSelect{};
    std::array<bool, kChipSelectCount> chipErase{};
    std::array<std::string, kChipSelectCount> asr;
    std::array<std::string, kChipSelectCount> acr;
    std::array<std::string, kChipSelectCount> awr;
};

// What Chipwright.Ini holds; texts where the window holds texts.
struct ChipwrightSettings {
    std::string progFile;  // Edit16 / FFProgFile_FileEdit
    std::string workPath;  // WorkPath, Edit20
    std::string userPath;  // UserPath, Edit21
    std::string resetTime = "10";
    SignalLines lines;
    std::string attempts = "30";
    std::string comPort = "1";
    bool usbBaudrates = false;
    bool blockTransfer = true;
    int baudrateIndex = 0;  // -1: nothing selected
    int deviceCode = 0;     // 10 (or any code without a device): nothing selected
    ExtFlashSettings extFlash;
};

// Reads the file; missing keys take their defaults, a working or user directory
// that does not exist gives programDir. The ONLINE and RESET keys are applied
// with SetOnlineState / SetResetState on top of `lines` (the window's state).
ChipwrightSettings ReadSettings(const platform::IniFile& ini, const std::string& programDir,
                                SignalLines lines = {});
// Writes every key.
platform::Status WriteSettings(platform::IniFile& ini, const ChipwrightSettings& settings);

// The Baudrate index at start-up: without USB rates an index above 4 becomes 4;
// an index the list does not have means no selection (-1).
int StartupBaudrateIndex(int index, bool usbRates);

}  // namespace chipwright
