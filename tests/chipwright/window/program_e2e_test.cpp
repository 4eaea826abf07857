// The chipwright program against chip-sim over a pseudo-terminal, in real time.
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

// Real-time bounds, generous for a loaded machine.
constexpr int kStartMs = 10000;
constexpr int kRunMs = 30000;

QString Bin(const char* name) {
    return QString(CHIPWRIGHT_BIN_DIR) + "/" + name;
}

class ProgramE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A copy of the program keeps its settings file in the scratch directory.
        program = dir.filePath("chipwright");
        ASSERT_TRUE(QFile::copy(Bin("chipwright"), program));
        QFile(program).setPermissions(QFile::permissions(program) | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(kStartMs);
        }
    }

    void startSim(const QStringList& extra) {
        link = dir.filePath("chip");
        ASSERT_EQ(sim.start(Bin("chip-sim"), link, QStringList{"--device", "8"} + extra), "");
    }

    enum class Screen { Offscreen, None };

    // Screen::None: no display at all and no platform chosen, as on a build server.
    void startProgram(const QStringList& args, Screen screen = Screen::Offscreen) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("COMPORTS", "3=" + link);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (screen == Screen::Offscreen) env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(dir.path());
        app.start(program, args);
        ASSERT_TRUE(app.waitForStarted(kStartMs));
    }

    // Reads standard output until it holds text or the time is up.
    bool waitForOutput(const QByteArray& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunMs);
        while (!output.contains(text) && std::chrono::steady_clock::now() < until) {
            app.waitForReadyRead(200);
            output += app.readAllStandardOutput();
            if (app.state() == QProcess::NotRunning) {
                output += app.readAllStandardOutput();
                break;
            }
        }
        return output.contains(text);
    }

    QTemporaryDir dir;
    QString program;
    QString link;
    testsupport::SimProcess sim;
    QProcess app;
    QByteArray output;
};

TEST_F(ProgramE2E, ConnectsAndIdentifiesTheChip) {
    startSim({});
    startProgram({"3", "-D8"});
    EXPECT_TRUE(waitForOutput("Connection OK.")) << output.toStdString();
    EXPECT_TRUE(waitForOutput("\n0x")) << output.toStdString();  // the identification line
}

TEST_F(ProgramE2E, SilentChipRecordsCodeSixAndQuits) {
    startSim({"--silent"});
    const QString result = dir.filePath("res.txt");
    startProgram({"3", "-D8", "-E" + result, "-Q"});
    EXPECT_TRUE(waitForOutput("There was no reply !")) << output.toStdString();
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("code=6"));
}

// COM7 is not in the map: the box is answered, says where COM7 would lead,
// and the run ends with code 4, all without a display.
TEST_F(ProgramE2E, UnattendedRunWithoutDisplayEndsOnAMissingPort) {
    startSim({});
    const QString result = dir.filePath("res.txt");
    startProgram({"7", "-D8", "-E" + result, "-Q"}, Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    output += app.readAllStandardOutput();
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("COM-Port does not exist !")) << output.toStdString();
    EXPECT_TRUE(output.contains("COM7")) << output.toStdString();
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("code=4"));
}

TEST_F(ProgramE2E, UnattendedRunWithoutDisplayConnects) {
    startSim({"--silent"});
    const QString result = dir.filePath("res.txt");
    startProgram({"3", "-D8", "-E" + result, "-Q"}, Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("code=6"));
}

TEST_F(ProgramE2E, UnknownDeviceCodeIsRefused) {
    startSim({});
    startProgram({"3", "-D99", "-Q"}, Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    output += app.readAllStandardOutput();
    EXPECT_TRUE(output.contains("'99' is not a device code")) << output.toStdString();
    EXPECT_FALSE(output.contains("opening port")) << output.toStdString();
}

TEST_F(ProgramE2E, HelpPrintsTheOptionsWithoutAWindow) {
    for (const char* option : {"--help", "-h"}) {
        startProgram({option}, Screen::None);
        ASSERT_TRUE(app.waitForFinished(kStartMs)) << option << ": a window opened";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << option;
        const QByteArray text = app.readAllStandardOutput();
        EXPECT_TRUE(text.startsWith("Usage: chipwright")) << text.toStdString();
        EXPECT_TRUE(text.contains("-E<file>")) << text.toStdString();
    }
}

}  // namespace
