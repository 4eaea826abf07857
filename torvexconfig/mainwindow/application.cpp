/*
 * Builds every window of the program around one stator connection and wires them together. The
 * constructor creates objects in an order where each one receives only references to objects
 * already made. It then hands the main window a Windows table pointing at the rest and routes the
 * main window's close to mainWindowClosed. The destructor first takes down the objects bound to
 * the main window's state, then the main window itself, and the remaining members go afterwards in
 * reverse declaration order.
 */
#include "application.h"

#include "main_window.h"
#include "small_windows.h"
#include "torvexconfig/candata/can_graph_window.h"
#include "torvexconfig/candata/can_setup.h"
#include "torvexconfig/candata/can_setup_form.h"
#include "torvexconfig/candata/can_setup_window.h"
#include "torvexconfig/link/com_ports.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/monitor/diagnosis_window.h"
#include "torvexconfig/monitor/digital_display_window.h"
#include "torvexconfig/monitor/serial_graph_window.h"
#include "torvexconfig/monitor/status_window.h"
#include "torvexconfig/parameters/rotor_window.h"
#include "torvexconfig/parameters/speed_sensor_window.h"
#include "torvexconfig/service/command_simulator.h"
#include "torvexconfig/service/firmware_update.h"
#include "torvexconfig/service/production_window.h"
#include "torvexconfig/service/service_terminal.h"
#include "torvexconfig/service/simulate_window.h"
#include "torvexconfig/service/terminal_window.h"
#include "torvexconfig/service/update_dialog.h"

#include "platform/paths.h"

#include <QApplication>
#include <QWidget>

#include <iostream>

