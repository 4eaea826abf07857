// The dmm-sim command line.

#include "sim/dmm/cli.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using sim::dmm::Function;

// The flags --silent and --garbage take no value, so the token after each of them is read as the
// next option.
TEST(DmmCommandLine, TakesEveryOption) {
    const auto cl =
        sim::dmm::parseCommandLine({"--port", "/tmp/dmm", "--channel", "101=4.5", "--channel",
                                    "121=0.012", "--log", "l.txt", "--trace", "t.txt", "--seed",
                                    "7", "--silent", "--garbage", "--slow", "250", "--noise", "9"});
    ASSERT_TRUE(cl) << cl.reason();
    EXPECT_EQ(cl->port, "/tmp/dmm");
    EXPECT_EQ(cl->logFile, "l.txt");
    EXPECT_EQ(cl->traceFile, "t.txt");
    EXPECT_EQ(cl->seed, 7u);
    EXPECT_TRUE(cl->faults.silent);
    EXPECT_TRUE(cl->faults.garbage);
    EXPECT_EQ(cl->faults.slowMs, 250);
    EXPECT_EQ(cl->faults.noiseOneIn, 9);
    // Each --channel N=V sets channel N; here 101 is read back as DC volts and 121 as DC amps.
    EXPECT_DOUBLE_EQ(cl->channels.read(101, Function::DcVolts), 4.5);
    EXPECT_DOUBLE_EQ(cl->channels.read(121, Function::DcAmps), 0.012);
}

// Without --channel, channel 105 reads 0.002 V AC and the others shown read 0.
TEST(DmmCommandLine, ChannelsWithoutValueReadAStatorAtRest) {
    const auto cl = sim::dmm::parseCommandLine({"--port", "/tmp/dmm"});
    ASSERT_TRUE(cl) << cl.reason();
    EXPECT_EQ(cl->channels.read(101, Function::DcVolts), 0.0);
    EXPECT_EQ(cl->channels.read(105, Function::AcVolts), 0.002);
    EXPECT_EQ(cl->channels.read(121, Function::DcAmps), 0.0);
    EXPECT_FALSE(cl->faults.silent);
    EXPECT_EQ(cl->faults.slowMs, 0);
}

// `reasonPart` is a substring the refusal must contain, often the offending argument in quotes.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    std::string reasonPart;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class DmmCommandLineRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DmmCommandLineRefused, SaysWhy) {
    const auto cl = sim::dmm::parseCommandLine(GetParam().args);
    ASSERT_FALSE(cl);
    EXPECT_NE(cl.reason().find(GetParam().reasonPart), std::string::npos) << cl.reason();
}

// Each row breaks one rule: --port is missing, the channel is off the card, the value is missing
// or not a number, the slow delay is zero, or the option is unknown.
const RefusedCase kRefused[] = {
    {"NoPort", {"--silent"}, "--port"},
    {"ChannelOffCard", {"--port", "p", "--channel", "99=1"}, "\"99=1\""},
    {"ChannelNoValue", {"--port", "p", "--channel", "101"}, "\"101\""},
    {"ChannelValueNotNumber", {"--port", "p", "--channel", "101=x"}, "\"101=x\""},
    {"SlowZero", {"--port", "p", "--slow", "0"}, "--slow"},
    {"Unknown", {"--port", "p", "--loud"}, "--loud"},
};

// Case names become the test names.
INSTANTIATE_TEST_SUITE_P(Args, DmmCommandLineRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
