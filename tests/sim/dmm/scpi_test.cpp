// The SCPI subset the multimeter simulator understands.

#include "sim/dmm/scpi.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using Kind = sim::dmm::Command::Kind;
using sim::dmm::Function;

// Expected parse results for one line. `function` is compared only for Configure and SetFunction.
struct ScpiCase {
    const char* name;
    std::string line;
    Kind kind;
    Function function;
    std::vector<int> channels;
    bool on;
};

// The failing line is printed in quotes.
void PrintTo(const ScpiCase& c, std::ostream* os) {
    *os << "\"" << c.line << "\"";
}

class ScpiParse : public ::testing::TestWithParam<ScpiCase> {};

TEST_P(ScpiParse, TakesTheLineApart) {
    const ScpiCase& c = GetParam();
    const sim::dmm::Command cmd = sim::dmm::parseCommand(c.line);
    EXPECT_EQ(cmd.kind, c.kind);
    if (cmd.kind == Kind::Configure || cmd.kind == Kind::SetFunction) {
        EXPECT_EQ(cmd.function, c.function);
    }
    // `channels` and `on` are compared for every kind, so refused lines must leave them empty and
    // false.
    EXPECT_EQ(cmd.channels, c.channels);
    EXPECT_EQ(cmd.on, c.on);
}

// Headers are matched without regard to case, in short or long form and with a leading colon. A
// range such as 101:103 expands to each channel in it, and functions may be quoted with single or
// double quotes.
const ScpiCase kLines[] = {
    // The production test's commands as it writes them.
    {"Reset", "*rst", Kind::Reset, Function::DcVolts, {}, false},
    {"ConfVolt", "conf:volt 10, 0.0001, (@101)", Kind::Configure, Function::DcVolts, {101}, false},
    {"ConfVoltAc",
     "conf:volt:AC 10, 0.0001, (@105)",
     Kind::Configure,
     Function::AcVolts,
     {105},
     false},
    {"FuncCurrQuoted", "Func \"Curr\"", Kind::SetFunction, Function::DcAmps, {}, false},
    {"ConfCurr", "conf:CURR 1, 7, (@121)", Kind::Configure, Function::DcAmps, {121}, false},
    {"ConfCurrFine", "conf:CURR 1, 0.001, (@121)", Kind::Configure, Function::DcAmps, {121}, false},
    {"RoutScan", "rout:scan (@121)", Kind::Scan, Function::DcVolts, {121}, false},
    {"RoutMon", "rout:mon (@110)", Kind::Monitor, Function::DcVolts, {110}, false},
    {"RoutMonStatOn", "rout:mon:stat on", Kind::MonitorState, Function::DcVolts, {}, true},
    {"Meas", "meas?", Kind::Measure, Function::DcVolts, {}, false},
    {"Read", "read?", Kind::Read, Function::DcVolts, {}, false},
    // Other spellings SCPI allows.
    {"LongForms", "CONFIGURE:VOLTAGE:DC (@102)", Kind::Configure, Function::DcVolts, {102}, false},
    {"RootedHeader", ":READ?", Kind::Read, Function::DcVolts, {}, false},
    {"ChannelRange",
     "ROUT:SCAN (@101:103,108)",
     Kind::Scan,
     Function::DcVolts,
     {101, 102, 103, 108},
     false},
    {"MonitorOff", "ROUTE:MONITOR:STATE OFF", Kind::MonitorState, Function::DcVolts, {}, false},
    {"SystErr", "syst:err?", Kind::NextError, Function::DcVolts, {}, false},
    {"Identify", "*IDN?", Kind::Identify, Function::DcVolts, {}, false},
    {"FuncAcVolts", "FUNC 'VOLT:AC'", Kind::SetFunction, Function::AcVolts, {}, false},
    // Refused.
    {"UnknownHeader", "trig:sour imm", Kind::Unknown, Function::DcVolts, {}, false},
    {"UnknownFunction", "conf:res 100, (@101)", Kind::Unknown, Function::DcVolts, {}, false},
    {"Empty", "", Kind::Unknown, Function::DcVolts, {}, false},
    {"ChannelOffCard", "rout:mon (@123)", Kind::BadParameter, Function::DcVolts, {}, false},
    {"TwoMonitorChannels", "rout:mon (@101,102)", Kind::BadParameter, Function::DcVolts, {}, false},
    {"NoAtSign", "rout:scan (101)", Kind::BadParameter, Function::DcVolts, {}, false},
    {"RangeNotNumber", "conf:volt ten, (@101)", Kind::BadParameter, Function::DcVolts, {}, false},
    {"MonitorStateMaybe", "rout:mon:stat maybe", Kind::BadParameter, Function::DcVolts, {}, false},
    {"QueryWithParameter", "read? 5", Kind::BadParameter, Function::DcVolts, {}, false},
    {"FuncUnknown", "func \"ohms\"", Kind::BadParameter, Function::DcVolts, {}, false},
};

// Case names become the test names.
INSTANTIATE_TEST_SUITE_P(Lines, ScpiParse, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
