#pragma once

#include "platform/runtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace torvex {

class StatorConnection;
class TextControl;
struct RotorScreenValues;

// The service terminal without its window: hands the line over from the
// polling to the screen reader and back, forwards keys, and runs the two
// continuous service modes (search runs and rotor reads) on their own timers.
// Every byte goes out alone and only while the torque meter's port is open.
class ServiceTerminal {
public:
    // The stator's single-key commands.
    static constexpr uint8_t kMenuKey = '#';
    static constexpr uint8_t kSupplyKey = 0xDC;  // special inductive power supply settings
    static constexpr uint8_t kResetMaxMinKey = 'M';
    static constexpr uint8_t kSearchKey = 'y';
    static constexpr uint8_t kRotorKey = 'r';
    static constexpr uint8_t kDeclineKey = 'n';  // do not take the rotor data over
    static constexpr uint8_t kBackKey = 'e';     // one screen back, then out
    static constexpr uint8_t kExitKey = '*';     // out of the terminal at once

    // A search run or rotor transfer takes the stator well under this long.
    static constexpr int kSearchPeriodMs = 30000;
    static constexpr int kRotorPeriodMs = 30000;
    // The rotor transfer's screen is complete within 20 s (watch ticks);
    // shorter than the period, so rotor ticks never overlap.
    static constexpr int kRotorWaitTicks = 200;
    // The stator redraws its menu after "e" and leaves after "*".
    static constexpr int kBackWaitMs = 200;
    static constexpr int kExitWaitMs = 100;

    static constexpr const char* kSearchOn = "Dauersuchlauf ON";
    static constexpr const char* kSearchOff = "Dauersuchlauf OFF";
    static constexpr const char* kRotorOn = "Dauer ReadParameter ON";
    static constexpr const char* kRotorOff = "Dauer ReadParameter OFF";

    // status: the main window's field the counters are shown in.
    ServiceTerminal(StatorConnection& connection, RotorScreenValues& rotorScreen,
                    TextControl& status);
    ~ServiceTerminal();
    ServiceTerminal(const ServiceTerminal&) = delete;
    ServiceTerminal& operator=(const ServiceTerminal&) = delete;

    // The hourglass while the closing sequence runs.
    std::function<void(bool busy)> onBusy;
    // The menu captions changed.
    std::function<void()> onModesChanged;

    // Polling off, screen reader on, the stator's main menu asked for.
    void open();
    // A key typed in the window, unchanged.
    void key(uint8_t byte);
    void Specialinductivepowersupplysettings1Click();
    void ResetMaxMinValues1Click();
    void DauersuchlaufClick();
    void DauerReadParameterClick();
    void Timer1Timer();
    void Timer2Timer();
    // Modes off, the stator out of its terminal, polling of the display mode back.
    void FormClose();

    bool searching() const;
    bool readingRotor() const;
    bool isOpen() const { return open_; }
    // The captions say what a click does, so they follow the modes.
    const char* searchCaption() const { return searching() ? kSearchOff : kSearchOn; }
    const char* rotorCaption() const { return readingRotor() ? kRotorOff : kRotorOn; }

    int SearchRunCount = 0;
    int RotorReadCount = 0;
    std::unique_ptr<platform::Timer> Timer1;  // continuous search
    std::unique_ptr<platform::Timer> Timer2;  // continuous rotor read

private:
    void send(uint8_t byte);
    void showCount(int count);
    void modesChanged();
    void busy(bool on);

    StatorConnection& connection_;
    RotorScreenValues& rotorScreen_;
    TextControl& status_;
    bool open_ = false;
};

}  // namespace torvex
