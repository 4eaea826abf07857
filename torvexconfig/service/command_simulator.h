#pragma once

#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_link.h"
#include "torvexconfig/parameters/parameter_writer.h"

#include <string>
#include <vector>

namespace torvex {

// One button of the simulator: its group, caption and the request it sends.
// A button without request is shown but does nothing.
struct SimulatorButton {
    const char* name;
    const char* group;
    const char* caption;
    std::string request;  // empty: no action
};

// The stator's test functions, one fixed request per button: test voltages on
// the three analog outputs, test frequencies on the torque paths, and both
// simulations off again. The stator keeps a simulation running on its own,
// so closing the window switches both off and clears the latched status.
class CommandSimulator {
public:
    static constexpr const char* kAnalogueA = "Analogue A";
    static constexpr const char* kAnalogueB = "Analogue B";
    static constexpr const char* kAnalogueC = "Analogue C";
    static constexpr const char* kSignalPath = "Signal Path Test";
    static constexpr int kAnalogueOff = 330;
    static constexpr int kOutputA = 333;
    static constexpr int kOutputB = 334;
    static constexpr int kOutputC = 335;
    static constexpr int kTorqueOff = 340;
    static constexpr int kTorque1 = 341;
    static constexpr int kTorque2 = 342;

    CommandSimulator(StatorConnection& connection, ParameterWriter& writer);

    // Every button in the window's order, group by group.
    static const std::vector<SimulatorButton>& buttons();
    // The button of that name; null when there is none.
    static const SimulatorButton* button(const std::string& name);

    // Sends the button's request with the polling paused; nothing for a
    // button without one.
    void click(const SimulatorButton& button);
    // Both simulations off, then " Reset Status".
    void FormClose();

private:
    StatorConnection& connection_;
    ParameterWriter& writer_;
    ParameterLink link_;
};

}  // namespace torvex
