/*
 * Tests parsing the command line into a CommandLine record and the helpers that act on its parts:
 * signal line requests, external flash operations, the file argument, and the unattended and help
 * scans. Parsing goes left to right, matches each option by its exact length or by its position
 * within the argument, and stops at the first value that is not a valid number.
 */
#include "chipwright/core/command_line.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

CommandLine Parse(const std::vector<std::string>& args) {
    return ParseCommandLine(args);
}

// A flag matches only when the whole argument has its length, case aside, so -TBDB is its own flag
// rather than -TB with extra letters, and -DEBUG is not also read as the -D device option.
TEST(CommandLine, FlagsNeedTheirExactLength) {
    const CommandLine tbdb = Parse({"-TBDB"});
    EXPECT_TRUE(tbdb.writeBlockedFile);
    EXPECT_FALSE(tbdb.blockTransfer);
    EXPECT_TRUE(Parse({"-tb"}).blockTransfer);
    EXPECT_FALSE(Parse({"-TBX"}).blockTransfer);

    const CommandLine debug = Parse({"-DEBUG"});
    EXPECT_TRUE(debug.showTimings);
    EXPECT_FALSE(debug.deviceCode);
    EXPECT_FALSE(Parse({"-DEBUGX"}).showTimings);

    EXPECT_TRUE(Parse({"-q"}).quitAfterResult);
    EXPECT_FALSE(Parse({"-QQ"}).quitAfterResult);
    EXPECT_TRUE(Parse({"-f"}).noHandshake);
    EXPECT_TRUE(Parse({"-Trace"}).trace);
    EXPECT_TRUE(Parse({"-s5"}).s5CheckOff);
    EXPECT_FALSE(Parse({"-S55"}).s5CheckOff);
    EXPECT_TRUE(Parse({"-SPEED"}).speed);
    EXPECT_TRUE(Parse({"-psv"}).psv);
    EXPECT_TRUE(Parse({"-ICE"}).ignoreBlankResult);
    EXPECT_TRUE(Parse({"-usb"}).usbRates);
    EXPECT_TRUE(Parse({"-Verify"}).verify);
    EXPECT_FALSE(Parse({"-VERIFYX"}).verify);
    EXPECT_FALSE(Parse({"-S5"}).verify);
}

// Only a lone digit from 1 to 9 is taken as the port; two digits, zero, a letter and a leading
// minus are not.
TEST(CommandLine, PortIsOneDigit) {
    const CommandLine three = Parse({"3"});
    EXPECT_EQ(three.comPort, "3");
    EXPECT_TRUE(three.portGiven);
    for (const char* notPort : {"10", "0", "a", "-3"}) {
        EXPECT_FALSE(Parse({notPort}).portGiven) << notPort;
    }
}

// Each value is the text after its option's fixed prefix, kept as a string except -UCLK, which is
// parsed to an integer; -e also marks the result log pending and adds a log line.
TEST(CommandLine, ValuesFromTheirPositions) {
    const CommandLine cl = Parse(
        {"-ATP=40", "-c1F000", "-RT=25", "-ASE=2,5", "-OFFSET=-100", "-UCLK=8", "-e/tmp/res.txt"});
    EXPECT_FALSE(cl.fatalError);
    EXPECT_EQ(cl.attempts, "40");
    EXPECT_EQ(cl.callAddress, "1F000");
    EXPECT_EQ(cl.resetTime, "25");
    EXPECT_EQ(cl.autoSectorList, "2,5");
    EXPECT_EQ(cl.blockTransferOffset, "-100");
    EXPECT_EQ(cl.uclk, 8);
    EXPECT_EQ(cl.resultLogFile, "/tmp/res.txt");
    EXPECT_TRUE(cl.resultLogPending);
    EXPECT_EQ(cl.logLines, std::vector<std::string>{"Log file : /tmp/res.txt"});
}

// -E with no name leaves no result file pending and logs the error instead of ending start-up.
TEST(CommandLine, EmptyResultFileName) {
    const CommandLine cl = Parse({"-E"});
    EXPECT_FALSE(cl.resultLogPending);
    EXPECT_EQ(cl.logLines, std::vector<std::string>{"Illegal log file name specified!"});
}

