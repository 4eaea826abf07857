// The firmware update hand-over for real: the dialog writes the batch file and
// the system starts it, the batch runs chipwright on the stator's COM number
// against chip-sim over a pseudo-terminal, and the chip ends up holding the
// chosen file. The configuration program itself stays on virtual time.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "platform/process.h"
#include "tests/support/flash_files.h"
#include "tests/support/sim_process.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/update_dialog.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <sys/types.h>
#include <csignal>

using namespace torvex;

namespace {

// Real-time bound for the whole programming run, generous for a loaded machine.
constexpr int kProgramRunMs = 60000;
constexpr int kEndMs = 5000;  // SIGTERM until a process has gone
constexpr int kPollMs = 50;
// The stator's port; the batch file names the same number to chipwright.
constexpr int kComNumber = 3;
// ZX-K3 (chip-sim --device 8) as chip-sim dumps it: flash from 0C0000, 256 KiB.
constexpr uint32_t kFlashStart = 0x0C0000;
constexpr int kFlashSize = 0x40000;
constexpr uint32_t kProgramAt = 0x0D0000;
constexpr int kRecords = 8;
constexpr int kRecordBytes = 32;

// Processes whose command line mentions text (our scratch directory).
std::vector<pid_t> processesMentioning(const QString& text) {
    std::vector<pid_t> found;
    const QByteArray needle = text.toLocal8Bit();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == getpid()) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            found.push_back(pid);
    }
    return found;
}

bool waitReal(const std::function<bool()>& pred, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > limitMs) return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

struct UpdateE2E : ::testing::Test {
    TorvexWorld world;
    platform::SystemProcessStarter starter;
    QString scratch = world.dir.path();
    QString flashDir = world.dir.filePath("program/flash");
    testsupport::SimProcess chip;
    std::unique_ptr<TorvexApplication> app;
    std::vector<uint8_t> data;

    void SetUp() override {
        ASSERT_TRUE(world.dir.isValid());
        ASSERT_TRUE(QDir().mkpath(flashDir));
        // A copy of the programmer keeps its settings in the scratch directory.
        const QString programmer = flashDir + "/chipwright";
        ASSERT_TRUE(QFile::copy(CHIPWRIGHT_PROGRAM, programmer));
        QFile(programmer).setPermissions(QFile::permissions(programmer) | QFileDevice::ExeOwner);
        writeFiles();
        // What the detached batch inherits: our COM number is chip-sim's link.
        qputenv("COMPORTS", QString("%1=%2").arg(kComNumber).arg(link()).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nothing started here outlives the test.
    void TearDown() override {
        endAllBut(0);
        chip.stop();
    }

    QString link() const { return world.dir.filePath("chip"); }
    QString file() const { return world.dir.filePath("stator fw.mhx"); }

    // The loader the boot ROM gets beside the programmer, and the update file.
    void writeFiles() {
        ASSERT_TRUE(testsupport::WriteLoaderImage(flashDir + "/brlfbus4.bin", 8));
        data = testsupport::WriteProgramFile(file(), kProgramAt, kRecords, kRecordBytes);
        ASSERT_FALSE(data.empty());
    }

    std::string chipLog() const {
        QFile log(world.dir.filePath("chip.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }
    // chipwright has sent the end record (of its own re-blocked records) and
    // let go of the port again.
    bool programmed() const {
        const std::string log = chipLog();
        const size_t end = log.find("loader: end record");
        return end != std::string::npos && log.find("port closed", end) != std::string::npos;
    }

    // Ends every process of ours but keep (the batch's shell and chipwright);
    // true when they had all gone by themselves after SIGTERM.
    bool endAllBut(pid_t keep) {
        const auto others = [&] {
            std::vector<pid_t> pids = processesMentioning(scratch);
            std::erase(pids, keep);
            return pids;
        };
        for (const pid_t pid : others()) kill(pid, SIGTERM);
        if (waitReal([&] { return others().empty(); }, kEndMs)) return true;
        for (const pid_t pid : others()) kill(pid, SIGKILL);
        waitReal([&] { return others().empty(); }, kEndMs);
        return false;
    }

    void connect() {
        world.addStator(kComNumber, 4711);
        AppContext context = world.context();
        context.programDir = world.dir.filePath("program").toStdString();
        context.processes = &starter;
        app = std::make_unique<TorvexApplication>(context);
        world.dialogs.modalScripts["Form_Start"] = [](QDialog& d) {
            auto& start = static_cast<TForm_Start&>(d);
            start.RadioGroup1->click(0);
            start.BitBtn1Click();
        };
        app->start();
        ASSERT_TRUE(app->connection().ComOpen);
        world.runtime.advance(1000);
    }
};

TEST_F(UpdateE2E, TheBatchProgramsTheChosenFileAndThePortComesBack) {
    ASSERT_EQ(chip.start(CHIP_SIM_PROGRAM, link(),
                         {"--device", "8", "--paced", "--log", world.dir.filePath("chip.log"),
                          "--dump", world.dir.filePath("image.bin")}),
              "");
    connect();
    bool portOpenWhileShown = true;
    bool done = false;
    world.dialogs.fileAnswers.push_back(file().toStdString());
    world.dialogs.modalScripts["FormUpdate"] = [&](QDialog& d) {
        auto& update = static_cast<TFormUpdate&>(d);
        portOpenWhileShown = app->connection().ComOpen;
        update.Button1->click();
        update.Button2->click();
        // chipwright stays open after its automatic run; it is ended here.
        done = waitReal([&] { return programmed(); }, kProgramRunMs);
        EXPECT_TRUE(endAllBut(chip.process().processId())) << "chipwright ignored SIGTERM";
    };
    ASSERT_TRUE(app->Form1().Firmwareupdate1->isEnabled());
    app->Form1().Firmwareupdate1->trigger();

    EXPECT_FALSE(portOpenWhileShown);
    EXPECT_EQ(world.dialogs.count("messageBox"), 0) << "the start was refused";
    ASSERT_TRUE(done) << "chipwright did not program the chip; chip-sim heard:\n" << chipLog();
    ASSERT_TRUE(chip.terminate()) << "chip-sim did not end";  // it writes its image at the end
    QFile image(world.dir.filePath("image.bin"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray flash = image.readAll();
    ASSERT_EQ(flash.size(), kFlashSize);
    const QByteArray expected =
        testsupport::ExpectedFlash(kFlashSize, kFlashStart, kProgramAt, data);
    EXPECT_TRUE(flash == expected) << "the flash image differs from the file's data";

    // Back with the port open and the stator asked again.
    EXPECT_TRUE(app->connection().ComOpen);
    const size_t before = world.stators.back()->log().requests().size();
    world.runtime.advance(1000);
    EXPECT_GT(world.stators.back()->log().requests().size(), before);
    EXPECT_TRUE(processesMentioning(scratch).empty()) << "a process outlived the run";
}

}  // namespace
