/*
 * Declares the start dialog: its captions and help topics, the tick counter its probes time out
 * against, the controls built at construction, and three tables indexed by port number or list row
 * that link the serial list to real ports.
 */
#pragma once

#include "app_context.h"
#include "com_ports.h"
#include "named_controls.h"

#include <QDialog>

#include <array>
#include <memory>

class QPushButton;

namespace platform {
class RadioGroup;
class Timer;
}  // namespace platform

namespace torvex {

class StatorConnection;
class TFormCOMSetup;

// "TorvexConfig I/O": chooses the serial port of the torque meter, or offline;
// the choice goes into the connection's InterfaceMode.
class TForm_Start : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "TorvexConfig I/O";
    static constexpr const char* kCanEntry = "CAN Peak Modul1";
    static constexpr const char* kHelpTopic = "Overview";  // the "Help" button
    static constexpr const char* kContextHelpTopic = "2";  // F1
    // Size of the three port tables, which are indexed both by port number and by list row.
    static constexpr int kTableSize = 11;

    TForm_Start(AppContext& context, TFormCOMSetup& comSetup, StatorConnection& connection,
                QWidget* parent = nullptr);
    ~TForm_Start() override;

    // Advanced once per timer tick by Timer1Timer and read by the serial-number probe as its
    // clock.
    int StartTick = 0;

    void FormShow();
    void BitBtn1Click();  // "OK"
    void Button1Click();  // "Offline"
    void Button2Click();  // "Search"
    void Button3Click();  // "Help"
    void FormClose();
    void Timer1Timer();

    platform::RadioGroup* RadioGroup1 = nullptr;  // "Serial Ports"
    platform::RadioGroup* RadioGroup2 = nullptr;  // "CAN"
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    std::vector<NamedControl> namedControls() const;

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
    StatorConnection& connection_;
    ComPorts ports_;
    std::unique_ptr<platform::Timer> timer1_;
    // True for each port number that ProbeComPort accepted at the last show.
    std::array<bool, kTableSize> portExists_{};
    // Maps a port number to its list row; -1 where the port is not listed.
    std::array<int, kTableSize> listPositionOfPort_{};
    // Maps a list row to its port number; -1 for rows past the listed ports.
    std::array<int, kTableSize> portOfListPosition_{};
};

}  // namespace torvex
