#include "chipwright/core/command_line.h"
#include "chipwright/window/main_window.h"
#include "platform/com_map.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/paths.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"

#include <QApplication>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// True when a local X server answers on DISPLAY (":N" or "unix:N"); a remote
// display is taken as there.
bool XServerAnswers(const std::string& display) {
    std::string local = display;
    if (local.rfind("unix:", 0) == 0) local.erase(0, 4);
    if (local.empty() || local[0] != ':') return true;
    const std::string number = local.substr(1, local.find('.') - 1);
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A platform was chosen, or a display can be opened.
bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return true;
    const char* display = std::getenv("DISPLAY");
    return display && *display && XServerAnswers(display);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    if (chipwright::WantsHelp(arguments)) {
        std::cout << chipwright::UsageText();
        return 0;
    }
    // An unattended run needs no screen: without one it runs offscreen.
    if (chipwright::WantsUnattendedRun(arguments) && !DisplayAvailable())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName("chipwright");
    // The application title names the program in the desktop's lists; it is
    // not set as Qt's display name, which X11 would append to every caption.

    const std::string settingsDir = platform::settingsDir("chipwright");
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, platform::ComPortMap::fromEnvironment(settingsDir));
    platform::QtDialogs dialogs;

    chipwright::TForm1 form(chipwright::AppContext{
        runtime, serial, dialogs, platform::programDir(), settingsDir, arguments,
        [&serial](int com) { return serial.map().explain(com); }});
    dialogs.setParent(&form);
    // The start-up runs inside the event loop, so a Quit during it ends the program.
    QTimer::singleShot(0, &form, [&form] { form.start(); });
    return app.exec();
}