namespace torvex {

TorvexApplication::TorvexApplication(AppContext context) : context_(std::move(context)) {
    // Made first, because the main window, the terminal, the simulator and the production test all
    // hold references to it.
    connection_ = std::make_unique<StatorConnection>(context_.runtime, context_.serial);
    form1_ = std::make_unique<TForm1>(context_, *connection_);
    comSetup_ = std::make_unique<TFormCOMSetup>(context_, TFormCOMSetup::kTorqueMeterPort);
    comSetup2_ = std::make_unique<TFormCOMSetup>(context_, TFormCOMSetup::kTestPort);
    terminal_ = std::make_unique<ServiceTerminal>(*connection_, form1_->rotorScreen(),
                                                  form1_->monitor().status);
    // The terminal's busy state drives the main window's wait cursor.
    terminal_->onBusy = [this](bool busy) { form1_->setBusy(busy); };
    terminalWindow_ = std::make_unique<TFormTerminal>(*terminal_, form1_->terminalPicture());
    progress_ = std::make_unique<TFortschrittAnzeige>();
    info_ = std::make_unique<TForm_info>(context_);
    readParameter_ = std::make_unique<TFormReadParameter>();
    canSetupForm_ = std::make_unique<CanSetupForm>();
    canGraph_ = std::make_unique<TForm_CANDATA>(context_, *canSetupForm_,
                                                form1_->parameters().ReceiveIdentifier);
    graph_ = std::make_unique<TForm_MS>();
    start_ = std::make_unique<TForm_Start>(context_, *comSetup_, *connection_);
    digital_ = std::make_unique<TForm_AnalogS>();
    status_ = std::make_unique<TForm_Status>();
    load_ = std::make_unique<TForm_load>();
    speedSensor_ = std::make_unique<TForm_SpeedSensor>(form1_->parameters(), form1_->commands());
    // Reads OptionCAN.ini and sets the CAN window up before it is first shown.
    canSetup_ = std::make_unique<CanSetup>(*canSetupForm_, form1_->parameters(), *canGraph_,
                                           context_.settingsDir);
    canSetupWindow_ = std::make_unique<TForm_setupcan>(context_, *canSetup_);
    // Set only after canSetupWindow_ exists, because the lambda opens that window modally through
    // the member.
    canGraph_->onOption = [this] { context_.dialogs.execModal(*canSetupWindow_); };
    diagnose_ = std::make_unique<TForm_diagnose>();
    simulator_ = std::make_unique<CommandSimulator>(*connection_, form1_->writer());
    simulate_ = std::make_unique<TForm_Simulate>(*simulator_, form1_->parameters());
    production_ = std::make_unique<ProductionTest>(*connection_, form1_->monitor().diagnosis);
    keithley_ = std::make_unique<TForm_Keithley>(context_, *production_);
    // When the context names no starter, one is made and owned here, and from then on the context
    // points at it.
    if (!context_.processes) {
        ownProcesses_ = std::make_unique<platform::SystemProcessStarter>();
        context_.processes = ownProcesses_.get();
    }
    // An empty programDir in the context means the platform's own program directory.
    firmwareUpdate_ = std::make_unique<FirmwareUpdate>(
        context_.programDir.empty() ? platform::programDir() : context_.programDir,
        context_.settingsDir, *context_.processes);
    update_ = std::make_unique<TFormUpdate>(context_.dialogs, *firmwareUpdate_, *comSetup_);

    Windows windows;
    windows.FormCOMSetup = comSetup_.get();
    windows.FormCOMSetup2 = comSetup2_.get();
    windows.FortschrittAnzeige = progress_.get();
    windows.Form_info = info_.get();
    windows.Form_Start = start_.get();
    windows.Form_load = load_.get();
    windows.Form_MS = graph_.get();
    windows.Form_AnalogS = digital_.get();
    windows.Form_Status = status_.get();
    windows.Form_diagnose = diagnose_.get();
    windows.FormReadParameter = readParameter_.get();
    windows.Form_SpeedSensor = speedSensor_.get();
    windows.Form_CANDATA = canGraph_.get();
    windows.Form_Simulate = simulate_.get();
    windows.FormTerminal = terminalWindow_.get();
    windows.Form_Keithley = keithley_.get();
    windows.FormUpdate = update_.get();
    // The main window receives the others only once all of them exist; setWindows binds their
    // widgets to its monitor.
    form1_->setWindows(windows);
    // Closing the main window ends the program.
    form1_->onClosed = [this] { mainWindowClosed(); };
}

TorvexApplication::~TorvexApplication() {
    // Bound to the main window's parameter set and commands.
    speedSensor_.reset();
    simulate_.reset();
    simulator_.reset();
    // Paints the main window's picture and shows its counters.
    terminalWindow_.reset();
    terminal_.reset();
    // Bound to the main window's diagnosis fields.
    keithley_.reset();
    production_.reset();
    // A recording still running ends with its file closed.
    canSetupWindow_.reset();
    canGraph_.reset();
    // The main window closes first: it still uses the others.
    if (form1_) {
        // Cleared first, so that closing the main window during destruction does not call
        // mainWindowClosed and quit.
        form1_->onClosed = nullptr;
        // FormClose returns at once if a close event has already run it, so CAN and the ports are
        // shut only once.
        form1_->FormClose();
        // Its bindings reach into the other windows: it goes before them.
        form1_.reset();
    }
}

void TorvexApplication::start() {
    form1_->show();
    // The COM map report comes after the window is shown and before FormShow opens the start
    // dialog modally.
    reportComMapProblems();
    form1_->FormShow();
}

void TorvexApplication::reportComMapProblems() {
    if (!context_.comMap) return;
    const auto problems = comMapProblems(*context_.comMap, context_.serial);
    if (problems.empty()) return;
    std::string text = "Some COM ports cannot be offered:\n";
    // With two problems the message is the heading, an empty line, then one problem per line.
    for (const std::string& p : problems) text += "\n" + p;
    // Written to standard error as well as shown in a message box.
    std::cerr << "torvexconfig: " << text << '\n';
    context_.dialogs.showMessage(text);
}

void TorvexApplication::mainWindowClosed() {
    // Any window still up (the start-up notice, help, a progress bar) would
    // keep the program running with no way back to the main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != form1_.get() && w->isVisible()) w->close();
    // Ends the event loop once every other visible window has been closed.
    QCoreApplication::quit();
}

}  // namespace torvex
