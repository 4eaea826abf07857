/*
 * Checks parseCommandLine and usageText for the stator simulator's command line. Each option must
 * land in its field of the result, or in its options and faults, and defaults must hold when an
 * option is absent. A refused argument yields a reason that names the option or quotes the bad
 * value. The result converts to false on refusal, gives access to the parsed fields through ->,
 * and explains a failure through reason(). The help text is checked for every option and for its
 * listed hardware codes, each of which the parser must accept.
 */
#include "sim/stator/cli.h"

#include <gtest/gtest.h>

using namespace sim::stator;

TEST(StatorCommandLine, OptionsReachTheirFields) {
    const auto cl = parseCommandLine(
        {"--port",     "/tmp/t",     "--serial", "4711",       "--hardware", "2110121",
         "--firmware", "134",        "--log",    "/tmp/t.log", "--trace",    "/tmp/t.trace",
         "--slow",     "500",        "--noise",  "7",          "--seed",     "42",
         "--short",    "--truncate", "6",        "--no-rotor"});
    ASSERT_TRUE(cl) << cl.reason();
    EXPECT_EQ(cl->port, "/tmp/t");
    EXPECT_EQ(cl->logFile, "/tmp/t.log");
    EXPECT_EQ(cl->traceFile, "/tmp/t.trace");
    EXPECT_FALSE(cl->help);
    EXPECT_EQ(cl->options.serialNo, 4711);
    EXPECT_EQ(cl->options.hardware, "2110121");
    EXPECT_EQ(cl->options.firmware, 134);
    EXPECT_EQ(cl->options.noiseSeed, 42u);
    EXPECT_FALSE(cl->options.rotorPresent);
    // --slow, --noise, --short and --truncate set their faults without implying --silent.
    EXPECT_FALSE(cl->options.faults.silent);
    EXPECT_EQ(cl->options.faults.slowMs, 500);
    EXPECT_EQ(cl->options.faults.noiseOneIn, 7);
    EXPECT_TRUE(cl->options.faults.leadingGarbage.empty());
    EXPECT_TRUE(cl->options.faults.shortReplies);
    EXPECT_EQ(cl->options.faults.truncateAfter, 6);

    // Options may come in any order, and absent ones keep their defaults: hardware 1000001 and no
    // corrupted bytes.
    const auto silent = parseCommandLine({"--silent", "--port", "p"});
    ASSERT_TRUE(silent) << silent.reason();
    EXPECT_TRUE(silent->options.faults.silent);
    EXPECT_EQ(silent->options.hardware, "1000001");
    EXPECT_EQ(silent->options.faults.noiseOneIn, 0);
}

// Scripts written for the old switch keep working: garbage before each
// reply, no corrupted bytes.
TEST(StatorCommandLine, NoisyKeepsItsOldMeaning) {
    const auto cl = parseCommandLine({"--port", "p", "--noisy"});
    ASSERT_TRUE(cl) << cl.reason();
    EXPECT_FALSE(cl->options.faults.leadingGarbage.empty());
    EXPECT_EQ(cl->options.faults.noiseOneIn, 0);
}

