#pragma once

#include "com_ports.h"

#include "platform/runtime.h"
#include "platform/serial_port.h"

#include <memory>
#include <string>
#include <vector>

namespace torvex {

// Interface modes chosen at start.
constexpr int kInterfaceSerial = 1;
constexpr int kInterfaceOffline = 3;

// The program's link to the stator, shared by every window: the two ports,
// the polling timers and the watch tick, the request counter, the flags, the
// stator's hardware code and version, and the parameter access routine
// get_seriell. Owned by the application; windows show it and call it.
class StatorConnection {
public:
    // What windows see of the link without being asked: the debug mirrors of
    // the main window, the status bar cleared every tick.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void requestSent(const std::string& text, int counter) {}
        // Only when something came; raw stops at the first zero byte.
        virtual void replyReceived(const std::string& raw) {}
        virtual void watchTicked() {}
    };

    static constexpr const char* kDefaultHardwareCode = "1000001";
    // Timer periods.
    static constexpr int kTimer1Ms = 50;        // screen reader
    static constexpr int kWatchtimerMs = 100;   // the tick every time-out counts in
    static constexpr int kTimerMessenMs = 50;   // fast live values for the graph
    static constexpr int kTimerStatusMs = 200;  // status word rotation
    // The readings rate is taken once a second.
    static constexpr int kTicksPerSecond = 1000 / kWatchtimerMs;

    StatorConnection(platform::Runtime& runtime, platform::SerialSystem& serial);
    ~StatorConnection();
    StatorConnection(const StatorConnection&) = delete;
    StatorConnection& operator=(const StatorConnection&) = delete;

    void addObserver(Observer& observer);
    void removeObserver(Observer& observer);

    platform::Runtime& runtime() { return runtime_; }
    platform::SerialSystem& serial() { return serial_; }

    int InterfaceMode = 0;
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
    bool ReReadOutputAssignment = false;  // with the above: re-read codes 196, 197
    bool StatusSeen = false;
    bool ResponseError = false;
    bool ReadRotorMode = false;
    bool Display1 = false;  // Serial Graph open
    bool Display3 = false;  // Digital Display open
    bool Display4 = false;  // Diagnosis open
    int PollStep = 0;
    int RangeState = 0;
    std::string HardwareCode = kDefaultHardwareCode;
    double SoftwareVersion = 0.0;

    // Handlers are set by the windows that own the work; Watchtimer's is ours.
    std::unique_ptr<platform::Timer> Timer1;
    std::unique_ptr<platform::Timer> Watchtimer;
    std::unique_ptr<platform::Timer> TimerMessen;
    std::unique_ptr<platform::Timer> Timer_status;

    // Sends a request and takes the reply; value and code stay as they are
    // when nothing came or no transport is active.
    void get_seriell(const std::string& request, double& value, int& code);
    bool serialActive() const { return InterfaceMode == kInterfaceSerial && ComOpen && ComHandle; }

    // The state a fresh main window starts from.
    void reset();
    void WatchtimerTimer();

    // The torque meter's port; opening starts the screen reader, closing stops it.
    bool openPort(const PortSetup& setup);
    // False when it was not open or would not close.
    bool closePort();
    bool openTestPort(const PortSetup& setup);
    bool closeTestPort();
    // Both ports closed and the screen reader stopped: the program ends.
    void closeAll();

private:
    template <class Call>
    void notify(Call call);

    platform::Runtime& runtime_;
    platform::SerialSystem& serial_;
    ComPorts ports_;
    std::vector<Observer*> observers_;
};

}  // namespace torvex
