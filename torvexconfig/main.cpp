#include "platform/com_map.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/paths.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "torvexconfig/link/can_driver.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window's title.
    QApplication::setApplicationName("torvexconfig");

    const std::string settingsDir = platform::settingsDir("torvexconfig");
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, platform::ComPortMap::fromEnvironment(settingsDir));
    auto can = torvex::createCanAdapter(runtime, settingsDir);
    platform::QtDialogs dialogs;

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    torvex::AppContext context{runtime,
                               serial,
                               *can,
                               dialogs,
                               QDir::currentPath().toStdString(),
                               settingsDir,
                               platform::joinPath(platform::programDir(), "TorvexConfig-help"),
                               arguments,
                               &serial.map()};
    torvex::TorvexApplication torvexApp(context);
    dialogs.setParent(&torvexApp.Form1());
    torvexApp.start();
    return app.exec();
}
