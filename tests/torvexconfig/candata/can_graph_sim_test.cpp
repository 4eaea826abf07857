// "CAN Graph" against the stator-sim program on Qt's virtual CAN bus, in real
// time: the window records what the simulator sends (every recorded value is
// one a second listener heard on the bus) and its "Torque=0" reaches the
// simulator.

#include "tests/support/sim_process.h"
#include "torvexconfig/candata/can_graph_window.h"

#include "platform/gui/scripted_dialogs.h"
#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"
#include "platform/sim_serial.h"
#include "platform/text_format.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The simulator, the listener and the window's adapter all open this one virtual bus, so the
// listener sees the same frames the window decodes.
constexpr char kDevice[] = "virtualcan:can0";
constexpr uint32_t kMessage1 = 416;   // torque 1 filter A and speed B, every 10 ms
constexpr uint32_t kMessage11 = 426;  // stator temperature, every 1000 ms
constexpr char kReceiveIdentifier[] = "256";
constexpr int kStartLimitMs = 10000;
constexpr int kRecordMs = 3000;
constexpr int kSettleMs = 300;
// An index into the "Data save every" list: a line every 100 ms, so the 3000 ms recording gives
// about 30 lines, which leaves slack under the check for at least 25.
constexpr int k100ms = 3;  // "Data save every"

// Builds a 32-bit value from four bytes in little-endian order. The loop runs i from 3 down to 0,
// so byte firstByte+3 ends up most significant. Bytes 10 27 00 00 give 0x2710 = 10000, and the
// cast lets the top bit give negative values.
int32_t half(const platform::CanFrame& f, size_t firstByte) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = v << 8 | f.data[firstByte + i];
    return static_cast<int32_t>(v);
}

// A value as the recording writes it.
std::string recorded(double value) {
    // Heard values are compared with file fields as strings, so equal numbers formatted
    // differently would fail to match.
    return platform::formatFixed(value, 3, 10);
}

// Sets, because a recorded value only has to have been heard once; repeats collapse.
struct Heard {
    std::set<std::string> torques, speeds, temperatures;
};

// Drains every pending frame. The scale factors and byte halves match the rows set up in the test
// (torque bytes 0..3 × 0.001, speed bytes 4..7 × 0.1, temperature bytes 0..3 × 0.001), so each
// recorded column can be looked up in its own set.
void hear(platform::CanAdapter& listener, Heard& heard) {
    platform::CanFrame f;
    while (listener.read(f) == platform::CanAdapter::kStatusOk) {
        if (f.id == kMessage1) {
            heard.torques.insert(recorded(half(f, 0) * 0.001));
            heard.speeds.insert(recorded(half(f, 4) * 0.1));
        }
        if (f.id == kMessage11) heard.temperatures.insert(recorded(half(f, 0) * 0.001));
    }
}

// Splits on CRLF and then on tabs; text after the last CRLF is dropped. "time\tA\r\n" gives
// {{"time", "A"}}.
std::vector<std::vector<std::string>> fieldsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::vector<std::string>> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::vector<std::string> fields;
        std::stringstream line(text.substr(at, end - at));
        for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

