#pragma once

#include "platform/can_adapter.h"
#include "platform/com_map.h"
#include "platform/gui/dialogs.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/serial_port.h"

#include <string>
#include <vector>

namespace torvex {

// What every window of the configuration program is given: the outside world
// (real in the program, simulated in tests) and where its files live.
struct AppContext {
    platform::Runtime& runtime;
    platform::SerialSystem& serial;
    platform::CanAdapter& can;
    platform::Dialogs& dialogs;
    std::string workDir;                 // conf.txt and conf2.txt
    std::string settingsDir;             // ini files kept with the program
    std::string helpPath;                // directory of the HTML help pages
    std::vector<std::string> arguments;  // command-line parameters, without the program name
    // Where COM numbers lead, when the ports are real; checked once at start.
    const platform::ComPortMap* comMap = nullptr;
    // The folder of the program file (its "flash" folder holds the flash
    // programmer) and what starts other programs; empty and null: the
    // program's own folder and the system's starter.
    std::string programDir = {};
    platform::ProcessStarter* processes = nullptr;
};

}  // namespace torvex
