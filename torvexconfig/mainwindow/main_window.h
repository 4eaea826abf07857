#pragma once

#include "menu_table.h"
#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/monitor/fast_poll.h"
#include "torvexconfig/monitor/monitor_form.h"
#include "torvexconfig/monitor/monitor_host.h"
#include "torvexconfig/monitor/status_monitor.h"
#include "torvexconfig/parameters/parameter_files.h"
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_host.h"
#include "torvexconfig/parameters/parameter_writer.h"
#include "torvexconfig/parameters/read_all.h"
#include "torvexconfig/parameters/rotor_read.h"
#include "torvexconfig/parameters/torque_commands.h"
#include "torvexconfig/screen/screen_reader.h"
#include "torvexconfig/screen/terminal_picture.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace torvex {

class TFormCOMSetup;
class TForm_Start;
class TFortschrittAnzeige;
class TForm_info;
class TForm_load;
class TForm_MS;
class TForm_AnalogS;
class TForm_Status;
class TForm_diagnose;
class TFormReadParameter;
class TForm_SpeedSensor;
class TForm_CANDATA;
class TForm_Simulate;
class TFormTerminal;
class TForm_Keithley;
class TFormUpdate;
class FormBinding;
class MonitorBinding;
class ParameterPanels;

// The windows the main window works with; all live as long as the program.
struct Windows {
    TFormCOMSetup* FormCOMSetup = nullptr;
    TFormCOMSetup* FormCOMSetup2 = nullptr;
    TFortschrittAnzeige* FortschrittAnzeige = nullptr;
    TForm_info* Form_info = nullptr;
    TForm_Start* Form_Start = nullptr;
    TForm_load* Form_load = nullptr;
    TForm_MS* Form_MS = nullptr;
    TForm_AnalogS* Form_AnalogS = nullptr;
    TForm_Status* Form_Status = nullptr;
    TForm_diagnose* Form_diagnose = nullptr;
    TFormReadParameter* FormReadParameter = nullptr;
    TForm_SpeedSensor* Form_SpeedSensor = nullptr;
    TForm_CANDATA* Form_CANDATA = nullptr;
    TForm_Simulate* Form_Simulate = nullptr;
    TFormTerminal* FormTerminal = nullptr;
    TForm_Keithley* Form_Keithley = nullptr;
    TFormUpdate* FormUpdate = nullptr;
};