// Unlike the flags above, -B, -ONLINE, -RESET and -D match only in upper case; the baud index
// follows the rate given, 19200 giving 1 and 500000 giving 5.
TEST(CommandLine, ExactCaseOptions) {
    const CommandLine cl = Parse({"-B19200", "-ONLINE=RTS", "-RESET=RTS", "-d8", "-D12"});
    EXPECT_EQ(cl.portRate, 19200);
    EXPECT_EQ(cl.baudrateIndex, 1);
    ASSERT_EQ(cl.signalRequests.size(), 2u);
    EXPECT_EQ(cl.deviceCode, 12);  // "-d8" is not the device option

    EXPECT_FALSE(Parse({"-b9600"}).baudrateIndex);
    EXPECT_FALSE(Parse({"-online=RTS"}).signalRequests.size());
    EXPECT_EQ(Parse({"-B500000"}).baudrateIndex, 5);
    EXPECT_EQ(Parse({"-D123"}).deviceCode, 12);  // positions 3 and 4
    EXPECT_EQ(Parse({"-D22"}).deviceCode, 22);
}

// The first invalid value sets fatalError to a message quoting it and stops the parse, so the
// trailing -Q is never applied; device codes are also checked against the table range.
TEST(CommandLine, NonNumberEndsStartUp) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-UCLK=x", "-Q"}, "'x' is not a valid integer value"},
        {{"-Bfast", "-Q"}, "'fast' is not a valid integer value"},
        {{"-CXYZ", "-Q"}, "'XYZ' is not a valid hexadecimal value"},
        {{"-C", "-Q"}, "'' is not a valid hexadecimal value"},
        {{"-D1x", "-Q"}, "'1x' is not a valid integer value"},
        {{"-ATP=many", "-Q"}, "'many' is not a valid integer value"},
        // A code without a device would leave the list empty and connect anyway.
        {{"-D99", "-Q"}, "'99' is not a device code (0 to 22, except 10)"},
        {{"-D10", "-Q"}, "'10' is not a device code (0 to 22, except 10)"},
        {{"-D23", "-Q"}, "'23' is not a device code (0 to 22, except 10)"},
    };
    for (const auto& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.fatalError, c.message) << c.args[0];
        EXPECT_FALSE(cl.quitAfterResult) << "options after the error are not processed";
    }
    // Zero is refused for -RT and -UCLK just as a non-number is.
    EXPECT_TRUE(Parse({"-RT=0"}).fatalError);
    EXPECT_TRUE(Parse({"-RT=abc"}).fatalError);
    EXPECT_TRUE(Parse({"-UCLK=0"}).fatalError);
}

// The -D2, -e and -c inside the path do not count, because options are recognised only at the
// start of an argument.
TEST(CommandLine, OptionsCountOnlyAtTheStartOfAParameter) {
    // A path holding option texts must not pick a device, a result file or a call address.
    const CommandLine cl = Parse({"3", "-D8", "/data/KT-D2/fw-e-c.mhx"});
    EXPECT_EQ(cl.deviceCode, 8);
    EXPECT_FALSE(cl.resultLogPending);
    EXPECT_FALSE(cl.callAddress);
    EXPECT_FALSE(cl.fatalError);
}

// Each line serves one role at a time: giving a line to one role takes it from the other, so the
// request given last wins; after ONLINE=DTR then RESET=DTR, online is left with none.
TEST(CommandLine, SignalLinesGivenLastWin) {
    SignalLines lines;  // ONLINE DTR, RESET RTS
    ApplySignalRequests(lines, Parse({"-ONLINE=RTS"}).signalRequests);
    EXPECT_EQ(lines.online, kLineRts);
    EXPECT_EQ(lines.reset, kLineNone);

    ApplySignalRequests(lines, Parse({"-ONLINE=DTR", "-RESET=DTR"}).signalRequests);
    EXPECT_EQ(lines.reset, kLineDtr);
    EXPECT_EQ(lines.online, kLineNone);
}

