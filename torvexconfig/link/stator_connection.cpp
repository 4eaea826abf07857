/*
 * Keeps the link to the stator. It opens and closes the torque meter's port and a second test
 * port, and runs the watch tick that counts time and readings. get_seriell performs one
 * request-reply exchange at a time. Registered observers are told of each request, each reply that
 * carries something, and each watch tick.
 */
#include "stator_connection.h"

#include "parameter_protocol.h"

#include <algorithm>

namespace torvex {

StatorConnection::StatorConnection(platform::Runtime& runtime, platform::SerialSystem& serial)
    : runtime_(runtime), serial_(serial), ports_(serial) {
    // Timer1 and Watchtimer are created with true and the two pollers with false. Only
    // Watchtimer's handler is set here; the windows set the others.
    Timer1 = runtime_.createTimer(kTimer1Ms, true);
    Watchtimer = runtime_.createTimer(kWatchtimerMs, true);
    Watchtimer->onTimer = [this] { WatchtimerTimer(); };
    TimerMessen = runtime_.createTimer(kTimerMessenMs, false);
    Timer_status = runtime_.createTimer(kTimerStatusMs, false);
}

StatorConnection::~StatorConnection() {
    closeAll();
}

void StatorConnection::addObserver(Observer& observer) {
    observers_.push_back(&observer);
}

void StatorConnection::removeObserver(Observer& observer) {
    // Removes every entry for this observer, so one that was added twice is gone after a single
    // call.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

template <class Call>
void StatorConnection::notify(Call call) {
    // A copy: an observer may leave while it is told.
    const std::vector<Observer*> observers = observers_;
    for (Observer* o : observers) call(*o);
}

void StatorConnection::reset() {
    Timer_status->stop();
    ComHandle.reset();
    ComOpen = false;
    AwaitStatusAfterCommand = false;
    ReReadOutputAssignment = false;
    StatusSeen = false;
    ResponseError = false;
    ReadRotorMode = false;
    RangeState = 0;
    HardwareCode = kDefaultHardwareCode;
}

void StatorConnection::get_seriell(const std::string& request, double& value, int& code) {
    // Nothing is sent unless the mode is serial and the port is open with a handle; value and code
    // then keep what they held.
    if (!serialActive()) return;
    ++RequestCounter;
    notify([&](Observer& o) { o.requestSent(request, RequestCounter); });
    // The three pollers are stopped so that none of them sends while this exchange waits.
    // Watchtimer keeps running because the exchange's time-out counts WatchTick.
    Timer1->stop();
    TimerMessen->stop();
    Timer_status->stop();

    ParameterExchange exchange(runtime_, [this] { return WatchTick; });
    const auto result = exchange.run(*ComHandle, request);
    if (!result.raw.empty() || result.reply)
        notify([&](Observer& o) { o.replyReceived(result.raw); });
    if (result.reply) {
        code = result.reply->code;
        value = result.reply->value;
    }
    Timer_status->start();
}

void StatorConnection::WatchtimerTimer() {
    ++WatchTick;
    // kTicksPerSecond is 10, so every tenth tick publishes the readings counted since the last
    // one; 37 readings during ticks 1 to 10 give ReadingsPerSecond = 37 at tick 10.
    if (WatchTick % kTicksPerSecond == 0) {
        ReadingsPerSecond = ReadingsCount;
        ReadingsCount = 0;
    }
    notify([](Observer& o) { o.watchTicked(); });
}

bool StatorConnection::openPort(const PortSetup& setup) {
    ComHandle = ports_.OpenComPort(setup.PortNumber, setup.LineSettings, setup.RecvBufferSize,
                                   setup.XmitBufferSize);
    ComOpen = ComHandle != nullptr;
    if (ComOpen) Timer1->start();
    return ComOpen;
}

bool StatorConnection::closePort() {
    // A failed close leaves ComOpen set and the screen reader running.
    if (!ComOpen || !ports_.CloseComPort(ComHandle)) return false;
    Timer1->stop();
    ComOpen = false;
    return true;
}

bool StatorConnection::openTestPort(const PortSetup& setup) {
    ComHandle2 = ports_.OpenComPort(setup.PortNumber, setup.LineSettings, setup.RecvBufferSize,
                                    setup.XmitBufferSize);
    ComOpen2 = ComHandle2 != nullptr;
    return ComOpen2;
}

bool StatorConnection::closeTestPort() {
    if (!ComOpen2 || !ports_.CloseComPort(ComHandle2)) return false;
    ComOpen2 = false;
    return true;
}

void StatorConnection::closeAll() {
    // The close results are ignored here: both flags are cleared and the screen reader is stopped
    // whatever the ports answer.
    if (ComOpen) ports_.CloseComPort(ComHandle);
    if (ComOpen2) ports_.CloseComPort(ComHandle2);
    ComOpen = ComOpen2 = false;
    Timer1->stop();
}

}  // namespace torvex
