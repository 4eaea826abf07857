#pragma once

#include "app_context.h"
#include "com_ports.h"

#include <QDialog>

#include <array>
#include <memory>

class QPushButton;

namespace platform {
class RadioGroup;
class Timer;
}  // namespace platform

namespace torvex {

class TFormCOMSetup;

// Interface modes chosen at start.
constexpr int kInterfaceSerial = 1;
constexpr int kInterfaceOffline = 3;

// "TorvexConfig I/O": chooses the serial port of the torque meter, or offline.
class TForm_Start : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCanEntry = "CAN Peak Modul1";
    static constexpr const char* kHelpTopic = "Overview";
    static constexpr int kTableSize = 11;

    TForm_Start(AppContext& context, TFormCOMSetup& comSetup, QWidget* parent = nullptr);
    ~TForm_Start() override;

    int InterfaceMode = 0;
    int StartTick = 0;

    void FormShow();
    void BitBtn1Click();  // "OK"
    void Button1Click();  // "Offline"
    void Button2Click();  // "Search"
    void Button3Click();  // "Help"
    void FormClose();
    void Timer1Timer();

    platform::RadioGroup* RadioGroup1;  // "Serial Ports"
    platform::RadioGroup* RadioGroup2;  // "CAN"
    QPushButton* BitBtn1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void listSerialPorts();
    void probeCanAdapter();
    std::string probeTorqueMeter(int n);

    AppContext& context_;
    TFormCOMSetup& comSetup_;
    ComPorts ports_;
    std::unique_ptr<platform::Timer> timer1_;
    std::array<bool, kTableSize> portExists_{};
    std::array<int, kTableSize> listPositionOfPort_{};
    std::array<int, kTableSize> portOfListPosition_{};
};

}  // namespace torvex