// Operations act on the chip selects chosen so far: -XCER with none chosen changes nothing, -XCER
// after -XCS1 marks only 1, -XASR after -XCS3 reaches both 1 and 3, and -XCS9 chooses nothing.
TEST(CommandLine, ExternalFlashOptionsActInOrder) {
    ExtFlashSettings before;
    ApplyExtFlashOps(before, Parse({"-XCER", "-XAWR=1234"}).extFlashOps);
    for (int n = 0; n < kChipSelectCount; ++n) {
        EXPECT_FALSE(before.chipErase[n]);
        EXPECT_EQ(before.awr[n], "");
    }

    ExtFlashSettings ext;
    ApplyExtFlashOps(ext,
                     Parse({"-XEN", "-XCS1", "-XCER", "-XCS3", "-XASR=00FF", "-XCS9"}).extFlashOps);
    EXPECT_TRUE(ext.enable);
    EXPECT_TRUE(ext.chipSelect[1]);
    EXPECT_TRUE(ext.chipSelect[3]);
    EXPECT_TRUE(ext.chipErase[1]);
    EXPECT_FALSE(ext.chipErase[3]);
    EXPECT_EQ(ext.asr[1], "00FF");
    EXPECT_EQ(ext.asr[3], "00FF");
    EXPECT_EQ(ext.asr[0], "");
    int checked = 0;
    for (bool cs : ext.chipSelect) checked += cs;
    EXPECT_EQ(checked, 2);
}

// A file argument is taken only when there is more than one parameter and it holds a path
// separator and is not an option; a lower-case .mhx name is the hex file, another extension is an
// error carrying a result code, and a path without an extension is the user path.
TEST(FileArgument, Rules) {
    using K = FileArgument::Kind;
    const struct {
        std::vector<std::string> args;
        K kind;
        const char* log;
    } cases[] = {
        {{"3", "-D8", "C:\\Flash\\fw.mhx"}, K::HexFile, "Hexfile specified : C:\\Flash\\fw.mhx"},
        {{"3", "/home/op/fw.mhx"}, K::HexFile, "Hexfile specified : /home/op/fw.mhx"},
        {{"3", "/home/op/fw.MHX"},
         K::IllegalExtension,
         "ERROR : Filename has illegal extension (must be \".mhx\"!) : /home/op/fw.MHX"},
        {{"3", "/home/op/fw.hex"},
         K::IllegalExtension,
         "ERROR : Filename has illegal extension (must be \".mhx\"!) : /home/op/fw.hex"},
        {{"3", "/home/j.doe/hexfiles"}, K::UserPath, "user path specified : /home/j.doe/hexfiles"},
        {{"3", "D:\\user"}, K::UserPath, "user path specified : D:\\user"},
        {{"/home/op/fw.mhx"}, K::None, ""},      // a single parameter is never the file
        {{"3", "fw.mhx"}, K::None, ""},          // no path separator
        {{"3", "-E/tmp/res.txt"}, K::None, ""},  // an option, not a file
    };
    for (const auto& c : cases) {
        const FileArgument arg = ClassifyFileArgument(c.args);
        EXPECT_EQ(arg.kind, c.kind) << c.args.back();
        EXPECT_EQ(arg.logLine, c.log) << c.args.back();
        EXPECT_EQ(arg.resultCode.has_value(), c.kind == K::IllegalExtension) << c.args.back();
    }
    // The illegal-extension result code is 1.
    EXPECT_EQ(ClassifyFileArgument({"3", "/x/a.txt"}).resultCode, 1);
}

// These scans look at every argument whatever parsing stopped on, but still need the exact option,
// so -Qx and a path ending in -Q do not count, nor do -help and -hh.
TEST(CommandLine, UnattendedAndHelpAreSeenAnywhere) {
    // -Q after a parameter that stops the parsing still makes the run unattended.
    EXPECT_TRUE(WantsUnattendedRun({"-UCLK=x", "3", "-q"}));
    EXPECT_FALSE(WantsUnattendedRun({"3", "-Qx", "/dir/-Q"}));
    for (const char* help : {"-h", "--help", "-H", "--HELP"}) EXPECT_TRUE(WantsHelp({"3", help}));
    EXPECT_FALSE(WantsHelp({"-help", "-hh"}));
    const std::string usage = UsageText();
    for (const char* option : {"-D<n>", "-E<file>", "-Q", "-SPEED", "COMPORTS"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace chipwright
