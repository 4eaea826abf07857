// Automatic mode of the real program against chip-sim over a pseudo-terminal,
// in real time and with no display: "chipwright 3 -D8 -Eres.txt -Q file.mhx"
// programs the file unattended, or leaves the code of the stage that failed.
#include "program_e2e_fixture.h"
#include "tests/support/flash_files.h"

#include <ostream>

namespace chipwright::test {
namespace {

// ZX-K3's flash as chip-sim dumps it: from 0C0000 (its first two sectors
// lie outside the flash), 256 KiB.
constexpr uint32_t kFlashStart = 0x0C0000;
constexpr int kFlashSize = 0x40000;
constexpr uint32_t kProgramAt = 0x0D0000;
constexpr int kRecords = 12;
constexpr int kRecordBytes = 32;

class AutomaticE2E : public ProgramE2E {
protected:
    // The loader file the boot ROM gets, and a program file of kRecords records.
    void writeFiles() {
        ASSERT_TRUE(testsupport::WriteLoaderImage(dir.filePath("brlfbus4.bin"), 8));
        data = testsupport::WriteProgramFile(dir.filePath("fw.mhx"), kProgramAt, kRecords,
                                             kRecordBytes);
        ASSERT_FALSE(data.empty());
    }
    QStringList unattended() const {
        return {"3", "-D8", "-Eres.txt", "-Q", dir.filePath("fw.mhx")};
    }
    QByteArray result() const {
        QFile file(dir.filePath("res.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::vector<uint8_t> data;
};

TEST_F(AutomaticE2E, ProgramsTheFileUnattendedAndQuitsWithCodeZero) {
    writeFiles();
    startSim({"--dump", dir.filePath("image.bin")});
    startProgram(unattended(), Screen::None);
    ASSERT_TRUE(app.waitForFinished(kRunMs)) << "the program did not quit by itself";
    output += app.readAllStandardOutput();
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    EXPECT_EQ(result(), "code=0\n") << output.toStdString();
    for (const char* line :
         {"Hexfile specified : ", "Connection OK.", "write finished.",
          "Sending Baudrate Information:", "Flash mode activated", "Blank Check finished",
          "Download and programming completed", "Automode finished.", "COM port closed"})
        EXPECT_TRUE(output.contains(line)) << line << "\n" << output.toStdString();

    ASSERT_TRUE(sim.terminate()) << "chip-sim did not end";  // it writes its image at the end
    QFile image(dir.filePath("image.bin"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray flash = image.readAll();
    ASSERT_EQ(flash.size(), kFlashSize);
    const QByteArray expected =
        testsupport::ExpectedFlash(kFlashSize, kFlashStart, kProgramAt, data);
    EXPECT_TRUE(flash == expected) << "the flash image differs from the file's data";
}

struct FailureCase {
    const char* name;
    QStringList simArgs;
    QStringList extraArgs;  // before the file
    const char* code;
    const char* logged;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

const FailureCase kFailures[] = {
    {"NoReply", {"--silent"}, {}, "code=6\n", "There was no reply !"},
    // -F skips the start characters, so the boot ROM works and the loader is the one silent.
    {"NoPrompt",
     {"--no-prompt"},
     {"-F"},
     "code=7\n",
     "Cannot find flashloader (no prompt received) !"},
    // The result never comes: no code of its own, so the run ends with Quit's.
    {"BlankCheck", {"--stall", "b"}, {}, "code=4\n", "Blank Check aborted - timeout"},
    // Code 3's form never quits, but an unattended run that stopped ends.
    {"RefusedRecord", {"--refuse-record", "3"}, {}, "code=3\n", "Loading ERROR !"},
    {"TimeOut", {"--no-ack-record", "2"}, {}, "code=3\n", "Loading ERROR !"},
};

class AutomaticFailure : public AutomaticE2E, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AutomaticFailure, LeavesTheStagesCode) {
    const FailureCase& c = GetParam();
    writeFiles();
    startSim(c.simArgs);
    QStringList args = unattended();
    for (const QString& a : c.extraArgs) args.insert(args.size() - 1, a);
    startProgram(args, Screen::None);
    EXPECT_EQ(waitForFile(dir.filePath("res.txt")), c.code) << output.toStdString();
    EXPECT_TRUE(waitForOutput(c.logged)) << output.toStdString();
    // Every stage ends the unattended run; waitForFinished is false for a
    // program that has already ended.
    EXPECT_TRUE(app.state() == QProcess::NotRunning || app.waitForFinished(kRunMs))
        << "the program did not quit by itself";
    EXPECT_FALSE(output.contains("Automode finished.")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stages, AutomaticFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chipwright::test
