#pragma once

#include "torvexconfig/link/app_context.h"

#include <memory>

class QWidget;

namespace torvex {

class StatorConnection;
class TForm1;
class TFormCOMSetup;
class TFortschrittAnzeige;
class TForm_info;
class TForm_Start;
class TForm_load;
class TForm_MS;
class TForm_AnalogS;
class TForm_Status;
class TForm_diagnose;
class TForm_Simulate;
class CommandSimulator;
class ServiceTerminal;
class TFormTerminal;
class ProductionTest;
class TForm_Keithley;
class FirmwareUpdate;
class TFormUpdate;
class TFormReadParameter;
class TForm_SpeedSensor;
class TForm_CANDATA;
class TForm_setupcan;
class CanSetup;
struct CanSetupForm;

// Owns the stator connection and creates the program's windows in their
// fixed order (each reads its own settings as it is created), handing the
// connection to those that use it. All live for the program's life, which
// ends when the main window closes.
class TorvexApplication {
public:
    explicit TorvexApplication(AppContext context);
    ~TorvexApplication();

    StatorConnection& connection() { return *connection_; }
    TForm1& Form1() { return *form1_; }
    TFormCOMSetup& FormCOMSetup() { return *comSetup_; }
    TFormCOMSetup& FormCOMSetup2() { return *comSetup2_; }
    TFortschrittAnzeige& FortschrittAnzeige() { return *progress_; }
    TForm_info& Form_info() { return *info_; }
    TForm_Start& Form_Start() { return *start_; }
    TForm_load& Form_load() { return *load_; }
    TForm_MS& Form_MS() { return *graph_; }
    TForm_AnalogS& Form_AnalogS() { return *digital_; }
    TForm_Status& Form_Status() { return *status_; }
    TForm_diagnose& Form_diagnose() { return *diagnose_; }
    TForm_Simulate& Form_Simulate() { return *simulate_; }
    TFormTerminal& FormTerminal() { return *terminalWindow_; }
    ServiceTerminal& serviceTerminal() { return *terminal_; }
    TForm_Keithley& Form_Keithley() { return *keithley_; }
    TFormUpdate& FormUpdate() { return *update_; }
    TFormReadParameter& FormReadParameter() { return *readParameter_; }
    TForm_SpeedSensor& Form_SpeedSensor() { return *speedSensor_; }
    TForm_CANDATA& Form_CANDATA() { return *canGraph_; }
    TForm_setupcan& Form_setupcan() { return *canSetupWindow_; }
    CanSetupForm& canSetupForm() { return *canSetupForm_; }
    AppContext& context() { return context_; }

    // Shows the main window, says once what is wrong with the COM map, and
    // runs the main window's start-up sequence.
    void start();

private:
    void reportComMapProblems();
    // The main window has closed: no other window outlives it.
    void mainWindowClosed();

    AppContext context_;
    std::unique_ptr<StatorConnection> connection_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFormCOMSetup> comSetup_;
    std::unique_ptr<TFormCOMSetup> comSetup2_;
    std::unique_ptr<ServiceTerminal> terminal_;
    std::unique_ptr<TFormTerminal> terminalWindow_;
    std::unique_ptr<TFortschrittAnzeige> progress_;
    std::unique_ptr<TForm_info> info_;
    std::unique_ptr<TFormReadParameter> readParameter_;
    std::unique_ptr<TForm_Start> start_;
    std::unique_ptr<TForm_load> load_;
    std::unique_ptr<TForm_MS> graph_;
    std::unique_ptr<TForm_AnalogS> digital_;
    std::unique_ptr<TForm_Status> status_;
    std::unique_ptr<TForm_diagnose> diagnose_;
    std::unique_ptr<CommandSimulator> simulator_;
    std::unique_ptr<TForm_Simulate> simulate_;
    std::unique_ptr<ProductionTest> production_;
    std::unique_ptr<TForm_Keithley> keithley_;
    // Used when the context names no starter.
    std::unique_ptr<platform::ProcessStarter> ownProcesses_;
    std::unique_ptr<FirmwareUpdate> firmwareUpdate_;
    std::unique_ptr<TFormUpdate> update_;
    std::unique_ptr<TForm_SpeedSensor> speedSensor_;
    // The CAN window decodes by the set-up's rows, which live as long as both.
    std::unique_ptr<CanSetupForm> canSetupForm_;
    std::unique_ptr<TForm_CANDATA> canGraph_;
    std::unique_ptr<CanSetup> canSetup_;
    std::unique_ptr<TForm_setupcan> canSetupWindow_;
};

}  // namespace torvex