TEST(StatorCommandLine, HelpNeedsNoPortAndListsEveryOption) {
    // --help is accepted without --port, which every other command line here requires.
    const auto cl = parseCommandLine({"--help"});
    ASSERT_TRUE(cl) << cl.reason();
    EXPECT_TRUE(cl->help);
    const std::string help = usageText();
    for (const char* option :
         {"--port PATH", "--serial N", "--hardware CODE", "--firmware N", "--log FILE",
          "--trace FILE", "--no-rotor", "--seed N", "--silent", "--slow MS", "--noise N", "--noisy",
          "--short", "--truncate N", "--alarm KIND", "--can DEVICE", "--can-flood N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The help must mark the option that is kept for old scripts.
    EXPECT_NE(help.find("kept for scripts"), std::string::npos) << help;
}

// The help names hardware codes to try, each one the command line takes.
TEST(StatorCommandLine, HelpListsHardwareCodesWorthTrying) {
    const std::string help = usageText();
    const size_t listing = help.find("hardware codes worth trying");
    ASSERT_NE(listing, std::string::npos) << help;
    // Each code must appear after the listing heading, set off by two spaces on each side as a
    // table entry.
    for (const char* code : {"1000001", "2011112", "1000021", "1002002", "0000000"})
        EXPECT_NE(help.find(std::string("  ") + code + "  ", listing), std::string::npos) << code;
    // Every code the help lists must also pass the parser's hardware check unchanged.
    for (const std::string& code : hardwareCodesWorthTrying()) {
        const auto cl = parseCommandLine({"--port", "p", "--hardware", code});
        ASSERT_TRUE(cl) << cl.reason();
        EXPECT_EQ(cl->options.hardware, code);
    }
    EXPECT_NE(help.find("2 ranges, dual-range variant, speed A+B"), std::string::npos) << help;
}

TEST(StatorCommandLine, AlarmNamesTheValueDrivenPastItsLimit) {
    const std::pair<const char*, DrivenAlarm> kinds[] = {
        {"torque-max", DrivenAlarm::TorqueMax},
        {"torque-min", DrivenAlarm::TorqueMin},
        {"speed-max", DrivenAlarm::SpeedMax},
        {"speed-min", DrivenAlarm::SpeedMin},
    };
    for (const auto& [name, kind] : kinds) {
        const auto cl = parseCommandLine({"--port", "p", "--alarm", name});
        ASSERT_TRUE(cl) << cl.reason();
        EXPECT_EQ(cl->options.alarm, kind) << name;
    }
    const auto none = parseCommandLine({"--port", "p"});
    ASSERT_TRUE(none) << none.reason();
    EXPECT_EQ(none->options.alarm, DrivenAlarm::None);
    // A partial name is refused, and the reason both names the option and quotes the value.
    const auto bad = parseCommandLine({"--port", "p", "--alarm", "torque"});
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.reason().find("--alarm"), std::string::npos) << bad.reason();
    EXPECT_NE(bad.reason().find("\"torque\""), std::string::npos) << bad.reason();
}

TEST(StatorCommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Each case pairs arguments with text the reason must contain: the missing or incomplete
    // option, or the offending value in quotes. A six-digit hardware code or one holding a letter
    // is refused. 4294967296 is one past the 32-bit unsigned range, and --noise and --slow both
    // refuse 0.
    const Case cases[] = {
        {{"--serial", "4711"}, "--port PATH is required"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "p", "--serial", "47a"}, "\"47a\""},
        {{"--port", "p", "--serial", "-1"}, "\"-1\""},
        {{"--port", "p", "--hardware", "100001"}, "\"100001\""},
        {{"--port", "p", "--hardware", "10000a1"}, "\"10000a1\""},
        {{"--port", "p", "--slow", "0"}, "--slow"},
        {{"--port", "p", "--truncate", "x"}, "--truncate"},
        {{"--port", "p", "--firmware", "2,5"}, "\"2,5\""},
        {{"--port", "p", "--noise", "0"}, "--noise needs a whole number from 1"},
        {{"--port", "p", "--noise"}, "--noise needs a value"},
        {{"--port", "p", "--seed", "4294967296"}, "--seed"},
        {{"--port", "p", "--bogus"}, "unknown option \"--bogus\""},
    };
    for (const Case& c : cases) {
        const auto cl = parseCommandLine(c.args);
        EXPECT_FALSE(cl) << c.mentions;
        EXPECT_NE(cl.reason().find(c.mentions), std::string::npos) << cl.reason();
    }
}

TEST(StatorCommandLine, CanIsOffUnlessADeviceIsNamed) {
    const auto none = parseCommandLine({"--port", "p"});
    ASSERT_TRUE(none) << none.reason();
    // Without --can, the device name is empty and the flood rate stays 0.
    EXPECT_EQ(none->canDevice, "");
    EXPECT_EQ(none->canFloodPerSecond, 0);

    const auto can =
        parseCommandLine({"--port", "p", "--can", "virtualcan:can0", "--can-flood", "4500"});
    ASSERT_TRUE(can) << can.reason();
    EXPECT_EQ(can->canDevice, "virtualcan:can0");
    EXPECT_EQ(can->canFloodPerSecond, 4500);

    // --can-flood is refused without a device, at 0, or when it is not a number, and --can refuses
    // to stand without a value.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--port", "p", "--can-flood", "4500"}, "--can-flood needs --can DEVICE"},
        {{"--port", "p", "--can", "virtualcan:can0", "--can-flood", "0"}, "--can-flood"},
        {{"--port", "p", "--can", "virtualcan:can0", "--can-flood", "many"}, "--can-flood"},
        {{"--port", "p", "--can"}, "--can"},
    };
    for (const auto& [args, reason] : refused) {
        const auto cl = parseCommandLine(args);
        ASSERT_FALSE(cl) << args.back();
        EXPECT_NE(cl.reason().find(reason), std::string::npos) << cl.reason();
    }
}