TEST(CanGraphWithStatorSim, RecordsWhatTheSimulatorSendsAndSendsTorqueZero) {
    QTemporaryDir dir;
    testsupport::SimProcess sim;
    ASSERT_EQ(sim.start(STATOR_SIM_PROGRAM, dir.filePath("stator-tty"), {"--can", kDevice}), "");

    platform::QtRuntime runtime;
    platform::QtCanAdapter listener(runtime, kDevice);
    // Opened before the window so that the listener hears the frames from the start; the error
    // text is printed if init does not return 0.
    ASSERT_EQ(listener.init(platform::CanAdapter::kBitTiming500k, 0), 0u) << listener.lastError();

    platform::SimSerialSystem serial(runtime);
    platform::QtCanAdapter can(runtime, kDevice);
    platform::ScriptedDialogs dialogs;
    const torvex::AppContext context{
        runtime, serial, can, dialogs, dir.path().toStdString(), dir.path().toStdString(), "", {}};
    torvex::CanSetupForm setup;
    // Byte 1 selects bytes 0..3 and byte 0 selects bytes 4..7, as hear() decodes them.
    const struct {
        uint32_t id;
        int byte;
        const char* multiplier;
        const char* name;
    } rows[] = {{kMessage1, 1, "0.001", "Torque1 FilterA / Nm"},
                {kMessage1, 0, "0.1", "Speed B / rpm"},
                {kMessage11, 1, "0.001", "Temperature / \u00b0C"}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto& row = setup.rows[i];
        row.OnOff.select(0);
        row.Identifier.setText(std::to_string(rows[i].id));
        row.Byte.select(rows[i].byte);
        row.Multiplier.setText(rows[i].multiplier);
        row.CustomName.setText(rows[i].name);
    }
    setup.ComboBox1.select(k100ms);
    torvex::TextControl receiveIdentifier;
    receiveIdentifier.setText(kReceiveIdentifier);
    torvex::TForm_CANDATA window(context, setup, receiveIdentifier);
    window.show();
    // Failing to open the adapter shows a "message" box, so none means the window's adapter is
    // open.
    ASSERT_EQ(dialogs.count("message"), 0) << "the adapter opened";

    // Record once the temperature (the slowest message) has come.
    Heard heard;
    const int64_t started = runtime.nowMs();
    // Waits for channel 2 (temperature, sent once a second). Without this, the first lines would
    // record 0.000 for it, a value the listener never heard.
    while (window.engine().latestValues()[2] == 0 && runtime.nowMs() < started + kStartLimitMs) {
        runtime.processMessages();
        hear(listener, heard);
    }
    ASSERT_NE(window.engine().latestValues()[2], 0) << "no temperature came over the bus";

    const std::string path = dir.filePath("sim.ltt").toStdString();
    dialogs.fileAnswers.push_back(path);
    // The first click starts recording into the queued file answer; the second click stops it.
    window.Button3->click();
    const int64_t recordEnd = runtime.nowMs() + kRecordMs;
    while (runtime.nowMs() < recordEnd) {
        runtime.processMessages();
        hear(listener, heard);
    }
    window.Button3->click();
    // Keeps draining the listener after the stop, so frames the window decoded just before it are
    // also in the heard sets.
    const int64_t settled = runtime.nowMs() + kSettleMs;
    while (runtime.nowMs() < settled) {
        runtime.processMessages();
        hear(listener, heard);
    }

    const auto lines = fieldsOf(path);
    ASSERT_GE(lines.size(), 25u) << "header and a line per 100 ms";
    std::set<std::string> torques;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Time plus sixteen channels. Columns 1 to 3 hold rows 0 to 2.
        ASSERT_EQ(lines[i].size(), 17u);
        EXPECT_TRUE(heard.torques.count(lines[i][1])) << lines[i][1];
        EXPECT_TRUE(heard.speeds.count(lines[i][2])) << lines[i][2];
        EXPECT_TRUE(heard.temperatures.count(lines[i][3])) << lines[i][3];
        torques.insert(lines[i][1]);
    }
    // Two distinct torques at least, so a frozen value would not pass.
    EXPECT_GT(torques.size(), 1u) << "the torque moves";

    // "Torque=0" goes to the simulator's receive identifier.
    window.orque01->trigger();
    const std::string told = std::string("Torque=0 received on identifier ") + kReceiveIdentifier;
    std::string said;
    const int64_t limit = runtime.nowMs() + kStartLimitMs;
    while (said.find(told) == std::string::npos && runtime.nowMs() < limit) {
        runtime.processMessages();
        // Standard error is gathered across reads, because the simulator's line may arrive in
        // pieces.
        said += sim.process().readAllStandardError().toStdString();
    }
    EXPECT_NE(said.find(told), std::string::npos) << said;
    window.close();
}

}  // namespace
