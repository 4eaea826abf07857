#pragma once

#include "platform/gui/dialogs.h"
#include "platform/runtime.h"
#include "platform/serial_port.h"

#include <functional>
#include <string>
#include <vector>

namespace chipwright {

// What the programmer's window is given: the outside world (real in the
// program, simulated in tests) and where its files live.
struct AppContext {
    platform::Runtime& runtime;
    platform::SerialSystem& serial;
    platform::Dialogs& dialogs;
    std::string programDir;              // ProgramDir: loaders, default work and user paths
    std::string settingsDir;             // where Chipwright.Ini is kept
    std::vector<std::string> arguments;  // command-line parameters, without the program name
    // Where a COM number leads and by which rule, for messages; may be empty.
    std::function<std::string(int comNumber)> describePort = {};
};

}  // namespace chipwright
