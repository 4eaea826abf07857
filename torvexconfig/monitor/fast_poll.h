#pragma once

#include "monitor_form.h"
#include "monitor_host.h"

#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_link.h"

namespace torvex {

// The fast poll of torque and speed for the "Serial Graph" (TimerMessen),
// and the state changes of opening and closing the graph and the "Digital
// Display". Installs itself as TimerMessen's handler.
class FastPoll {
public:
    FastPoll(StatorConnection& connection, ParameterForm& parameters, MonitorForm& form);
    ~FastPoll();
    FastPoll(const FastPoll&) = delete;
    FastPoll& operator=(const FastPoll&) = delete;

    // Where points go; none: the values are read but not plotted.
    void setGraph(GraphSink* graph) { graph_ = graph; }

    // One cycle: torque 1 (and torque 2), speed; counts the reading.
    void TimerMessenTimer();

    // "Measure" -> "Serial": the window then shows the "Serial Graph".
    void Serial1Click();
    // The "Serial Graph" closed.
    void graphClosed();
    // "Show Frequency": the window then shows the "Digital Display".
    void ShowFrequency1Click();
    // The "Digital Display" closed.
    void digitalDisplayClosed();

private:
    void plot(int channel, double value);

    StatorConnection& connection_;
    ParameterForm& parameters_;
    MonitorForm& form_;
    ParameterLink link_;
    GraphSink* graph_ = nullptr;
    // The last values read: a missing answer plots them again.
    double torque1_ = 0, torque2_ = 0, speed_ = 0;
};

}  // namespace torvex
