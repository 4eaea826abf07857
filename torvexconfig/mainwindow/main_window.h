#pragma once

#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/com_ports.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace platform {
class Timer;
}

namespace torvex {

class TFormCOMSetup;
class TForm_Start;
class TFortschrittAnzeige;
class TForm_info;
class TForm_load;

// The windows the main window works with; all live as long as the program.
struct Windows {
    TFormCOMSetup* FormCOMSetup = nullptr;
    TFormCOMSetup* FormCOMSetup2 = nullptr;
    TFortschrittAnzeige* FortschrittAnzeige = nullptr;
    TForm_info* Form_info = nullptr;
    TForm_Start* Form_Start = nullptr;
    TForm_load* Form_load = nullptr;
};

// "Q7a/Q7b Config": the configuration program's main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Q7a/Q7b Config";
    static constexpr int kMaxWidth = 1119;
    static constexpr const char* kDefaultHardwareCode = "1000001";

    TForm1(AppContext& context, QWidget* parent = nullptr);
    ~TForm1() override;

    // Called once every window of the program exists.
    void setWindows(const Windows& windows) { windows_ = windows; }
    AppContext& context() { return context_; }

    // --- state shared with the other windows ---
    PortHandle ComHandle;  // the torque meter's port (null: invalid handle)
    bool ComOpen = false;
    PortHandle ComHandle2;  // the second ("COM-Test") port
    bool ComOpen2 = false;
    int WatchTick = 0;
    int RequestCounter = 0;
    int ProgressTicks = 0;
    int ReadingsCount = 0;
    int ReadingsPerSecond = 0;
    bool AwaitStatusAfterCommand = false;
    bool StatusSeen = false;
    bool ResponseError = false;
    bool ReadRotorMode = false;
    int PollStep = 0;
    int RangeState = 0;
    std::string HardwareCode = kDefaultHardwareCode;
    double SoftwareVersion = 0.0;
    std::string HelpFile;

    // --- the parameter access routine ---
    // Sends a request and takes the reply; value and code stay as they are
    // when nothing came or no transport is active.
    void get_seriell(const std::string& request, double& value, int& code);
    int interfaceMode() const;

    // --- frame handlers ---
    void FormCreate();
    void FormShow();  // the start-up sequence
    void FormClose();
    void Quit1Click();
    void About1Click();
    void PrintSetup1Click();
    void Print1Click();
    void Help1Click();
    void WatchtimerTimer();
    // Sees keys before the window's controls.
    void FormKeyUp(int key);

    // --- port menus ---
    void Open1Click();
    void Close1Click();
    void Options1Click();
    void Open2Click();
    void Close2Click();
    void Option1Click();

    // --- controls and timers, by their names ---
    QAction* action(const std::string& objectName) const;
    QMenu* menu(const std::string& caption) const;
    std::unique_ptr<platform::Timer> Timer1;
    std::unique_ptr<platform::Timer> Watchtimer;
    std::unique_ptr<platform::Timer> TimerMessen;
    std::unique_ptr<platform::Timer> Timer_status;
    QCheckBox* Display1;
    QCheckBox* Display3;
    QCheckBox* Display4;
    QLineEdit* Art;
    QLineEdit* Edit34;
    QLabel* iIntegerOutput1;
    QPlainTextEdit* MemoRxD;

    QString statusText() const;
    void setStatusText(const QString& text);

    // Registers the handler of a menu item and enables the item.
    void setMenuHandler(const std::string& objectName, std::function<void()> handler);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildCentralArea();
    void buildTimers();
    void buildCanTable(QWidget* parent, QGridLayout* grid);
    void beepStatus(const QString& text);

    AppContext& context_;
    Windows windows_;
    QLabel* statusLabel_;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, QMenu*> menus_;
    bool closed_ = false;
};

}  // namespace torvex
