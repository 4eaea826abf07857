// The CAN window's engine on the simulated adapter and virtual time: reading,
// time windows, axis limits, recording and its countdown, failures during a
// recording, "Torque=0" and the status line.

#include "torvexconfig/candata/can_graph.h"

#include "torvexconfig/parameters/form_controls.h"

#include "platform/ini_file.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

using platform::CanAdapter;
using platform::CanFrame;
using platform::DialogButton;
using torvex::CanAxis;
using torvex::CanGraph;

namespace {

// Records every box; answers from queues (no file: cancel; no button: No).
class FakeDialogs : public platform::Dialogs {
public:
    // Every message box is recorded; questions are kept as "caption|text" so a test can compare
    // both at once.
    void showMessage(const std::string& text) override { messages.push_back(text); }
    DialogButton messageBox(const std::string& caption, const std::string& text,
                            const std::vector<DialogButton>&, platform::MessageIcon) override {
        questions.push_back(caption + "|" + text);
        // With no queued button the answer is No, which declines an overwrite.
        if (buttons.empty()) return DialogButton::No;
        const DialogButton b = buttons.front();
        buttons.pop_front();
        return b;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&,
                                        bool) override {
        return std::nullopt;
    }
    std::optional<std::string> openFileName(const std::string&, const std::string&,
                                            const std::string&) override {
        return std::nullopt;
    }
    // The filter is recorded so the recording test can check the offered file type; an empty queue
    // acts as a cancelled dialog.
    std::optional<std::string> saveFileName(const std::string&, const std::string& filter,
                                            const std::string&) override {
        filters.push_back(filter);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    bool printerSetup() override { return false; }
    bool printWidget(QWidget&) override { return false; }
    void beep() override {}
    bool openWithShell(const std::string&) override { return false; }
    void showHelp(const std::string&, const std::string&) override {}
    int execModal(QDialog&) override { return 0; }

    std::vector<std::string> messages, questions, filters;
    // Optional entries let a test queue an explicit cancel between real file names.
    std::deque<std::optional<std::string>> files;
    std::deque<DialogButton> buttons;
};

struct Point {
    int channel;
    double value;
};

class FakeHost : public torvex::CanGraphHost {
public:
    // Keeps channel and value only; time stamps are not checked by these tests.
    void addPoint(int channel, platform::Runtime::WallClock, double value) override {
        points.push_back({channel, value});
    }
    void clearPlot() override { points.clear(); }
    void setTimeSpan(double days) override { spanDays = days; }
    void fitTimeAxis() override { ++fits; }
    void setAxisMinimum(CanAxis axis, double minimum) override {
        minima[static_cast<size_t>(axis)] = minimum;
    }
    void setAxisSpan(CanAxis axis, double span) override {
        spans[static_cast<size_t>(axis)] = span;
    }
    void setRecordCaption(const std::string& c) override { caption = c; }
    void showClock(const torvex::CanClock& c) override { clock = c; }
    void showStatus(const torvex::CanGraphStatus& s) override { status = s; }

