#pragma once

#include "harness.h"
#include "platform/gui/radio_group.h"
#include "sim/dmm/dmm_sim.h"
#include "sim/dmm/stator_wiring.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"

#include <QAction>

#include <functional>
#include <memory>

// The program started with a parameter (so "COM-Test" is there), connected to
// a stator on COM1, and the bench multimeter on COM2 wired to that stator and
// opened through "COM-Test" -> "Open". `bend` changes what a channel reads.
struct ProductionApp {
    TorvexWorld world;
    sim::stator::StatorSim* stator = nullptr;
    std::function<double(int, double)> bend;
    std::unique_ptr<sim::dmm::DmmSim> meter;
    std::unique_ptr<torvex::TorvexApplication> app;

    void start() {
        stator = &world.addStator(1, 4711);
        meter = std::make_unique<sim::dmm::DmmSim>(
            world.runtime,
            [this, scanner = sim::dmm::statorScanner(*stator)](int channel, sim::dmm::Function f) {
                const double v = scanner(channel, f);
                return bend ? bend(channel, v) : v;
            });
        world.serial.attach(2, *meter);
        // The second port's dialog: second list entry, COM2.
        world.writeFile("conf2.txt", "1\r\n1\r\n8\r\n");
        app = std::make_unique<torvex::TorvexApplication>(world.context({"-test"}));
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        world.runtime.advance(1000);
        form().Open2->trigger();
    }
    torvex::TForm1& form() { return app->Form1(); }
};
