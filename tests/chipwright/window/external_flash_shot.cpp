// Shows the programmer connected to a simulated ZX-P9 with the page
// "External Flash" in front, after Write Byte has set the bus up, for a
// screenshot: external_flash_shot [seconds] [page] (default 5 s and the page
// "External Flash"; another page index shows that page), then it quits.

#include "chipwright/window/main_window.h"
#include "platform/gui/scripted_dialogs.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/chip/chip_simulator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int page = argc > 2 ? std::atoi(argv[2]) : chipwright::kPageExternalFlash;
    constexpr int kCom = 3;
    constexpr int kZxP9 = 16;

    platform::VirtualRuntime runtime;
    runtime.setEventPump([] { QCoreApplication::processEvents(); });
    platform::SimSerialSystem serial(runtime);
    sim::ChipOptions options;
    options.deviceCode = kZxP9;
    sim::ChipSimulator chip(options);
    serial.attach(kCom, chip);
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();

    chipwright::TForm1 form(chipwright::AppContext{
        runtime,
        serial,
        dialogs,
        path,
        path,
        {"3", "-D16", "-XEN", "-XCS0", "-XCER", "-XASR=0100", "-XACR=8820", "-XAWR=3378"},
        {}});
    form.move(0, 0);
    form.start();
    form.findChild<QPushButton*>("BootRomWriteByteButton")->click();
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