    std::vector<Point> points;
    double spanDays = 0;
    int fits = 0;
    // Optional per axis, so a test can tell "never set" from a value of 0.
    std::array<std::optional<double>, torvex::kCanAxes> minima, spans;
    // Starts as "Record", so a test can check that the caption returns to it after a recording
    // ends.
    std::string caption = "Record";
    torvex::CanClock clock;
    torvex::CanGraphStatus status;
};

// Puts first in bytes 0..3 and second in bytes 4..7, little-endian. 10000 becomes 10 27 00 00;
// with multiplier 0.001 that decodes as 10.0.
CanFrame frameOf(uint32_t id, int32_t first, int32_t second) {
    CanFrame f;
    f.id = id;
    f.length = 8;
    for (size_t i = 0; i < 4; ++i) {
        f.data[i] = static_cast<uint8_t>(static_cast<uint32_t>(first) >> (8 * i));
        f.data[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(second) >> (8 * i));
    }
    return f;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on CRLF; the final EXPECT fails if text follows the last CRLF, that is, if a line was
// left half written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "the file ends with a complete line";
    return lines;
}

// Indexes into the "Data save every" list. The tests show 5 giving lines every 500 ms, 3 every 100
// ms and 0 every 10 ms.
constexpr int k500ms = 5;  // "Data save every" entries
constexpr int k100ms = 3;
constexpr int k10ms = 0;

class CanGraphTest : public ::testing::Test {
protected:
    // One directory per test name, cleared first, so the tests never share an OptionCAN.ini or
    // recordings, including leftovers from an earlier run.
    CanGraphTest() {
        dir = testing::TempDir() + "/can_graph_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options = dir + "/OptionCAN.ini";
        graph = std::make_unique<CanGraph>(rt, can, dialogs, setup, receiveIdentifier, dir);
        // All host calls in these tests land in host, which records them.
        graph->setHost(&host);
        // Row 0: torque (bytes 0..3) of frame 416; row 1: speed (bytes 4..7).
        auto& torque = setup.rows[0];
        torque.OnOff.select(0);
        torque.Identifier.setText("416");
        torque.Byte.select(1);
        torque.Multiplier.setText("0.001");
        torque.CustomName.setText("Torque1 FilterA / Nm");
        auto& speed = setup.rows[1];
        speed.OnOff.select(0);
        speed.Identifier.setText("416");
        speed.Byte.select(0);
        speed.Multiplier.setText("0.1");
        speed.CustomName.setText("Speed B / rpm");
        setup.ComboBox1.select(k500ms);
        setup.RadioGroup1.select(0);
    }
    ~CanGraphTest() override { std::filesystem::remove_all(dir); }

    // Starts a recording into dir/name, answering the file dialog.
    void record(const std::string& name) {
        dialogs.files.push_back(dir + "/" + name);
        graph->Save1Click();
    }

