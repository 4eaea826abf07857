#include "sim/stator/cli.h"

#include <gtest/gtest.h>

using namespace sim::stator;

TEST(StatorCommandLine, OptionsReachTheirFields) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--port", "/tmp/t", "--serial", "4711", "--hardware", "2110121",
                                  "--firmware", "134", "--log", "/tmp/t.log", "--slow", "500",
                                  "--noisy", "--short", "--truncate", "6", "--no-rotor"},
                                 cl, &error))
        << error;
    EXPECT_EQ(cl.port, "/tmp/t");
    EXPECT_EQ(cl.logFile, "/tmp/t.log");
    EXPECT_EQ(cl.options.serialNo, 4711);
    EXPECT_EQ(cl.options.hardware, "2110121");
    EXPECT_EQ(cl.options.firmware, 134);
    EXPECT_FALSE(cl.options.rotorPresent);
    EXPECT_FALSE(cl.options.faults.silent);
    EXPECT_EQ(cl.options.faults.slowMs, 500);
    EXPECT_FALSE(cl.options.faults.noise.empty());
    EXPECT_TRUE(cl.options.faults.shortReplies);
    EXPECT_EQ(cl.options.faults.truncateAfter, 6);

    CommandLine silent;
    ASSERT_TRUE(parseCommandLine({"--silent", "--port", "p"}, silent, &error));
    EXPECT_TRUE(silent.options.faults.silent);
    EXPECT_EQ(silent.options.hardware, "1000001");
}

TEST(StatorCommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--serial", "4711"}, "--port"},
        {{"--port"}, "--port"},
        {{"--port", "p", "--serial", "47a"}, "47a"},
        {{"--port", "p", "--serial", "-1"}, "-1"},
        {{"--port", "p", "--hardware", "100001"}, "100001"},
        {{"--port", "p", "--hardware", "10000a1"}, "10000a1"},
        {{"--port", "p", "--slow", "0"}, "--slow"},
        {{"--port", "p", "--truncate", "x"}, "--truncate"},
        {{"--port", "p", "--firmware", "2,5"}, "2,5"},
        {{"--port", "p", "--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, cl, &error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}
