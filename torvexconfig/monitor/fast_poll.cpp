/*
 * Runs the fast torque and speed poll that TimerMessen drives. The constructor installs
 * TimerMessenTimer as the timer's handler and the destructor removes it. Each cycle reads torque 1
 * and, when the fourth character of the hardware code is '1' or '2', torque 2. It then reads speed
 * from sensor A or B, plots values only while Display1 is set, counts the reading and restarts the
 * timer. The click and close handlers set Display1 and Display3 and choose between TimerMessen and
 * Timer1.
 */
#include "fast_poll.h"

#include "platform/text_format.h"

namespace torvex {

namespace {

constexpr int kTorque1 = 1;
constexpr int kSpeedB = 2;
constexpr int kTorque2 = 3;
constexpr int kSpeedA = 4;

constexpr int kChannelTorque1 = 1;
constexpr int kChannelSpeed = 2;
constexpr int kChannelTorque2 = 3;

// Positions (1-based) of the hardware code's characters.
constexpr size_t kSecondChannel = 4;  // "1", "2": torque 2 present
constexpr size_t kSpeedSensors = 7;   // "1": sensor A

char at(const std::string& code, size_t position) {
    // The position is 1-based. A position past the end, such as 7 on a four-character code, gives
    // '\0', so that option reads as absent.
    return position <= code.size() ? code[position - 1] : '\0';
}

}  // namespace

FastPoll::FastPoll(StatorConnection& connection, ParameterForm& parameters, MonitorForm& form)
    : connection_(connection), parameters_(parameters), form_(form), link_(connection) {
    connection_.TimerMessen->onTimer = [this] { TimerMessenTimer(); };
}

FastPoll::~FastPoll() {
    connection_.TimerMessen->onTimer = nullptr;
}

void FastPoll::TimerMessenTimer() {
    // A request without an answer repeats the last value rather than leave a gap.
    if (const auto v = link_.read(kTorque1)) torque1_ = *v;
    if (connection_.Display1) {
        plot(kChannelTorque1, torque1_);
        // HardwareCode is refreshed only further down, so this check uses the code stored by the
        // previous cycle or by another part of the program.
        const char channels = at(connection_.HardwareCode, kSecondChannel);
        if (channels == '1' || channels == '2') {
            if (const auto v = link_.read(kTorque2)) torque2_ = *v;
            plot(kChannelTorque2, torque2_);
        }
    }
    connection_.HardwareCode = platform::trim(parameters_.Hardware.text());
    // Any character other than '1' at position 7, '\0' included, reads speed from sensor B.
    const bool sensorA = at(connection_.HardwareCode, kSpeedSensors) == '1';
    if (const auto v = link_.read(sensorA ? kSpeedA : kSpeedB)) speed_ = *v;
    if (connection_.Display1) plot(kChannelSpeed, speed_);
    ++connection_.ReadingsCount;
    form_.iIntegerOutput1.setValue(connection_.ReadingsPerSecond);
    // TimerMessen is started again at the end of each cycle, after all reads.
    connection_.TimerMessen->start();
}

void FastPoll::plot(int channel, double value) {
    if (graph_) graph_->addPoint(channel, connection_.runtime().wallClock(), value);
}

void FastPoll::Serial1Click() {
    connection_.Display1 = true;
    // Opening the graph swaps Timer1 for TimerMessen. graphClosed swaps them back.
    connection_.Timer1->stop();
    connection_.TimerMessen->start();
}

void FastPoll::graphClosed() {
    connection_.Display1 = false;
    connection_.TimerMessen->stop();
    connection_.Timer1->start();
}

void FastPoll::ShowFrequency1Click() {
    connection_.Display3 = true;
}

void FastPoll::digitalDisplayClosed() {
    connection_.Display3 = false;
    // The fast poll keeps running if the "Serial Graph" is still open.
    if (!connection_.Display1) connection_.TimerMessen->stop();
    connection_.Timer1->start();
}

}  // namespace torvex