    platform::VirtualRuntime rt;
    platform::SimCanAdapter can;
    FakeDialogs dialogs;
    torvex::CanSetupForm setup;
    torvex::TextControl receiveIdentifier;
    FakeHost host;
    std::string dir, options;
    std::unique_ptr<CanGraph> graph;
};

// Frame 417 matches no row, so only frame 416 gives points: torque 10000 × 0.001 = 10 and speed
// 1000 × 0.1 = 100.
TEST_F(CanGraphTest, ShowingOpensTheAdapterAndReadsEveryTenMs) {
    graph->FormShow();
    EXPECT_TRUE(can.isOpen());
    EXPECT_TRUE(graph->Timer1->enabled());
    EXPECT_EQ(graph->Timer1->interval(), 10);
    can.inject(frameOf(416, 10000, 1000));
    can.inject(frameOf(417, 1, 1));
    rt.advance(10);
    ASSERT_EQ(host.points.size(), 2u);
    EXPECT_EQ(host.points[0].channel, 0);
    EXPECT_DOUBLE_EQ(host.points[0].value, 10.0);
    EXPECT_EQ(host.points[1].channel, 1);
    EXPECT_DOUBLE_EQ(host.points[1].value, 100.0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(graph->framesRead(), 2u);

    // "Stop Graph" stops reading but keeps the adapter; "Start Graph" goes on.
    graph->Button2Click();
    can.inject(frameOf(416, 2000, 0));
    // While stopped, 50 ms pass with no new points. After "Start Graph", the frame that waited in
    // the open adapter is read, giving 4 points.
    rt.advance(50);
    EXPECT_EQ(host.points.size(), 2u);
    EXPECT_TRUE(can.isOpen());
    graph->Button1Click();
    rt.advance(10);
    EXPECT_EQ(host.points.size(), 4u);

    graph->FormClose();
    EXPECT_FALSE(can.isOpen());
    EXPECT_FALSE(graph->Timer1->enabled());
}

TEST_F(CanGraphTest, MissingAdapterSaysSoAndDoesNotRead) {
    can.setPresent(false);
    graph->FormShow();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"CAN module error"});
    EXPECT_FALSE(graph->Timer1->enabled());
    EXPECT_FALSE(can.isOpen());
    EXPECT_EQ(host.status.problem, "CAN module error");
}

TEST_F(CanGraphTest, TimeWindowsGiveSpanAndSampleRate) {
    struct Case {
        int index;
        double spanDays;
        int rate;
    };
    // The rate is 100000 samples divided by the span in seconds: 30 s gives 3333, one minute 1667,
    // and 24 h (86400 s) gives 1.16, which rounds to 1.
    const Case cases[] = {
        {0, 1.0 / 86400, 100000},
        {1, 2.0 / 86400, 50000},
        {2, 5.0 / 86400, 20000},
        {3, 10.0 / 86400, 10000},
        {4, 30.0 / 86400, 3333},
        {5, 1.0 / 1440, 1667},
        {6, 5.0 / 1440, 333},
        {7, 10.0 / 1440, 167},
        {8, 1.0 / 48, 56},
        {9, 1.0 / 24, 28},
        {10, 1.0 / 12, 14},
        {11, 0.25, 5},
        {12, 0.5, 2},
        {13, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(torvex::kCanTimeWindows[static_cast<size_t>(c.index)].caption);
        dialogs.messages.clear();
        graph->timeWindowClick(c.index);
        EXPECT_DOUBLE_EQ(host.spanDays, c.spanDays);
        EXPECT_EQ(std::lround(graph->maxSampleRate()), c.rate);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const std::string rate = std::to_string(c.rate);
        // The rate is right-aligned in seven characters: "1667" gets three leading spaces.
        EXPECT_EQ(dialogs.messages[0], "Maximum sample rate =" + std::string(7 - rate.size(), ' ') +
                                           rate +
                                           " Samples / s\nCurrent data rate  =      0 Samples / s");
    }
}

// "24h" with 37 frames in the last second: both numbers in the message.
TEST_F(CanGraphTest, TwentyFourHoursShowsOneSamplePerSecond) {
    graph->FormShow();
    // 37 frames within one simulated second make the current data rate 37.
    for (int i = 0; i < 37; ++i) can.inject(frameOf(416, i, i));
    rt.advance(1000);
    graph->timeWindowClick(13);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(),
              "Maximum sample rate =      1 Samples / s\n"
              "Current data rate  =     37 Samples / s");
}

// Index 13 (24 h) leaves the file without an X-Axis section; index 0 writes Span in days, 1/86400.
TEST_F(CanGraphTest, OnlyOneSecondStoresTheSpan) {
    graph->timeWindowClick(13);
    EXPECT_FALSE(platform::IniFile(options).sectionExists("X-Axis"));
    graph->timeWindowClick(0);
    const std::string span = platform::IniFile(options).readString("X-Axis", "Span", "");
    EXPECT_NEAR(std::stod(span), 1.0 / 86400, 1e-15) << span;
}

TEST_F(CanGraphTest, AxisLimits) {
    struct Case {
        CanAxis axis;
        const char* section;
        std::string minimum, maximum;
        std::string message;  // empty: accepted
    };
    // Equal limits and a non-number are rejected as well. The torque and speed messages say
    // "greater", the temperature message says "higher".
    const Case cases[] = {
        {CanAxis::Torque, "Nm-Axis", "-50", "50", ""},
        {CanAxis::Speed, "RPM-Axis", "100", "4000.5", ""},
        {CanAxis::Temperature, "Temp-Axis", "-20", "120", ""},
        {CanAxis::Torque, "Nm-Axis", "10", "10", "Y Max must be greater than Y Min"},
        {CanAxis::Speed, "RPM-Axis", "3000", "0", "Y Max must be greater than Y Min"},
        {CanAxis::Temperature, "Temp-Axis", "100", "50", "Y Max must be higher than Y Min"},
        {CanAxis::Temperature, "Temp-Axis", "0", "hot", "Y Max must be higher than Y Min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + (" " + c.minimum + ".." + c.maximum));
        // The file is removed each case, so sectionExists reflects only this case.
        std::filesystem::remove(options);
        dialogs.messages.clear();
        host.minima = {};
        host.spans = {};
        graph->axisLimitsChanged(c.axis, c.minimum, c.maximum);
        const auto a = static_cast<size_t>(c.axis);
        ASSERT_TRUE(host.minima[a]) << "the minimum is applied in any case";
        EXPECT_DOUBLE_EQ(*host.minima[a], std::stod(c.minimum));
        platform::IniFile ini(options);
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            ASSERT_TRUE(host.spans[a]);
            // The span is maximum minus minimum: 4000.5 − 100 = 3900.5.
            EXPECT_DOUBLE_EQ(*host.spans[a], std::stod(c.maximum) - std::stod(c.minimum));
            EXPECT_EQ(ini.readString(c.section, "Ymin", "?"), c.minimum);
            EXPECT_EQ(ini.readString(c.section, "Ymax", "?"), c.maximum);
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
            EXPECT_FALSE(host.spans[a]);
            EXPECT_FALSE(ini.sectionExists(c.section));
        }
    }
}

TEST_F(CanGraphTest, RecordingWritesHeaderAndALinePerTick) {
    graph->FormShow();
    setup.ComboBox1.select(k100ms);
    record("run");  // the extension is added
    EXPECT_EQ(host.caption, "Stop");
    EXPECT_EQ(dialogs.filters, std::vector<std::string>{"CAN recordings (*.ltt)"});
    can.inject(frameOf(416, 10000, 1000));
    // Lines at 100 and 200 ms hold the first frame. The second frame then gives the 300 ms line:
    // −2500 × 0.001 = −2.5 and 15 × 0.1 = 1.5.
    rt.advance(250);
    can.inject(frameOf(416, -2500, 15));
    rt.advance(100);
    graph->Save1Click();
    EXPECT_EQ(host.caption, "Record");
    EXPECT_FALSE(graph->recording());
    EXPECT_EQ(graph->Timer2->interval(), 5000);
    EXPECT_FALSE(graph->Timer2->enabled());

    const auto lines = linesOf(readFile(dir + "/run.ltt"));
    ASSERT_EQ(lines.size(), 4u);
    // The time column is right-aligned in 15 characters; rows 2 to 15 are unset and write 0.000.
    EXPECT_EQ(lines[0].substr(0, 40), "time\tTorque1 FilterA / Nm\tSpeed B / rpm\t");
    std::string zeros;
    for (int i = 2; i < 16; ++i) zeros += "\t     0.000";
    EXPECT_EQ(lines[1], "            100\t    10.000\t   100.000" + zeros);
    EXPECT_EQ(lines[2], "            200\t    10.000\t   100.000" + zeros);
    EXPECT_EQ(lines[3], "            300\t    -2.500\t     1.500" + zeros);
}

// The Watchtimer ticks at whole seconds of its own; a recording started at
// any moment between them ends at the first tick that finds more than 10
// seconds recorded: 11 to 12 seconds after its start.
TEST_F(CanGraphTest, CountdownEndsTheRecordingAfterElevenToTwelveSeconds) {
    // Starts just after, midway between and just before the Watchtimer's whole seconds.
    for (const int offsetMs : {1, 300, 999}) {
        SCOPED_TRACE(offsetMs);
        setup.Edit17.setText("10");
        rt.advance(offsetMs);
        record("count" + std::to_string(offsetMs) + ".ltt");
        ASSERT_TRUE(graph->recording());
        const int64_t start = rt.nowMs();
        // Runs virtual time until the recording stops, giving up after 20000 ms.
        ASSERT_TRUE(rt.runUntil([&] { return !graph->recording(); }, 20000));
        const int64_t took = rt.nowMs() - start;
        EXPECT_GE(took, 11000);
        EXPECT_LE(took, 12000);
        EXPECT_EQ(host.caption, "Record");
        // Realign with the Watchtimer's next second for the next case.
        rt.advance(1000 - rt.nowMs() % 1000);
    }
}

TEST_F(CanGraphTest, ClockShowsTheTimeLeft) {
    // After one tick one second is recorded, so 3724 s are left: 1 h, 2 min, 4 s.
    setup.Edit17.setText("3725");  // 1 h 2 min 5 s
    record("clock.ltt");
    rt.advance(1000);
    ASSERT_TRUE(host.clock.hours && host.clock.minutes && host.clock.seconds);
    EXPECT_EQ(*host.clock.hours, 1);
    EXPECT_EQ(*host.clock.minutes, 2);
    EXPECT_EQ(*host.clock.seconds, 4);
    EXPECT_EQ(graph->recordSeconds(), 1);

    // Without a countdown the time left is negative: nothing is in range.
    setup.Edit17.setText("0");
    // With 0 set and 2 s recorded, −2 s are left: hours and minutes come out 0, and seconds are
    // not shown.
    rt.advance(1000);
    EXPECT_EQ(host.clock.hours, 0);
    EXPECT_EQ(host.clock.minutes, 0);
    EXPECT_FALSE(host.clock.seconds.has_value());
}

TEST_F(CanGraphTest, OverwriteQuestionAndUnwritablePlace) {
    const std::string path = dir + "/old.ltt";
    std::ofstream(path) << "keep";
    // No button is queued, so the answer is No and the old content stays.
    record("old.ltt");  // no answer: No
    EXPECT_EQ(dialogs.questions,
              std::vector<std::string>{"The file already exists|Do you want to overwrite it?"});
    EXPECT_FALSE(graph->recording());
    EXPECT_EQ(readFile(path), "keep");

    dialogs.buttons.push_back(DialogButton::Yes);
    record("old.ltt");
    EXPECT_TRUE(graph->recording());
    graph->Save1Click();
    EXPECT_EQ(readFile(path).substr(0, 5), "time\t");

    // The directory does not exist, so opening fails and the caption stays "Record".
    record("no-such-dir/new.ltt");
    EXPECT_FALSE(graph->recording());
    EXPECT_EQ(dialogs.messages.back(), "Cannot open file");
    EXPECT_EQ(host.caption, "Record");

    // The file queue is empty, so the dialog returns nullopt.
    graph->Save1Click();  // the file dialog cancelled: nothing
    EXPECT_FALSE(graph->recording());
}

TEST_F(CanGraphTest, AFailedWriteEndsTheRecordingAndSaysSo) {
    // The header write already fails, so the recording ends within Save1Click. The message names
    // the path, followed by the error after ": ".
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A disk that is full: the file opens, nothing can be written.
    std::filesystem::create_symlink("/dev/full", dir + "/full.ltt");
    dialogs.files.push_back(dir + "/full.ltt");
    dialogs.buttons.push_back(DialogButton::Yes);
    graph->Save1Click();
    EXPECT_FALSE(graph->recording());
    EXPECT_FALSE(graph->Timer2->enabled());
    EXPECT_EQ(host.caption, "Record");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(
        dialogs.messages[0].find("The recording has ended (cannot write " + dir + "/full.ltt: "),
        std::string::npos)
        << dialogs.messages[0];
}

// Closing the window ends the recording: the file is complete and closed.
TEST_F(CanGraphTest, ClosingTheWindowEndsTheRecording) {
    graph->FormShow();
    record("closed.ltt");
    can.inject(frameOf(416, 1000, 0));
    // 1200 ms at 500 ms per line gives lines at 500 and 1000 ms; the close comes before 1500.
    rt.advance(1200);
    graph->FormClose();
    EXPECT_FALSE(graph->recording());
    EXPECT_FALSE(graph->Timer2->enabled());
    EXPECT_EQ(host.caption, "Record");
    const std::string text = readFile(dir + "/closed.ltt");
    const auto lines = linesOf(text);
    ASSERT_EQ(lines.size(), 3u);  // header, 500 ms, 1000 ms
    rt.advance(2000);
    EXPECT_EQ(readFile(dir + "/closed.ltt"), text) << "nothing is written after closing";
}

// The adapter goes while recording: the frames it still had are decoded,
// one last line holds them, the file is closed and the window says why.
TEST_F(CanGraphTest, VanishingAdapterEndsTheRecordingWithNothingLost) {
    graph->FormShow();
    record("gone.ltt");
    can.inject(frameOf(416, 1000, 0));
    // 600 ms gives the 500 ms line with 1.000. The 7000 frame is queued before the adapter
    // vanishes, and the next 10 ms tick decodes it into the last line.
    rt.advance(600);
    can.inject(frameOf(416, 7000, 0));
    can.vanish();
    rt.advance(10);
    EXPECT_FALSE(graph->recording());
    EXPECT_FALSE(graph->Timer1->enabled());
    EXPECT_FALSE(can.isOpen());
    EXPECT_EQ(host.status.problem, "CAN adapter lost");
    EXPECT_EQ(host.caption, "Record");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("CAN adapter lost"), std::string::npos);
    const auto lines = linesOf(readFile(dir + "/gone.ltt"));
    ASSERT_EQ(lines.size(), 3u);
    // Characters 15 to 25 are the tab and the torque field after the 15-wide time.
    EXPECT_EQ(lines[1].substr(15, 11), "\t     1.000");
    EXPECT_EQ(lines[2].substr(15, 11), "\t     7.000");
    rt.advance(2000);
    EXPECT_EQ(host.status.problem, "CAN adapter lost") << "still shown a second later";
}

