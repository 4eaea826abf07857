// The program ends when its main window closes, whatever else is on screen:
// the real program, offscreen, against stator-sim on a pseudo-terminal.
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Start, connect, the scripted step and the end; generous for a loaded machine.
constexpr int kSessionLimitMs = 30000;
constexpr int kStillRunning = 3;  // the driver's own report

class ProgramLife : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramLife, EndsWhenTheMainWindowCloses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::SimProcess stator;
    const QString link = dir.filePath("stator");
    ASSERT_EQ(stator.start(STATOR_SIM, link, {"--serial", "4711"}), "");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("COMPORTS", "1=" + link);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(LIFE_DRIVER, {GetParam()});
    ASSERT_TRUE(program.waitForStarted(testsupport::kProgramStartMs));
    const bool ended = program.waitForFinished(kSessionLimitMs);
    if (!ended) program.kill();
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(ended) << "no end within the limit\n" << errors.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_NE(program.exitCode(), kStillRunning) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(stator.running()) << "the simulator is the test's to stop";
}

INSTANTIATE_TEST_SUITE_P(Sessions, ProgramLife,
                         ::testing::Values("quit-connected", "close-connected", "quit-with-help"));

}  // namespace
