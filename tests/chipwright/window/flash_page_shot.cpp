// The "Flash_Functions" page after the boot ROM called the loader, Initialize
// and its blank check, against a simulated chip with two sectors programmed;
// the window is grabbed into a PNG: chipwright_flash_shot OUT.png
#include "chipwright/window/main_window.h"
#include "platform/gui/scripted_dialogs.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/chip/chip_simulator.h"
#include "sim/chip/flash_layout.h"
#include "sim/chip/loader_image.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <iostream>

// Builds a connected window against a device 8 simulator with two sectors not blank. It clicks
// through the loader write, the call and Initialize, then saves the window image to argv[1]. The
// exit code is 2 without an argument and 1 if the PNG cannot be written.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: chipwright_flash_shot OUT.png\n";
        return 2;
    }
    platform::VirtualRuntime runtime;
    // While the simulated serial exchanges run, the virtual runtime processes pending Qt events
    // through this pump.
    runtime.setEventPump([] { QCoreApplication::processEvents(); });
    platform::SimSerialSystem serial(runtime);
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    sim::ChipOptions options;
    options.deviceCode = 8;
    sim::ChipSimulator chip(options);
    // A zero at the first address of sectors 4 and 6 is enough to make them fail the blank check
    // that Initialize runs.
    for (const sim::FlashSector& s : sim::flashSectors(chip.device()))
        if (s.number == 4 || s.number == 6) chip.memory().program(s.range.first, 0x00);
    serial.attach(3, chip);
    const std::string path = dir.path().toStdString();
    // The loader goes into the scratch directory, which is passed as both paths of the context
    // below.
    const std::vector<uint8_t> loader = sim::loaderImageFor(8);
    std::ofstream(path + "/brlfbus4.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(loader.data()), std::streamsize(loader.size()));

    chipwright::TForm1 form(
        chipwright::AppContext{runtime, serial, dialogs, path, path, {"3", "-D8"}});
    form.resize(1100, 700);
    form.start();
    for (const char* name : {"BootRomWriteFileButton", "BootRomCallButton", "FFInitButton"})
        form.findChild<QPushButton*>(name)->click();
    // Pending paint events run first, so the grab shows the state after the clicks.
    app.processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
