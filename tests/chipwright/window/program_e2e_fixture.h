#pragma once

// The chipwright program against chip-sim over a pseudo-terminal, in real
// time: a scratch copy of the program, the simulator, and what the program
// prints.

#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace chipwright::test {

// Real-time bounds, generous for a loaded machine.
constexpr int kStartMs = 10000;
constexpr int kRunMs = 30000;

inline QString Bin(const char* name) {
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

    // The line is paced as a cable: time-outs meet real character times.
    void startSim(const QStringList& extra) {
        link = dir.filePath("chip");
        ASSERT_EQ(sim.start(Bin("chip-sim"), link, QStringList{"--device", "8", "--paced"} + extra),
                  "");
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

    // Waits until the file holds something or the time is up; its content.
    QByteArray waitForFile(const QString& name) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunMs);
        QByteArray content;
        while (content.isEmpty() && std::chrono::steady_clock::now() < until) {
            app.waitForReadyRead(200);
            output += app.readAllStandardOutput();
            QFile file(name);
            if (file.open(QIODevice::ReadOnly)) content = file.readAll();
        }
        return content;
    }
};

}  // namespace chipwright::test