TEST_F(CanGraphTest, BusErrorEndsTheRecordingButReadingGoesOn) {
    graph->FormShow();
    record("buserror.ltt");
    // Each frame adds a torque point and then a speed point, so the torque point is second from
    // last.
    rt.advance(600);
    can.raiseBusError();
    rt.advance(10);
    EXPECT_FALSE(graph->recording());
    EXPECT_EQ(host.status.problem, "CAN bus error");
    EXPECT_TRUE(graph->Timer1->enabled());
    can.inject(frameOf(416, 3000, 0));
    rt.advance(10);
    ASSERT_GE(host.points.size(), 2u);
    EXPECT_EQ(host.points[host.points.size() - 2].channel, 0);
    EXPECT_DOUBLE_EQ(host.points[host.points.size() - 2].value, 3.0);
}

// At a recording interval of 50 ms or less only every 10th value is plotted;
// the recording itself still gets every value.
TEST_F(CanGraphTest, FastRecordingThinsThePlot) {
    graph->FormShow();
    setup.ComboBox1.select(k10ms);
    record("fast.ltt");
    // Thirty frames in one 10 ms tick give torques 1 to 30; every 10th value is plotted, giving
    // 10, 20 and 30.
    for (int i = 1; i <= 30; ++i) can.inject(frameOf(416, i * 1000, 0));
    rt.advance(10);
    std::vector<double> torque;
    for (const Point& p : host.points)
        if (p.channel == 0) torque.push_back(p.value);
    EXPECT_EQ(torque, (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_DOUBLE_EQ(graph->latestValues()[0], 30.0);
}

TEST_F(CanGraphTest, StatusLineCountsRateLossAndLoad) {
    graph->FormShow();
    // A queue of 100 drops 3 of 103 frames. The load is 100 × 111 bits = 11100 bits out of 500000,
    // which is 2.22 %. A second with no frames brings the rate and load back to 0.
    can.setQueueCapacity(100);
    for (int i = 0; i < 103; ++i) can.inject(frameOf(416, i, i));
    rt.advance(1000);
    EXPECT_EQ(host.status.dataRate, 100);
    EXPECT_EQ(host.status.framesLost, 3u);
    // 100 frames of 111 bits in a second on a 500 kbit/s bus.
    EXPECT_NEAR(host.status.busLoad, 2.22, 1e-9);
    EXPECT_EQ(torvex::canStatusText(host.status),
              "Data rate: 100 frames/s    Frames lost: 3    Bus load: 2.2 %");
    rt.advance(1000);
    EXPECT_EQ(host.status.dataRate, 0);
    EXPECT_EQ(host.status.busLoad, 0);
}

TEST(CanFrameBits, CountsTheFrameWithoutStuffing) {
    CanFrame f;
    f.length = 8;
    // Eight data bytes add 64 bits (111 − 47); type 2 adds 20 bits (131 − 111).
    EXPECT_EQ(torvex::canFrameBits(f), 111);
    f.length = 0;
    EXPECT_EQ(torvex::canFrameBits(f), 47);
    f.type = 2;
    f.length = 8;
    EXPECT_EQ(torvex::canFrameBits(f), 131);
}

TEST_F(CanGraphTest, TorqueZeroFrame) {
    graph->FormShow();
    receiveIdentifier.setText("500");
    graph->orque01Click();
    ASSERT_EQ(can.written().size(), 1u);
    const CanFrame& f = can.written().front();
    EXPECT_EQ(f.id, 500u);
    EXPECT_EQ(f.type, 0);
    EXPECT_EQ(f.length, 8);
    // Bytes 4..7 hold 1201 little-endian: 0x04B1. Bytes 0..3 are zero.
    const std::array<uint8_t, 8> bytes = {0, 0, 0, 0, 0xB1, 0x04, 0, 0};  // 1201
    EXPECT_EQ(f.data, bytes);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CanGraphTest, TorqueZeroNotSentSaysWhy) {
    struct Case {
        std::string id;
        bool open;
        std::string says;
    };
    // 2048 is one past the largest 11-bit identifier, 2047.
    const Case cases[] = {
        {"abc", true, "Torque=0 not sent: the Receive Identifier \"abc\" is not a CAN identifier"},
        {"", true, "Torque=0 not sent: the Receive Identifier \"\" is not a CAN identifier"},
        {"2048", true,
         "Torque=0 not sent: the Receive Identifier \"2048\" is not a CAN identifier"},
        {"500", false, "Torque=0 not sent: the CAN adapter is not ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The closed case comes last, because FormClose closes the adapter for whatever follows.
        if (c.open)
            graph->FormShow();
        else
            graph->FormClose();
        dialogs.messages.clear();
        receiveIdentifier.setText(c.id);
        graph->orque01Click();
        EXPECT_TRUE(can.written().empty());
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.says});
    }
}

TEST_F(CanGraphTest, ClearAndZoomReachThePlot) {
    graph->FormShow();
    can.inject(frameOf(416, 1, 1));
    rt.advance(10);
    ASSERT_FALSE(host.points.empty());
    graph->ClearAll1Click();
    EXPECT_TRUE(host.points.empty());
    // Zoom to fit reaches the host as one fitTimeAxis call.
    graph->Zoomtofit1Click();
    EXPECT_EQ(host.fits, 1);
}

}  // namespace

namespace {

// The settings cannot be written (their directory is a file): said, not lost
// silently.
TEST_F(CanGraphTest, UnwritableSettingsAreReported) {
    const std::string notADir = dir + "/file";
    std::ofstream(notADir) << "x";
    // This graph has no host, and its settings path lies under a file, so every save fails.
    CanGraph other(rt, can, dialogs, setup, receiveIdentifier, notADir);
    other.timeWindowClick(0);
    other.axisLimitsChanged(CanAxis::Speed, "0", "100");
    const std::string says = "Cannot write " + notADir + "/OptionCAN.ini";
    // timeWindowClick(0) shows the sample rate first and then its save failure; the axis change
    // adds the third message.
    ASSERT_EQ(dialogs.messages.size(), 3u);  // the sample rate, then the two failures
    EXPECT_EQ(dialogs.messages[1], says);
    EXPECT_EQ(dialogs.messages[2], says);
}

}  // namespace
