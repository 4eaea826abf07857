// Shows the main window connected to a simulated stator with the "Stator
// update" dialog over it, a load module chosen, for a screenshot:
// update_shot [seconds] (default 5), then it quits. Starts nothing.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "recording_starter.h"
#include "tests/torvexconfig/start_script.h"

#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/update_dialog.h"

#include <QLineEdit>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;

    TorvexWorld world;
    RecordingStarter starter;
    world.addStator(1, 4711);
    torvex::AppContext context = world.context();
    context.programDir = "/opt/torvex/libexec/torvexconfig";
    context.processes = &starter;
    torvex::TorvexApplication program(context);
    PickFirstSerialPortAtStart(world.dialogs);
    program.Form1().move(0, 0);
    program.start();
    world.runtime.advance(1500);

    torvex::TFormUpdate& update = program.FormUpdate();
    update.Edit1->setText("/home/service/Firmware/Q7 stator 2.14.mhx");
    update.centreOn(program.Form1());
    update.show();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
