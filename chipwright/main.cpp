#include "chipwright/window/main_window.h"
#include "platform/com_map.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/paths.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("chipwright");
    QApplication::setApplicationDisplayName(chipwright::TForm1::kApplicationTitle);

    const std::string settingsDir = platform::settingsDir("chipwright");
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, platform::ComPortMap::fromEnvironment(settingsDir));
    platform::QtDialogs dialogs;

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    chipwright::TForm1 form(chipwright::AppContext{runtime, serial, dialogs, platform::programDir(),
                                                   settingsDir, arguments});
    dialogs.setParent(&form);
    // The start-up runs inside the event loop, so a Quit during it ends the program.
    QTimer::singleShot(0, &form, [&form] { form.start(); });
    return app.exec();
}
