// "CAN Graph" on Qt's virtual CAN bus in real time: another process sends the
// stator's kind of frames, the window reads, plots and records them, and the
// ".ltt" file holds the values sent.

#include "torvexconfig/candata/can_graph_window.h"

#include "platform/gui/scripted_dialogs.h"
#include "platform/gui/time_plot.h"
#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"
#include "platform/sim_serial.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Marks the child process as the sender. Without it the disabled test skips even when disabled
// tests are run.
constexpr const char* kSendEnv = "TORVEX_CAN_GRAPH_SEND";
constexpr const char* kDevice = "virtualcan:can0";
constexpr int kSendGapMs = 5;
// The sender stops by itself at this limit, even if the parent never kills it.
constexpr int kSendLimitMs = 30000;  // the sender ends by itself at the latest
constexpr int kStartLimitMs = 5000;
constexpr int kRecordMs = 2000;
// Worked example of the scaling: 12345 × 0.001 = 12.345, which is what the recorded field shows.
constexpr int32_t kTorqueRaw = 12345;       // 12.345 Nm at 0.001
constexpr int32_t kSpeedRaw = 15000;        // 1500.0 rpm at 0.1
constexpr int32_t kTemperatureRaw = 41500;  // 41.5 °C at 0.001

// first goes into bytes 0..3 and second into bytes 4..7, least significant byte first. For
// example, 15000 = 0x3A98 becomes 98 3A 00 00.
platform::CanFrame frameOf(uint32_t id, int32_t first, int32_t second) {
    platform::CanFrame f;
    f.id = id;
    f.length = 8;
    for (size_t i = 0; i < 4; ++i) {
        f.data[i] = static_cast<uint8_t>(static_cast<uint32_t>(first) >> (8 * i));
        f.data[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(second) >> (8 * i));
    }
    return f;
}

// The sending process: message 1 (torque and speed) and message 11 (the
// temperature) every 5 ms, as the stator sends them.
TEST(CanGraphBusSender, DISABLED_Send) {
    if (!std::getenv(kSendEnv)) GTEST_SKIP() << "only as the sending process";
    platform::QtRuntime rt;
    platform::QtCanAdapter adapter(rt, kDevice);
    ASSERT_EQ(adapter.init(platform::CanAdapter::kBitTiming500k, 0), 0u) << adapter.lastError();
    const int64_t end = rt.nowMs() + kSendLimitMs;
    int64_t next = 0;
    // next starts at 0, so the first pair goes out at once; after that a pair is sent whenever 5
    // ms have passed.
    while (rt.nowMs() < end) {
        if (rt.nowMs() >= next) {
            adapter.write(frameOf(416, kTorqueRaw, kSpeedRaw));
            adapter.write(frameOf(456, kTemperatureRaw, 0));
            next = rt.nowMs() + kSendGapMs;
        }
        rt.processMessages();
    }
}

// Splits the file into lines at CR LF and each line into tab-separated fields. Any text after the
// last CR LF is dropped.
std::vector<std::vector<std::string>> fieldsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::vector<std::string>> lines;
    std::string text = all.str();
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::vector<std::string> fields;
        std::stringstream line(text.substr(at, end - at));
        for (std::string f; std::getline(line, f, '\t');) fields.push_back(f);
        lines.push_back(fields);
    }
    return lines;
}

// The sender is this same test binary, started with only the disabled sender test selected and the
// environment marker set.
TEST(CanGraphBus, WindowRecordsWhatAnotherProcessSends) {
    QProcess sender;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSendEnv, "1");
    sender.setProcessEnvironment(env);
    sender.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=CanGraphBusSender.DISABLED_Send"});
    ASSERT_TRUE(sender.waitForStarted(kStartLimitMs));

    platform::QtRuntime runtime;
    platform::SimSerialSystem serial(runtime);
    platform::QtCanAdapter can(runtime, kDevice);
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const torvex::AppContext context{
        runtime, serial, can, dialogs, dir.path().toStdString(), dir.path().toStdString(), "", {}};
    torvex::CanSetupForm setup;
    // Byte index 1 reads bytes 0..3 and index 0 reads bytes 4..7. This gives torque and speed from
    // identifier 416, and temperature from the first half of 456.
    const struct {
        const char* id;
        int byte;
        const char* multiplier;
        const char* name;
    } rows[] = {{"416", 1, "0.001", "Torque1 FilterA / Nm"},
                {"416", 0, "0.1", "Speed B / rpm"},
                {"456", 1, "0.001", "Temperature / \u00b0C"}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto& row = setup.rows[i];
        row.OnOff.select(0);
        row.Identifier.setText(rows[i].id);
        row.Byte.select(rows[i].byte);
        row.Multiplier.setText(rows[i].multiplier);
        row.CustomName.setText(rows[i].name);
    }
    setup.ComboBox1.select(3);  // 100 ms
    torvex::TextControl receiveIdentifier;
    torvex::TForm_CANDATA window(context, setup, receiveIdentifier);
    window.show();
    // A "message" dialog at this point would mean the CAN adapter failed to open.
    ASSERT_EQ(dialogs.count("message"), 0) << "the adapter opened";

    // Wait for the first frame before recording, so every line holds values.
    const int64_t started = runtime.nowMs();
    // Polls until the temperature row, channel 2, has a point, so the recording below starts with
    // values present.
    while (window.iPlot2->pointCount(2) == 0 && runtime.nowMs() < started + kStartLimitMs)
        runtime.processMessages();
    ASSERT_GT(window.iPlot2->pointCount(2), 0) << "no frame came over the bus";

    const std::string path = dir.filePath("bus.ltt").toStdString();
    // The path is queued before the click so the file dialog Button3 opens returns it.
    dialogs.fileAnswers.push_back(path);
    window.Button3->click();
    const int64_t recordEnd = runtime.nowMs() + kRecordMs;
    while (runtime.nowMs() < recordEnd) runtime.processMessages();
    window.close();
    sender.kill();
    sender.waitForFinished(kStartLimitMs);

    // The file must hold a header line and about one line per 100 ms. Field 0 is not checked.
    // Fields 1..3 hold the three rows, right-aligned to width 10 with three decimals, and field 4,
    // a row left off, reads 0.000.
    const auto lines = fieldsOf(path);
    ASSERT_GE(lines.size(), 10u) << "header and about one line per 100 ms";
    EXPECT_EQ(lines[0][1], "Torque1 FilterA / Nm");
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(lines[i].size(), 17u);
        EXPECT_EQ(lines[i][1], "    12.345");
        EXPECT_EQ(lines[i][2], "  1500.000");
        EXPECT_EQ(lines[i][3], "    41.500");
        EXPECT_EQ(lines[i][4], "     0.000");
    }
    // At one frame every 5 ms, more than two seconds of reading must leave over 100 points on
    // channel 0.
    EXPECT_GT(window.iPlot2->pointCount(0), 100) << "frames every 5 ms for over 2 s";
    // The engine must report no lost frames.
    EXPECT_EQ(window.engine().status().framesLost, 0u);
}

}  // namespace
