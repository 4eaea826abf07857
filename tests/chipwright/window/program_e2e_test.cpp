// The chipwright program against chip-sim over a pseudo-terminal, in real time.
#include "program_e2e_fixture.h"

namespace {

using namespace chipwright::test;

// After Connection OK. the output must go on to a line starting with 0x.
TEST_F(ProgramE2E, ConnectsAndIdentifiesTheChip) {
    startSim({});
    startProgram({"3", "-D8"});
    EXPECT_TRUE(waitForOutput("Connection OK.")) << output.toStdString();
    EXPECT_TRUE(waitForOutput("\n0x")) << output.toStdString();  // the identification line
}

// chip-sim with --silent gives the program no reply. With -E and -Q, the program writes code=6 to
// the result file and exits on its own within kRunMs.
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
    // Screen::None removes every display variable and sets no Qt platform.
    startProgram({"7", "-D8", "-E" + result, "-Q"}, Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    output += app.readAllStandardOutput();
    // The process still exits with status 0; the failed run shows only in the result file's
    // code=4.
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("COM-Port does not exist !")) << output.toStdString();
    EXPECT_TRUE(output.contains("COM7")) << output.toStdString();
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("code=4"));
}

// The same unattended run on the mapped port with a silent chip ends with code=6, unlike code=4
// for a missing port.
TEST_F(ProgramE2E, UnattendedRunWithoutDisplayConnects) {
    startSim({"--silent"});
    const QString result = dir.filePath("res.txt");
    startProgram({"3", "-D8", "-E" + result, "-Q"}, Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    QFile file(result);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("code=6"));
}

// An unknown device code stops the program before any opening port text is printed.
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
