/*
 * The real platform objects (runtime, serial system with its port map, CAN adapter and dialogs)
 * are built as locals of runProgram and bundled into an AppContext. The application is then
 * created from that context and started, and the Qt message loop runs. All these locals outlive
 * app.exec, which is why the context can hold references to them.
 */
#include "program.h"

#include "application.h"
#include "main_window.h"

#include "platform/com_map.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/paths.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "torvexconfig/link/can_driver.h"

#include <QApplication>
#include <QDir>

namespace torvex {

void configureApplication() {
    QApplication::setApplicationName("torvexconfig");
}

int runProgram(QApplication& app, const std::vector<std::string>& arguments,
               const std::function<void(TorvexApplication&)>& running) {
    // The settings directory is worked out first, because both the port map and the CAN adapter
    // read from it.
    const std::string settingsDir = platform::settingsDir("torvexconfig");
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, platform::ComPortMap::fromEnvironment(settingsDir));
    auto can = createCanAdapter(runtime, settingsDir);
    platform::QtDialogs dialogs;

    AppContext context{runtime,
                       serial,
                       *can,
                       dialogs,
                       QDir::currentPath().toStdString(),
                       settingsDir,
                       platform::joinPath(platform::programDir(), "TorvexConfig-help"),
                       arguments,
                       &serial.map()};
    TorvexApplication torvexApp(context);
    // The dialogs get the main window as their parent before start(), so dialogs raised during
    // start-up already open over it.
    dialogs.setParent(&torvexApp.Form1());
    torvexApp.start();
    if (running) running(torvexApp);
    return app.exec();
}

}  // namespace torvex
