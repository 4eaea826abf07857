#pragma once

#include <functional>
#include <map>

namespace sim::stator {

class StatorSim;

// A code the stator answers that is not a stored parameter: live values,
// status, commands, rotor data, diagnosis and simulation.
struct Command {
    int decimals = 0;
    // Reading it acts (zero, test signal, ...): such a code in write form is
    // not a request the firmware knows and gets no answer.
    bool action = false;
    std::function<double(StatorSim&)> read;
    // Empty when the code cannot be written; a write then answers the
    // unchanged value.
    std::function<double(StatorSim&, double)> write;
};

const std::map<int, Command>& commandTable();

}  // namespace sim::stator
