// Shows the main window connected to a simulated two-channel stator with the
// "Simulation" window beside it, for a screenshot: simulate_shot [seconds]
// (default 5), then it quits.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "tests/torvexconfig/start_script.h"

#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/simulate_window.h"

#include <QAction>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;

    TorvexWorld world;
    sim::stator::Options options;
    options.hardware = "1001001";
    world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
    world.serial.attach(1, *world.stators.back());
    torvex::TorvexApplication program(world.context());
    PickFirstSerialPortAtStart(world.dialogs);
    program.Form1().move(0, 0);
    program.start();
    world.runtime.advance(1500);

    program.Form1().Simulate1->trigger();
    // Over the main window's upper part: it is too wide to stand beside it.
    program.Form_Simulate().move(20, 60);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
