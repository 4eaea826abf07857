// The multimeter simulator on a simulated line, virtual time: readings and
// their format, channel routing, the command log and the faults.

#include "dmm_fixture.h"

#include "torvexconfig/service/multimeter_reply.h"

#include <cmath>
#include <map>
#include <ostream>

namespace {

// XOFF and XON frame each reading on the line.
constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;
// A command and a reading on the line at 19200 baud, with room to spare.
constexpr int kLineMs = 40;

using sim::dmm::Function;

// A channel table: each channel its own value, per function.
double tableValue(int channel, Function function) {
    // Each channel and function pair has its own value, and any pair not in the table reads -1.0;
    // for example (102, AcVolts) gives -1.0.
    static const std::map<std::pair<int, Function>, double> values = {
        {{101, Function::DcVolts}, 4.98765432}, {{102, Function::DcVolts}, -9.9962},
        {{103, Function::DcVolts}, 0.0},        {{105, Function::AcVolts}, 0.0123},
        {{110, Function::DcVolts}, 5.0},        {{121, Function::DcAmps}, 0.012},
        {{101, Function::AcVolts}, 0.5},
    };
    const auto it = values.find({channel, function});
    return it == values.end() ? -1.0 : it->second;
}

struct ReadingCase {
    const char* name;
    std::vector<std::string> setup;
    std::string reading;  // between XOFF and "#"
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class DmmReadings : public DmmOnLine, public ::testing::WithParamInterface<ReadingCase> {};

// No setup command gets an answer; read? returns XOFF, the reading, "#" and XON.
TEST_P(DmmReadings, AnswerReadWithReadingUnitAndEnd) {
    start(tableValue);
    for (const std::string& c : GetParam().setup) EXPECT_EQ(send(c), "") << c;
    EXPECT_EQ(send("read?"), std::string(1, kXoff) + GetParam().reading + "#" + kXon);
}

// "Zero" reads channel 103 without routing the monitor, so conf:volt on its own closes the
// channel. -9.9962 is written with eight decimals as -9.99620000E+00.
const ReadingCase kReadings[] = {
    {"AnalogA",
     {"*rst", "conf:volt 10, 0.0001, (@101)", "rout:mon (@101)", "rout:mon:stat on"},
     "+4.98765432E+00VDC"},
    {"AnalogBNegative",
     {"*rst", "conf:volt 10, 0.0001, (@102)", "rout:mon (@102)", "rout:mon:stat on"},
     "-9.99620000E+00VDC"},
    {"Zero", {"*rst", "conf:volt 10, 0.0001, (@103)"}, "+0.00000000E+00VDC"},
    {"NoiseAc",
     {"*rst", "conf:volt:AC 10, 0.0001, (@105)", "rout:mon (@105)", "rout:mon:stat on"},
     "+1.23000000E-02VAC"},
    {"Current",
     {"*rst", "Func \"Curr\"", "conf:CURR 1, 7, (@121)", "rout:scan (@121)", "rout:mon (@121)",
      "rout:mon:stat on"},
     "+1.20000000E-02ADC"},
    // The monitor channel, once switched on, is the one measured.
    {"MonitorWins",
     {"*rst", "conf:volt 10, 0.0001, (@101)", "rout:mon (@110)", "rout:mon:stat on"},
     "+5.00000000E+00VDC"},
    // A function change keeps the closed channel.
    {"FunctionOnSameChannel",
     {"*rst", "conf:volt 10, 0.0001, (@101)", "func \"volt:ac\""},
     "+5.00000000E-01VAC"},
    // After *rst every channel is open: the front input reads nothing.
    {"ResetOpensChannels", {"conf:volt 10, 0.0001, (@101)", "*rst"}, "+0.00000000E+00VDC"},
};

INSTANTIATE_TEST_SUITE_P(Setups, DmmReadings, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DmmOnLine, MeasAnswersLikeRead) {
    start(tableValue);
    setUpChannel(101);
    EXPECT_EQ(send("meas?"), std::string(1, kXoff) + "+4.98765432E+00VDC#" + kXon);
}

TEST_F(DmmOnLine, ReadingParsesBackThroughTheProductionTestsCollector) {
    start([](int, Function) { return -10.004; });
    setUpChannel(101);
    torvex::MultimeterReplyCollector collector;
    collector.addRead(send("read?"));
    ASSERT_TRUE(collector.ended());
    const auto r = torvex::parseMultimeterReply(collector.reply());
    EXPECT_TRUE(r.status.ok()) << r.status.reason();
    EXPECT_DOUBLE_EQ(r.value, -10.004);
}

// The value source is called when read? arrives, so a change made after setup still shows up in
// the reading.
TEST_F(DmmOnLine, ReadingIsTakenWhenAskedNotWhenConfigured) {
    double volts = 1.0;
    start([&volts](int, Function) { return volts; });
    setUpChannel(101);
    volts = 2.5;
    EXPECT_EQ(send("read?"), std::string(1, kXoff) + "+2.50000000E+00VDC#" + kXon);
}

// After kMeasureMs - 10 only XOFF has come. The rest arrives once kLineMs more have passed, which
// is kMeasureMs + 30 in all.
TEST_F(DmmOnLine, XoffAtOnceReadingAfterTheMeasuringTime) {
    start(tableValue);
    setUpChannel(101);
    EXPECT_EQ(send("read?", sim::dmm::kMeasureMs - 10), std::string(1, kXoff));
    rt.advance(kLineMs);
    EXPECT_EQ(received(), "+4.98765432E+00VDC#" + std::string(1, kXon));
}

// A control byte is logged as two hex digits in angle brackets, so "x\x13y" is stored as "x<13>y".
TEST_F(DmmOnLine, LogsEveryCommandLineAsReceived) {
    start(tableValue);
    setUpChannel(101);
    port->write("read?\r\n");  // an LF after the CR is no command
    port->write(std::string("x\x13y\r"));
    rt.advance(kReadWaitMs);
    const std::deque<std::string> expected = {
        "*rst",  "conf:volt 10, 0.0001, (@101)", "rout:mon (@101)", "rout:mon:stat on", "read?",
        "x<13>y"};
    EXPECT_EQ(dmm->log().lines(), expected);
}

// 300 bytes with no CR give a single log entry marked "<dropped>", and the following commands
// still work.
TEST_F(DmmOnLine, OverlongLineIsDroppedAndTheNextOneWorks) {
    start(tableValue);
    port->write(std::string(300, 'x'));
    rt.advance(kReadWaitMs);
    ASSERT_EQ(dmm->log().lines().size(), 1u);
    EXPECT_NE(dmm->log().lines().front().find("<dropped>"), std::string::npos);
    setUpChannel(101);
    EXPECT_EQ(send("read?"), std::string(1, kXoff) + "+4.98765432E+00VDC#" + kXon);
}

// Errors are queued in the order they occurred: the unknown header gives -113 and channel 199
// gives -224. An empty queue gives +0. These replies have no XOFF/XON framing.
TEST_F(DmmOnLine, RefusedCommandsAreQueuedForSystErr) {
    start(tableValue);
    EXPECT_EQ(send("trig:sour imm"), "");
    EXPECT_EQ(send("rout:mon (@199)"), "");
    EXPECT_EQ(send("syst:err?"), "-113,\"Undefined header\"#");
    EXPECT_EQ(send("syst:err?"), "-224,\"Illegal parameter value\"#");
    EXPECT_EQ(send("syst:err?"), "+0,\"No error\"#");
}

// Channel 150 is refused, so channel 101 stays closed and is the one still read.
TEST_F(DmmOnLine, BadChannelLeavesTheClosedChannel) {
    start(tableValue);
    setUpChannel(101);
    send("rout:mon (@150)");
    EXPECT_EQ(dmm->channel(), 101);
    EXPECT_EQ(send("read?"), std::string(1, kXoff) + "+4.98765432E+00VDC#" + kXon);
}

// formatReading is static and needs no line. 1e40 and NaN both give +9.9E+37, while a small
// negative value keeps its eight-decimal mantissa.
TEST_F(DmmOnLine, OverflowAndNonFiniteReportTheOverflowValue) {
    EXPECT_EQ(sim::dmm::DmmSim::formatReading(1e40, Function::DcVolts), "+9.90000000E+37VDC");
    EXPECT_EQ(sim::dmm::DmmSim::formatReading(std::nan(""), Function::DcAmps),
              "+9.90000000E+37ADC");
    EXPECT_EQ(sim::dmm::DmmSim::formatReading(-0.00012345678, Function::AcVolts),
              "-1.23456780E-04VAC");
}

// Faults.

TEST_F(DmmOnLine, SilentLogsButAnswersNothing) {
    // Even a 10000 ms wait brings no reply, yet the log still records each command.
    start(tableValue);
    dmm->faults().silent = true;
    setUpChannel(101);
    EXPECT_EQ(send("read?", 10000), "");
    EXPECT_EQ(send("syst:err?"), "");
    EXPECT_EQ(dmm->log().lines().back(), "syst:err?");
}

// The collector still sees the reply end, but the parser fails and leaves the value at 0.
TEST_F(DmmOnLine, GarbageReadingStillEndsButIsNoNumber) {
    start(tableValue);
    dmm->faults().garbage = true;
    setUpChannel(101);
    torvex::MultimeterReplyCollector collector;
    collector.addRead(send("read?"));
    ASSERT_TRUE(collector.ended()) << collector.reply();
    const auto r = torvex::parseMultimeterReply(collector.reply());
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.value, 0.0);
}

// With 6000 ms extra delay only XOFF has come after 5000 ms. The reading completes after 1000 +
// kMeasureMs + kLineMs more.
TEST_F(DmmOnLine, SlowReadingArrivesLate) {
    start(tableValue);
    dmm->faults().slowMs = 6000;  // past the production test's 5 s
    setUpChannel(101);
    EXPECT_EQ(send("read?", 5000), std::string(1, kXoff));
    rt.advance(1000 + sim::dmm::kMeasureMs + kLineMs);
    EXPECT_EQ(received(), "+4.98765432E+00VDC#" + std::string(1, kXon));
}

// Twenty reads with no noise and then with noise set to one in 5. The bytes change but their count
// does not.
TEST_F(DmmOnLine, NoiseCorruptsRepliesRepeatably) {
    auto run = [this] {
        std::string all;
        for (int i = 0; i < 20; ++i) all += send("read?");
        return all;
    };
    start(tableValue);
    setUpChannel(101);
    const std::string clean = run();
    dmm->faults().noiseOneIn = 5;
    const std::string noisy = run();
    EXPECT_EQ(noisy.size(), clean.size());
    EXPECT_NE(noisy, clean);
}

}  // namespace
