#pragma once

#include <string>
#include <vector>

namespace sim::dmm {

// What the multimeter measures.
enum class Function { DcVolts, AcVolts, DcAmps };

// One SCPI command line of the subset the multimeter understands. Headers
// are case-insensitive and may be short ("CONF") or long ("CONFIGURE").
struct Command {
    enum class Kind {
        Reset,         // *RST
        Identify,      // *IDN?
        Configure,     // CONF:VOLT[:DC|:AC] / CONF:CURR[:DC] range, resolution, (@list)
        SetFunction,   // FUNC "VOLT" | "VOLT:AC" | "CURR"
        Scan,          // ROUT:SCAN (@list)
        Monitor,       // ROUT:MON (@channel)
        MonitorState,  // ROUT:MON:STAT ON|OFF
        Measure,       // MEAS?
        Read,          // READ?
        NextError,     // SYST:ERR?
        Unknown,       // header not in the subset
        BadParameter,  // known header, parameters it cannot take
    };
    Kind kind = Kind::Unknown;
    Function function = Function::DcVolts;
    std::vector<int> channels;  // (@101,102) or (@101:103)
    bool on = false;            // MonitorState
};

Command parseCommand(const std::string& line);

// Scanner card channels: 101-120 for voltages, 121 and 122 for currents.
constexpr int kFirstChannel = 101;
constexpr int kLastChannel = 122;

}  // namespace sim::dmm
