// What stator-sim, chip-sim and dmm-sim do alike, run as processes on real
// pseudo-terminals: signals end them cleanly, errors name the path asked,
// --help shows the shared options, --trace logs every byte.

#include "tests/support/raw_pty.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>
#include <csignal>
#include <ostream>

namespace {

// One row per simulator: how to start it, one request/reply exchange, and how the trace file
// writes each direction.
struct Program {
    const char* name;
    const char* path;
    QStringList args;  // what it needs besides --port
    int baud;          // the rate it listens at with those
    const char* request;
    const char* reply;
    // The trace shows a direction tag, then each byte as two uppercase hex digits after a space;
    // "V" is 0x56, so it appears as " in  56".
    const char* tracedIn;   // the request as the trace shows it
    const char* tracedOut;  // the reply as the trace shows it
};

const Program kPrograms[] = {
    {"stator_sim",
     STATOR_SIM_PROGRAM,
     {"--serial", "4711"},
     19200,
     "$110\x1b",
     "&110     4711\r",
     " in  24 31 31 30 1B",
     " out 26 31 31 30 20 20 20 20 20 34 37 31 31 0D"},
    {"chip_sim", CHIP_SIM, {"--device", "8"}, 9600, "V", "FFF", " in  56", " out 46 46 46"},
    {"dmm_sim",
     DMM_SIM,
     {},
     19200,
     "syst:err?\r",
     "+0,\"No error\"#",
     " in  73 79 73 74 3A 65 72 72 3F 0D",
     " out 2B 30 2C 22 4E 6F 20 65 72 72 6F 72 22 23"},
};

// gtest prints only the program name in failure messages, instead of the struct's raw bytes.
void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

// Test names come from `name`, which uses underscores because gtest accepts only letters, digits
// and underscores there.
std::string programName(const ::testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

class SimProgram : public ::testing::TestWithParam<Program> {
protected:
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }
    QString qpath(const char* name) { return dir.filePath(name); }

    QTemporaryDir dir;
};

}  // namespace

TEST_P(SimProgram, EndsCleanlyOnEachQuitSignalAndRemovesItsLink) {
    // A fresh process for each signal. Each must end normally with code 0 and leave no link
    // behind.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        testsupport::SimProcess sim;
        ASSERT_EQ(sim.start(GetParam().path, qpath("tty"), GetParam().args), "");
        ASSERT_EQ(::kill(static_cast<pid_t>(sim.process().processId()), sig), 0);
        ASSERT_TRUE(sim.process().waitForFinished(testsupport::kProgramStopMs)) << sig;
        EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(sim.process().exitCode(), 0) << sig;
        EXPECT_FALSE(sim.linkExists()) << sig;
    }
}

TEST_P(SimProgram, ALinkInAMissingDirectoryIsNamedAsAsked) {
    // Two directory levels are missing below the temporary directory.
    const std::string link = path("missing") + "/dir/x";
    QProcess sim;
    sim.start(GetParam().path,
              QStringList{"--port", QString::fromStdString(link)} + GetParam().args);
    ASSERT_TRUE(sim.waitForFinished(testsupport::kProgramStopMs));
    EXPECT_EQ(sim.exitCode(), 1);
    const std::string error = sim.readAllStandardError().toStdString();
    // The message names the path as given, followed by the system text for ENOENT.
    EXPECT_NE(error.find("cannot create " + link + ": No such file or directory"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find(".new-"), std::string::npos) << error;
}

TEST_P(SimProgram, HelpShowsTheSharedOptions) {
    QProcess sim;
    sim.start(GetParam().path, {"--help"});
    ASSERT_TRUE(sim.waitForFinished(testsupport::kProgramStopMs));
    EXPECT_EQ(sim.exitCode(), 0);
    const QString help = QString::fromUtf8(sim.readAllStandardOutput());
    // The usage line spells the program with hyphens: "chip_sim" is checked as "usage: chip-sim".
    EXPECT_TRUE(help.startsWith("usage: " + QString(GetParam().name).replace('_', '-')))
        << help.toStdString();
    for (const char* option : {"--port PATH", "--noise N", "--seed N", "--log FILE", "--trace FILE",
                               "--silent", "--help"})
        EXPECT_TRUE(help.contains(option)) << option;
}

TEST_P(SimProgram, TraceHoldsEveryByteBothWays) {
    const Program& p = GetParam();
    testsupport::SimProcess sim;
    ASSERT_EQ(sim.start(p.path, qpath("tty"), p.args + QStringList{"--trace", qpath("trace")}), "");
    // Every listed program runs at 9600 or 19200, and these map to the matching termios constants.
    const int fd = testsupport::openRawPty(path("tty"), p.baud == 9600 ? B9600 : B19200);
    ASSERT_GE(fd, 0);
    const std::string request = p.request;
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(testsupport::readRawReply(fd, std::string(p.reply).size()), p.reply);
    ::close(fd);
    // The program is ended before its trace is read.
    ASSERT_TRUE(sim.terminate());

    QFile trace(qpath("trace"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const std::string text = trace.readAll().toStdString();
    EXPECT_NE(text.find(" opened\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(p.tracedIn) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(p.tracedOut) + "\n"), std::string::npos) << text;
    // The request must appear in the trace before the reply.
    EXPECT_LT(text.find(p.tracedIn), text.find(p.tracedOut)) << text;
}

INSTANTIATE_TEST_SUITE_P(BothSimulators, SimProgram, ::testing::ValuesIn(kPrograms), programName);
