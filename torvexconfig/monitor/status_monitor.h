#pragma once

#include "monitor_form.h"
#include "monitor_host.h"
#include "status_word.h"

#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_link.h"
#include "torvexconfig/parameters/parameter_writer.h"
#include "torvexconfig/parameters/read_all.h"

#include <cstdint>

namespace torvex {

// The status poll (Timer_status): the normal rotation of status word and
// live values, the dual-range follow-up, the completion of long stator
// operations, and the diagnosis rotation while "Diagnosis" is open. Also
// "Show Status", " Reset Status" and the diagnosis window's handlers.
// Installs itself as Timer_status's handler.
class StatusMonitor {
public:
    static constexpr int kStatusCode = 100;
    static constexpr int kStandardSteps = 5;
    static constexpr int kTemperatureSteps = 9;
    static constexpr int kDiagnosisSteps = DiagnosisForm::kSteps;
    static constexpr const char* kAlarmChangedCaption = "Alarm output changed manual";
    static constexpr const char* kAlarmChangedQuestion = "Do you want to reset the status?";

    StatusMonitor(StatorConnection& connection, ParameterForm& parameters, MonitorForm& form,
                  MonitorHost& host, ReadAll& readAll, ParameterWriter& writer);
    ~StatusMonitor();
    StatusMonitor(const StatusMonitor&) = delete;
    StatusMonitor& operator=(const StatusMonitor&) = delete;

    // The word of the last status reply.
    uint32_t StatusWord = 0;
    // Set by a manual alarm output change in "Diagnosis".
    bool AlarmChanged = false;

    // One tick: the normal rotation, or the diagnosis rotation while
    // Display4 is set; nothing while the graph is open or the port closed.
    void Timer_statusTimer();

    // "Show Status": the status list of Status1's word.
    void Button2Click();
    // " Reset Status": the stator clears its latched status (code 53).
    void Button3Click();

    // "Diagnostics": the diagnosis rotation starts at step 1; the window
    // then shows "Diagnosis" modally.
    void Diagnostics1Click();
    // Double click on alarm LED 1, 2 or 3 ("Alarm Torque", "Speed", "IR"):
    // switches that alarm output by hand.
    void alarmLedDoubleClick(int led);
    // "Diagnosis" closed: may ask whether to reset the status.
    void diagnosisClosed();

private:
    void normalTick();
    void diagnosisTick();
    void statusStep();
    void completeCommand();
    void reReadOutputAssignment();
    void applyStatus(double value);
    void applyEffects(const StatusEffects& effects);
    void followRange(int range);
    void switchRange(int newState, int alarmPage);
    void readTorque();
    void readSpeedA();
    void readFrequencies();
    void readSpeedB();
    void readInto(int code, ValueControl& display);
    void refreshHardwareCode();
    char hardwareChar(int position) const;
    void restartPoll();

    StatorConnection& connection_;
    ParameterForm& parameters_;
    MonitorForm& form_;
    MonitorHost& host_;
    ReadAll& readAll_;
    ParameterWriter& writer_;
    ParameterLink link_;
};

}  // namespace torvex
