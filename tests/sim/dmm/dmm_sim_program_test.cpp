// The dmm-sim program end to end: a real process on a real pseudo-terminal,
// talked to through a raw file descriptor.

#include "tests/support/raw_pty.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// Each command is sent with its CR. A failed ASSERT here ends only this helper, not the calling
// test.
void sendLine(int fd, const std::string& line) {
    const std::string bytes = line + "\r";
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(DmmSimProgram, AnswersAFixedChannelLogsAndCleansUp) {
    QTemporaryDir dir;
    const std::string link = dir.filePath("dmm-tty").toStdString();
    const std::string log = dir.filePath("dmm.log").toStdString();
    testsupport::SimProcess program;
    // --channel fixes channel 102 at the given value, and --log names the file of received command
    // lines.
    ASSERT_EQ(program.start(DMM_SIM_PROGRAM, QString::fromStdString(link),
                            {"--channel", "102=-4.98765432", "--log", QString::fromStdString(log)}),
              "");
    const int fd = testsupport::openRawPty(link, B19200);
    ASSERT_GE(fd, 0);
    const std::vector<std::string> setup = {"*rst", "conf:volt 10, 0.0001, (@102)",
                                            "rout:mon (@102)", "rout:mon:stat on", "read?"};
    for (const std::string& line : setup) sendLine(fd, line);
    // The reading is framed by XOFF before it and "#" and XON after it; the value has eight
    // decimals in exponent form.
    const std::string reading = "\x13-4.98765432E+00VDC#\x11";
    EXPECT_EQ(testsupport::readRawReply(fd, reading.size()), reading);
    ::close(fd);

    QProcess& sim = program.process();
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    struct stat st;
    // lstat checks that the link itself is gone, not only its target.
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link removed";

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The log holds each command line without its CR, in the order sent.
    EXPECT_EQ(lines, setup);
}

TEST(DmmSimProgram, SilentAnswersNothing) {
    QTemporaryDir dir;
    const std::string link = dir.filePath("dmm-tty").toStdString();
    testsupport::SimProcess program;
    ASSERT_EQ(program.start(DMM_SIM_PROGRAM, QString::fromStdString(link), {"--silent"}), "");
    const int fd = testsupport::openRawPty(link, B19200);
    ASSERT_GE(fd, 0);
    sendLine(fd, "read?");
    // An empty reply shows that --silent sends nothing at all, not even XOFF.
    EXPECT_EQ(testsupport::readRawReply(fd, 1, 500), "");
    ::close(fd);
}

TEST(DmmSimProgram, RefusedCommandLineExitsWithUsage) {
    QProcess sim;
    // Channel 7 is off the card. A refused command line exits with 2, unlike the exit code 1 for a
    // link that cannot be created.
    sim.start(DMM_SIM_PROGRAM, {"--port", "/tmp/x", "--channel", "7=1"});
    ASSERT_TRUE(sim.waitForFinished(testsupport::kProgramStartMs));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_NE(sim.readAllStandardError().indexOf("usage: dmm-sim"), -1);
}

}  // namespace
