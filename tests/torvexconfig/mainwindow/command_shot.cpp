// Shows the main window connected to a simulated stator with either the
// speed sensor window over it or the "RZ2 Function" question, for a
// screenshot: command_shot speed|rz2 [seconds] (default 5), then it quits.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "tests/torvexconfig/start_script.h"

#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/parameters/speed_sensor_window.h"

#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool question = argc > 1 && std::strcmp(argv[1], "rz2") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;

    TorvexWorld world;
    world.addStator(1, 4711);
    torvex::TorvexApplication program(world.context());
    PickFirstSerialPortAtStart(world.dialogs);
    program.Form1().move(0, 0);
    program.start();
    world.runtime.advance(1500);

    QMessageBox box(QMessageBox::Question, torvex::TorqueCommands::kRangeCaption,
                    torvex::TorqueCommands::kLowRangeQuestion, QMessageBox::Yes | QMessageBox::No,
                    &program.Form1());
    if (question) {
        box.move(40, program.Form1().frameGeometry().bottom() + 20);
        box.show();
    } else {
        program.Form1().SetupSpeedSensors1->trigger();
        // Beside the main window: without a window manager it has no frame.
        program.Form_SpeedSensor().move(program.Form1().frameGeometry().right() + 20, 40);
        program.Form_SpeedSensor().ComboBox1->showPopup();
    }
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