// "Q7a/Q7b Config": the configuration program's main window. It shows the
// stator connection and calls it; the connection is the application's. It
// owns the parameter set it shows and the engines that read, write and file it.
class TForm1 : public QMainWindow,
               public MainMenu,
               public ParameterHost,
               public MonitorHost,
               public RotorHost,
               public CommandHost,
               private ScreenSink,
               private StatorConnection::Observer {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Q7a/Q7b Config";
    static constexpr int kMaxWidth = ParameterForm::kStartWidth;
    // The save dialog's filter: parameter files only.
    static constexpr const char* kParameterFilter = "Torvex Parameter File (*.Q7x)";

    TForm1(AppContext& context, StatorConnection& connection, QWidget* parent = nullptr);
    ~TForm1() override;

    // Called once every window of the program exists: binds the monitoring
    // windows to the live state and gives them their handlers.
    void setWindows(const Windows& windows);
    AppContext& context() { return context_; }
    StatorConnection& connection() { return connection_; }

    std::string HelpFile;
    // The factory defaults a saved file is compared with.
    std::string DefaultConfiguration;

    // --- the parameter set ---
    ParameterForm& parameters() { return form_; }
    ParameterWriter& writer() { return writer_; }
    ReadAll& readAll() { return readAll_; }
    ParameterPanels* Panels = nullptr;

    // --- live monitoring ---
    MonitorForm& monitor() { return monitor_; }
    StatusMonitor& statusMonitor() { return *statusMonitor_; }
    FastPoll& fastPoll() { return *fastPoll_; }
    void Serial1Click();         // "Measure" -> "Serial": the "Serial Graph"
    void CAN2Click();            // "Measure" -> "CAN": the "CAN Graph"
    void ShowFrequency1Click();  // the "Digital Display"
    void Diagnostics1Click();    // "Diagnosis", modal
    void Button2Click();         // "Show Status"
    void Button3Click();         // " Reset Status"

    // --- the stator's terminal screens (Timer1) ---
    ScreenReader& screenReader() { return *screenReader_; }
    // What the service terminal paints.
    TerminalPicture& terminalPicture() { return terminalPicture_; }
    const RotorScreenValues& rotorScreen() const { return rotorScreen_; }
    RotorScreenValues& rotorScreen() { return rotorScreen_; }

    // --- frame handlers ---
    void FormCreate();
    void FormShow();  // the start-up sequence
    void FormClose();
    void Quit1Click();
    void About1Click();
    void PrintSetup1Click();
    void Print1Click();
    void Help1Click();
    // Sees keys before the window's controls.
    void FormKeyUp(int key);

    // --- port menus ---
    void Open1Click();
    void Close1Click();
    void Options1Click();
    void Open2Click();
    void Close2Click();
    void Option1Click();

    // --- parameter menus ---
    void LoadConfigurationOKV1Click();  // read-all again
    void SendAll1Click();
    void SaveParameter1Click();
    void LoadParameter1Click();

    // --- the rotor's own data ---
    // The rotor read; also what the parameter edits' pop-up item runs.
    void ReadParameter1Click();
    RotorForm& rotorForm() { return rotorForm_; }
    RotorRead& rotorRead() { return rotorRead_; }
    // --- the stator's commands (command_menu.cpp) ---
    TorqueCommands& commands() { return commands_; }
    void Torque01Click();
    void estSignal1Click();
    void Torque0Click();
    void TestSignal1Click();
    void SetupInducticePowerSupply1Click();
    void SetupSpeedSensors1Click();
    void SpecialRZFunction1Click();
    void LowRange1Click();
    void HighRange1Click();
    // The parameter edits' pop-up: the rotor read of "Read &Parameter from rotor".
    void ReadParameter2Click();
    // --- the command simulator (simulate_menu.cpp) ---
    void Simulate1Click();
    // --- the service terminal (terminal_menu.cpp) ---
    // "Terminal": asks the service password unless start-up took it.
    void erminal1Click();
    // Opens the service terminal without asking: the production run, which
    // only the password given at start-up makes reachable.
    void openServiceTerminal();
    // The password was given at start-up: "COM-Test" is shown.
    bool serviceUnlocked() const { return serviceUnlocked_; }
    // --- the production test (production_menu.cpp) ---
    void Kalibrieren1Click();
    void Messen1011Click();
    void stromtest1Click();
    // --- the firmware update (update_menu.cpp) ---
    void Firmwareupdate1Click();
    // --- CommandHost ---
    void showProgressWindow(const std::string& caption) override;

    // --- ParameterHost ---
    void showMessage(const std::string& text) override;
    void closeLoadWindow() override;
    void setBusy(bool busy) override;

    // --- MonitorHost ---
    void showLoadWindow() override;
    void restoreCursor() override;
    void closeProgressWindow() override;
    void showStatusList(const std::vector<std::string>& lines) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;

    // --- RotorHost (its progress window is CommandHost's) ---
    void showRotorWindow() override;

    // --- controls ---
    QLineEdit* Art = nullptr;
    QLineEdit* Edit34 = nullptr;
    QLabel* iIntegerOutput1 = nullptr;
    QPlainTextEdit* MemoRxD = nullptr;
    QLineEdit* Status1 = nullptr;  // the status word, never shown
    // On the torque labels and displays: "Set Torque = 0", "Test Signal",
    // "Show Frequency".
    QMenu* PopupMenu1 = nullptr;
    QAction* Torque0 = nullptr;
    QAction* TestSignal1 = nullptr;
    QAction* ShowFrequency1 = nullptr;
    // On the test report edits: "Read Parameter".
    QMenu* PopupMenu2 = nullptr;
    QAction* ReadParameter2 = nullptr;

    QString statusText() const;
    void setStatusText(const QString& text);

    // Registers the handler of a menu item and enables the item.
    void setMenuHandler(QAction* item, std::function<void()> handler);

    // Every control handed out by member, with the name it is found by.
    std::vector<NamedControl> namedControls() const;

    // Runs when the main window has closed: the program ends with it.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // StatorConnection::Observer: the debug mirrors and the tick.
    void requestSent(const std::string& text, int counter) override;
    void replyReceived(const std::string& raw) override;
    void watchTicked() override;

    // ScreenSink: the fields of the stator's screens outside the parameter set.
    void graphPoint(int channel, platform::Runtime::WallClock at, double value) override;
    void canState(const std::string& text) override;
    void rotorField(RotorField field, const std::string& text) override;
    void rotorResult(int flag) override;

    void buildMenus();
    void buildCentralArea();
    // The menu items the parameters show or hide follow the form.
    void bindMenuItems();
    // The live displays, alarm fields, flow indicator and range items follow
    // the monitoring state; the monitoring handlers are registered.
    void bindMonitor();
    // The rotor window's fields follow the rotor form; "Save" runs the engine's.
    void bindRotorWindow();
    void buildPopupMenu();
    // The commands' menu items, pop-up items and captions (command_menu.cpp).
    void bindCommands();
    // "Simulate" of the "&Service" menu (simulate_menu.cpp).
    void bindSimulateMenu();
    // "Terminal" and the service password (terminal_menu.cpp).
    void bindTerminalMenu();
    bool askServicePassword();
    // With command-line parameters the password is asked once, here.
    void unlockServiceAtStart();
    // The production test's items of "COM-Test" (production_menu.cpp).
    void bindProductionMenu();
    // "&Firmware Update" of the "&Service" menu (update_menu.cpp).
    void bindUpdateMenu();
    // False for a range item the active range leaves disabled.
    bool rangeItemAllowed(const QAction* item) const;
    // The window follows the width the form gives.
    void applyWidth();
    void beepStatus(const QString& text);
    void drawStatusNow();

    AppContext& context_;
    StatorConnection& connection_;
    Windows windows_;
    ParameterForm form_;
    ParameterWriter writer_;
    ReadAll readAll_;
    TorqueCommands commands_;
    ParameterFiles files_;
    MonitorForm monitor_;
    std::unique_ptr<StatusMonitor> statusMonitor_;
    std::unique_ptr<FastPoll> fastPoll_;
    TerminalPicture terminalPicture_;
    RotorScreenValues rotorScreen_;
    std::unique_ptr<ScreenReader> screenReader_;
    RotorForm rotorForm_;
    RotorRead rotorRead_;
    // Declared after the form it binds: it lets go of it first.
    std::unique_ptr<FormBinding> rotorBinding_;
    FormBinding* menuBinding_ = nullptr;
    MonitorBinding* monitorBinding_ = nullptr;
    // Menu items that have a handler.
    std::set<const QAction*> handled_;
    QLabel* statusLabel_;
    // A status text the watch tick does not clear: the set on screen is not
    // the stator's until it is sent or read again.
    QString heldStatus_;
    bool closed_ = false;
    bool serviceUnlocked_ = false;
    bool busy_ = false;
};

}  // namespace torvex
