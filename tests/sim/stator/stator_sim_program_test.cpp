// The stator-sim program end to end: a real process on a real
// pseudo-terminal, talked to through a raw file descriptor.

#include "tests/support/raw_pty.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// Bounds for a program that starts and answers within milliseconds; only
// reached when something is broken.
constexpr int kStartMs = 10000;

}  // namespace

// Starts the program with a serial number, hardware build and log path, checks three replies over
// the pseudo-terminal, then checks that SIGTERM gives a normal exit with code 0, removes the link
// and leaves exactly those three requests in the log, in order.
TEST(StatorSimProgram, AnswersCode110WithItsSerialAndCleansUp) {
    QTemporaryDir dir;
    const std::string link = dir.filePath("stator-tty").toStdString();
    const std::string log = dir.filePath("stator.log").toStdString();
    testsupport::SimProcess program;
    ASSERT_EQ(program.start(STATOR_SIM_PROGRAM, QString::fromStdString(link),
                            {"--serial", "4711", "--hardware", "2011112", "--log",
                             QString::fromStdString(log)}),
              "");
    QProcess& sim = program.process();
    ASSERT_TRUE(sim.canReadLine() || sim.waitForReadyRead(kStartMs))
        << sim.readAllStandardError().toStdString();
    // The program's first stdout line names the pseudo-terminal it opened; rfind at position 0
    // checks that the name starts with "/dev/pts/".
    const std::string terminal = sim.readLine().trimmed().toStdString();
    EXPECT_EQ(terminal.rfind("/dev/pts/", 0), 0u) << terminal;

    const int fd = testsupport::openRawPty(link, B19200);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "$110\x1b", 5), 5);
    // Every reply is 14 bytes: '&', the three-digit code, a nine-character right-aligned value and
    // CR, so the read waits for exactly that many.
    EXPECT_EQ(testsupport::readRawReply(fd, 14), "&110     4711\r");
    // The CR form writes 60 to code 107, and the reply carries the stored value.
    ASSERT_EQ(::write(fd, "$10760\r", 7), 7);
    EXPECT_EQ(testsupport::readRawReply(fd, 14), "&107       60\r");
    ASSERT_EQ(::write(fd, "$197\x1b", 5), 5);  // output 2 of this build shows speed A
    EXPECT_EQ(testsupport::readRawReply(fd, 14), "&197       11\r");
    ::close(fd);

    ASSERT_TRUE(program.terminate());  // SIGTERM
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    struct stat st;
    // lstat looks at the link itself rather than its target, so a failing call means the link is
    // gone.
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link removed";

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"$110<ESC>", "$10760<CR>", "$197<ESC>"}));
}

TEST(StatorSimProgram, RefusesToReplaceARegularFile) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("not-a-link").toStdString();
    { std::ofstream(file) << "data"; }
    QProcess sim;
    // The --port path already exists as a regular file, so the program exits with code 1 and says
    // it is not a symbolic link.
    sim.start(STATOR_SIM_PROGRAM, {"--port", QString::fromStdString(file)});
    ASSERT_TRUE(sim.waitForFinished(kStartMs));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardError().contains("not a symbolic link"));
}

TEST(StatorSimProgram, BadArgumentsExitWithUsage) {
    QProcess sim;
    // The hardware value "12" is refused as an argument: exit code 2 with the usage text, unlike
    // the code 1 that the other start failures here give.
    sim.start(STATOR_SIM_PROGRAM, {"--port", "/tmp/x", "--hardware", "12"});
    ASSERT_TRUE(sim.waitForFinished(kStartMs));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("usage: stator-sim"));
}

// A CAN adapter asked for and not there stops the start, with its reason.
TEST(StatorSimProgram, ACanDeviceThatCannotBeOpenedStopsTheStart) {
    QTemporaryDir dir;
    const QString link = dir.filePath("stator-tty");
    QProcess sim;
    sim.start(STATOR_SIM_PROGRAM, {"--port", link, "--can", "nosuchplugin:can0"});
    ASSERT_TRUE(sim.waitForFinished(kStartMs));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardError().contains("No CAN adapter nosuchplugin:can0"));
    // The failed start leaves nothing at the --port path.
    EXPECT_FALSE(QFileInfo::exists(link));
}
