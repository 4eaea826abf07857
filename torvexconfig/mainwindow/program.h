#pragma once

#include <functional>
#include <string>
#include <vector>

class QApplication;

namespace torvex {

class TorvexApplication;

// Names the application. No display name: the window system would append it
// to every window's title.
void configureApplication();

// The program as main() runs it: real runtime, serial ports, CAN adapter and
// dialogs. `running` is called once the start-up sequence is over, just
// before the message loop (end-to-end tests drive the program through it).
// Returns when the message loop ends, which closing the main window does.
int runProgram(QApplication& app, const std::vector<std::string>& arguments,
               const std::function<void(TorvexApplication&)>& running = {});

}  // namespace torvex
