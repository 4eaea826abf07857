// The production test's procedures against the stator and bench multimeter
// simulators on virtual time: the multimeter exchange, Messen's limits and
// colours, Abort, a closed meter port, Kalibrieren's keys and typed values,
// stromtest.
#include "platform/text_format.h"
#include "production_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

using torvex::MultimeterLink;
using Verdict = torvex::TestFieldControl::Verdict;

namespace {

// The requests Messen writes to the stator's test codes, in order.
std::vector<std::string> testCodeWrites(const std::vector<std::string>& requests) {
    // Keeps only the requests that begin with "$33" or "$30", in order, and drops everything else
    // the stator was sent.
    std::vector<std::string> out;
    for (const std::string& r : requests)
        if (r.rfind("$33", 0) == 0 || r.rfind("$30", 0) == 0) out.push_back(r);
    return out;
}

// Output A steps from -10 to +10 V in 21 writes ("$333-10<CR>" to "$33310<CR>"), then B does the
// same with "$334", then C steps 1 to 5 V with "$335". Six writes follow that set each of the
// three "$30" codes to 1 and then 0. lastA = 10 stops A at "$3330<CR>" and leaves out B and C, but
// not the final six.
std::vector<std::string> expectedMessenWrites(int lastA = 20) {
    std::vector<std::string> out;
    for (int p = 0; p <= lastA; ++p) out.push_back("$333" + std::to_string(p - 10) + "<CR>");
    if (lastA < 20) {
        // Aborted: no B and C sweeps.
    } else {
        for (int p = 0; p <= 20; ++p) out.push_back("$334" + std::to_string(p - 10) + "<CR>");
        for (int p = 1; p <= 5; ++p) out.push_back("$335" + std::to_string(p) + "<CR>");
    }
    for (int j = 1; j <= 3; ++j) {
        out.push_back("$30" + std::to_string(j) + "1<CR>");
        out.push_back("$30" + std::to_string(j) + "0<CR>");
    }
    return out;
}

// ---------------------------------------------------------------- get_seriell2

struct ExchangeCase {
    const char* name;
    sim::dmm::Faults faults;
    double value;
    bool ok;
    int minMs, maxMs;  // how long the "read?" took
};
void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

class MultimeterExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(MultimeterExchange, ReadGivesValueOrZeroWithinFiveSeconds) {
    const ExchangeCase& c = GetParam();
    ProductionWorld w;
    w.bend = [](int, double) { return 4.98765432; };
    MultimeterLink& link = w.test.multimeter();
    double value = -1;
    int tag = -1;
    // A configure command goes first so the "read?" finds the channel set up. The faults are
    // applied only afterwards, so they affect the read alone.
    link.get_seriell2("conf:volt 10, 0.0001, (@101)", value, tag);
    w.meter.faults() = c.faults;
    // Virtual time makes the measured duration exact, without the test really waiting.
    const int64_t start = w.runtime.nowMs();
    link.get_seriell2("read?", value, tag);
    const int64_t took = w.runtime.nowMs() - start;
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(link.lastStatus().ok(), c.ok) << link.lastStatus().reason();
    EXPECT_GE(took, c.minMs);
    EXPECT_LE(took, c.maxMs);
}

// Sets the three fault switches that one case needs.
sim::dmm::Faults faults(bool silent, bool garbage, int slowMs) {
    sim::dmm::Faults f;
    f.silent = silent;
    f.garbage = garbage;
    f.slowMs = slowMs;
    return f;
}

// A silent or too-slow meter ends at the five-second limit with 0 and a failed status. Garbage
// fails about as quickly as a good answer.
const ExchangeCase kExchanges[] = {
    // 6 characters at 10 ms, the 200 ms look, the 40 ms reading.
    {"Answer", faults(false, false, 0), 4.98765432, true, 260, 400},
    {"SlowButInTime", faults(false, false, 4000), 4.98765432, true, 4000, 4500},
    {"Silent", faults(true, false, 0), 0.0, false, 5000, 5200},
    {"TooSlow", faults(false, false, 6000), 0.0, false, 5000, 5200},
    {"Garbage", faults(false, true, 0), 0.0, false, 260, 400},
};
INSTANTIATE_TEST_SUITE_P(Cases, MultimeterExchange, ::testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultimeterExchangeClosed, ReturnsAtOnceKeepingValueAndTag) {
    ProductionWorld w;
    // With the test port closed, get_seriell2 returns without any virtual time passing, leaves
    // value and tag as they were, and sends nothing even after 100 ms.
    w.connection.closeTestPort();
    double value = 1.5;
    int tag = 7;
    const int64_t start = w.runtime.nowMs();
    w.test.multimeter().get_seriell2("read?", value, tag);
    EXPECT_EQ(w.runtime.nowMs(), start);
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_EQ(tag, 7);
    w.runtime.advance(100);
    EXPECT_TRUE(w.meterCommands().empty());
}

TEST(MultimeterExchangeCommand, IsSentAsTypedAndLeavesZero) {
    ProductionWorld w;
    double value = 1.5;
    int tag = 7;
    // Unlike "read?", this text is written to the meter verbatim, quotes included, and value is
    // set to 0.
    w.test.multimeter().get_seriell2("Func \"Curr\"", value, tag);
    w.runtime.advance(100);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_EQ(w.meterCommands(), std::vector<std::string>{"Func \"Curr\""});
}

// ---------------------------------------------------------------- Messen

TEST(Messen, GoodStatorAllGreenAndEveryTestCodeSent) {
    ProductionWorld w;
    // With plain wiring every reading equals what was set, and the click returns true once the run
    // is done.
    ASSERT_TRUE(w.test.Messen1011Click());
    for (int p = 0; p <= 20; ++p) {
        // Step p sets outputs A and B to p - 10 V, shown with four decimals in fields p + 1 and p
        // + 29. For example, p = 0 gives "-10.0000" in fields 1 and 29.
        const std::string volts = platform::formatFixed(p - 10, 4);
        EXPECT_EQ(w.field(p + 1).text(), volts) << "Edit" << p + 1;
        EXPECT_EQ(w.field(p + 1).verdict(), Verdict::Green) << "Edit" << p + 1;
        EXPECT_EQ(w.field(p + 29).text(), volts) << "Edit" << p + 29;
        EXPECT_EQ(w.field(p + 29).verdict(), Verdict::Green) << "Edit" << p + 29;
    }
    for (int p = 1; p <= 5; ++p) {
        // Output C's five steps, 1 to 5 V, land in fields 50 to 54.
        EXPECT_EQ(w.field(p + 49).text(), platform::formatFixed(p, 4));
        EXPECT_EQ(w.field(p + 49).verdict(), Verdict::Green);
    }
    for (int n : {94, 96, 98}) {
        // Each digital output shows 5.0 in fields 94, 96 and 98 and 0.0 in the field after each,
        // with one decimal.
        EXPECT_EQ(w.field(n).text(), "5.0") << "Edit" << n;
        EXPECT_EQ(w.field(n).verdict(), Verdict::Green) << "Edit" << n;
        EXPECT_EQ(w.field(n + 1).text(), "0.0") << "Edit" << n + 1;
        EXPECT_EQ(w.field(n + 1).verdict(), Verdict::Green) << "Edit" << n + 1;
    }
    // The reset check colours only a fault.
    EXPECT_EQ(w.field(100).text(), "0.0");
    EXPECT_EQ(w.field(100).verdict(), Verdict::None);
    // Rest ripple 0.002 V RMS, 1.41 x 2 of it.
    EXPECT_EQ(w.field(101).text(), "0.006");
    EXPECT_EQ(w.field(101).verdict(), Verdict::Green);
    // The full sweep order is compared, and exactly one message is shown during the run.
    EXPECT_EQ(testCodeWrites(w.statorRequests()), expectedMessenWrites());
    EXPECT_EQ(w.messages, std::vector<std::string>{"Statortest: Reset Taster Status druecken"});
}

TEST(Messen, SetsUpEachChannelAsTheMeterExpects) {
    ProductionWorld w;
    ASSERT_TRUE(w.test.Messen1011Click());
    const auto commands = w.meterCommands();
    const std::vector<std::string> outputA = {
        "*rst", "conf:volt 10, 0.0001, (@101)", "rout:mon (@101)", "rout:mon:stat on", "meas?",
        "read?"};
    ASSERT_GE(commands.size(), outputA.size());
    // The first six commands set channel 101 up for DC volts. The last nine set channel 105 up for
    // AC volts and read it four times.
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 6), outputA);
    const std::vector<std::string> noise = {"*rst",
                                            "conf:volt:AC 10, 0.0001, (@105)",
                                            "rout:mon (@105)",
                                            "rout:mon:stat on",
                                            "meas?",
                                            "read?",
                                            "read?",
                                            "read?",
                                            "read?"};
    ASSERT_GE(commands.size(), noise.size());
    EXPECT_EQ(std::vector<std::string>(commands.end() - 9, commands.end()), noise);
}

struct ColourCase {
    const char* name;
    int channel;
    double wired;    // what the stator puts out
    double reading;  // what the meter reads instead
    int field;
    const char* text;
    Verdict verdict;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class MessenColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MessenColour, FieldShowsReadingAgainstItsLimit) {
    const ColourCase& c = GetParam();
    ProductionWorld w;
    // Only the reading at the wired voltage on the chosen channel changes, so exactly one field
    // moves against its limit.
    w.bend = [&c](int channel, double v) {
        return channel == c.channel && std::abs(v - c.wired) < 1e-9 ? c.reading : v;
    };
    ASSERT_TRUE(w.test.Messen1011Click());
    EXPECT_EQ(w.field(c.field).text(), c.text);
    EXPECT_EQ(w.field(c.field).verdict(), c.verdict);
}

// A and B allow 5 mV, inclusive. 9.9950 at +10 V and -10.0049 at -10 V are green, while 9.9940,
// -9.9949 at -10 V and 0.0051 at 0 V are red. C allows 20 mV: 4.98 at 5 V is green, 1.0201 at 1 V
// is red. Digital readings show one decimal: on at 4.4 is red, on at 5.5 green, off at 0.6 red.
const ColourCase kColours[] = {
    {"APlus10Off38mVGreen", 101, 10, 9.9962, 21, "9.9962", Verdict::Green},
    {"APlus10Off60mVRed", 101, 10, 9.9940, 21, "9.9940", Verdict::Red},
    {"AOnTheLimitGreen", 101, 10, 9.9950, 21, "9.9950", Verdict::Green},
    {"AMinus10JustOverRed", 101, -10, -9.9949, 1, "-9.9949", Verdict::Red},
    {"BMinus10HighGreen", 102, -10, -10.0049, 29, "-10.0049", Verdict::Green},
    {"BZeroRed", 102, 0, 0.0051, 39, "0.0051", Verdict::Red},
    {"C5VOnTheWiderLimitGreen", 103, 5, 4.98, 54, "4.9800", Verdict::Green},
    {"C1VPastTheWiderLimitRed", 103, 1, 1.0201, 50, "1.0201", Verdict::Red},
    {"DigitalOnLowRed", 108, 5, 4.4, 94, "4.4", Verdict::Red},
    {"DigitalOnHighGreen", 109, 5, 5.5, 96, "5.5", Verdict::Green},
    {"DigitalOffHighRed", 110, 0, 0.6, 99, "0.6", Verdict::Red},
};
INSTANTIATE_TEST_SUITE_P(Cases, MessenColour, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Messen, OutputStuckAfterResetKeepsResetFieldRed) {
    ProductionWorld w;
    // Output 1 does not drop after the reset; 2 and 3 do.
    int readsOf108 = 0;
    // w.messages stays empty until the reset prompt, so readings of 108 before it are real and
    // every one after it is 5.0.
    w.bend = [&](int channel, double v) {
        if (channel != 108) return v;
        ++readsOf108;
        return w.messages.empty() ? v : 5.0;
    };
    ASSERT_TRUE(w.test.Messen1011Click());
    ASSERT_GT(readsOf108, 0);
    // The last check (output 3) shows 0.0; the colour of output 1's stays.
    EXPECT_EQ(w.field(100).text(), "0.0");
    EXPECT_EQ(w.field(100).verdict(), Verdict::Red);
}

TEST(Messen, AbortStopsTheSweepsOnlyAndNextRunClearsIt) {
    ProductionWorld w;
    // The tester presses Abort while output A stands at 0 V.
    w.bend = [&w](int channel, double v) {
        const auto requests = w.statorRequests();
        // The abort is raised while channel 101 is read just after the stator was told 0 V, that
        // is at step p = 10.
        if (channel == 101 && !requests.empty() && requests.back() == "$3330<CR>")
            w.test.TestAbort = true;
        return v;
    };
    ASSERT_TRUE(w.test.Messen1011Click());
    EXPECT_TRUE(w.test.TestAbort);
    // Fields 1 to 11 (-10 to 0 V) hold readings, while 12 to 21 and all of B and C stay empty. The
    // digital checks, the ripple field and the single message still happen.
    for (int n = 1; n <= 11; ++n) EXPECT_FALSE(w.field(n).text().empty()) << "Edit" << n;
    for (int n = 12; n <= 21; ++n) EXPECT_TRUE(w.field(n).text().empty()) << "Edit" << n;
    for (int n = 29; n <= 54; ++n) EXPECT_TRUE(w.field(n).text().empty()) << "Edit" << n;
    EXPECT_EQ(testCodeWrites(w.statorRequests()), expectedMessenWrites(10));
    for (int n : {94, 95, 96, 97, 98, 99, 101})
        EXPECT_EQ(w.field(n).verdict(), Verdict::Green) << "Edit" << n;
    EXPECT_EQ(w.messages.size(), 1u);

    // A second run with plain wiring clears TestAbort and reaches C's last field, "5.0000" in
    // field 54.
    w.bend = nullptr;
    ASSERT_TRUE(w.test.Messen1011Click());
    EXPECT_FALSE(w.test.TestAbort);
    EXPECT_EQ(w.field(54).text(), "5.0000");
}

TEST(Messen, ClosedMeterPortShowsLastReadingAndStillSetsTheStator) {
    ProductionWorld w;
    // A last good reading, 12.3 mA, from stromtest.
    w.bend = [](int channel, double v) { return channel == 121 ? 0.0123 : v; };
    ASSERT_TRUE(w.test.stromtest1Click());
    w.connection.closeTestPort();
    // With the meter port closed, every reading repeats 0.0123, so fields 1 (-10 V) and 11 (0 V)
    // are red. Ripple is 0.0123 * 1.41 * 2 = 0.0347, shown as "0.035". The stator still gets every
    // test code.
    ASSERT_TRUE(w.test.Messen1011Click());
    EXPECT_EQ(w.field(1).text(), "0.0123");
    EXPECT_EQ(w.field(1).verdict(), Verdict::Red);
    EXPECT_EQ(w.field(11).text(), "0.0123");
    EXPECT_EQ(w.field(11).verdict(), Verdict::Red);
    EXPECT_EQ(w.field(101).text(), "0.035");
    EXPECT_EQ(testCodeWrites(w.statorRequests()), expectedMessenWrites());
}

TEST(Messen, ClosedMeterPortBeforeAnyReadingShowsZero) {
    ProductionWorld w;
    w.connection.closeTestPort();
    ASSERT_TRUE(w.test.Messen1011Click());
    // With no earlier reading the value is 0. That matches the 0 V step in field 11 but not +10 V
    // in field 21.
    EXPECT_EQ(w.field(11).text(), "0.0000");
    EXPECT_EQ(w.field(11).verdict(), Verdict::Green);  // 0 V set
    EXPECT_EQ(w.field(21).verdict(), Verdict::Red);
}

TEST(Messen, SecondStartWhileRunningIsRefused) {
    ProductionWorld w;
    std::vector<bool> started;
    // The first reading happens mid-run, so stromtest and a second Messen started from inside it
    // must return false. Only that first reading records anything.
    w.bend = [&](int, double v) {
        if (started.empty()) {
            started.push_back(w.test.running());
            started.push_back(w.test.stromtest1Click());
            started.push_back(w.test.Messen1011Click());
        }
        return v;
    };
    ASSERT_TRUE(w.test.Messen1011Click());
    EXPECT_EQ(started, (std::vector<bool>{true, false, false}));
    // running() drops back to false once the run has returned.
    EXPECT_FALSE(w.test.running());
}

// ---------------------------------------------------------------- Kalibrieren

TEST(Kalibrieren, TypesEachMeasuredValueIntoTheStatorsScreens) {
    ProductionWorld w;
    w.bend = [](int channel, double v) {
        switch (channel) {
            case 101:
                return 4.98765432;
            case 102:
                return -5.01234;
            case 103:
                return 2.5;
            case 121:
                return 0.01234567;
            default:
                return v;
        }
    };
    ASSERT_TRUE(w.test.Kalibrieren1Click());
    // Readings show four decimals: channel 101 as 4.9877 in 73 and 74, 102 as -5.0123, and 103 as
    // 2.5000. The current 0.01234567 A times 1000 shows as 12.3457 in 79 to 81. None is coloured.
    const std::pair<int, const char*> fields[] = {
        {73, "4.9877"}, {74, "4.9877"},  {75, "-5.0123"}, {76, "-5.0123"}, {77, "2.5000"},
        {78, "2.5000"}, {79, "12.3457"}, {80, "12.3457"}, {81, "12.3457"}};
    for (const auto& [n, text] : fields) {
        EXPECT_EQ(w.field(n).text(), text) << "Edit" << n;
        EXPECT_EQ(w.field(n).verdict(), Verdict::None) << "Edit" << n;
    }
    std::string keys;
    // The stator log's Stray entries carry the typed keys. Joined, they must match the whole key
    // stream.
    for (const auto& e : w.stator.log().entries())
        if (e.kind == sim::stator::RequestLog::Kind::Stray) keys += e.raw;
    // Each value is typed twice, each time followed by a carriage return, after the keys that
    // reach its screen. The stream ends with "eee".
    EXPECT_EQ(keys,
              "SAA4.9877\r4.9877\r"
              "eB-5.0123\r-5.0123\r"
              "eC2.5000\r2.5000\r"
              "eI12.3457\r12.3457\r"
              "eee");
    // The terminal is opened once for the whole calibration.
    EXPECT_EQ(w.terminalOpened, 1);
    EXPECT_EQ(w.messages, std::vector<std::string>{"Kalibration: Kalibration beendet"});
    const auto commands = w.meterCommands();
    const std::vector<std::string> current = {"*rst",
                                              "Func \"Curr\"",
                                              "conf:CURR 1, 7, (@121)",
                                              "rout:scan (@121)",
                                              "rout:mon (@121)",
                                              "rout:mon:stat on",
                                              "meas?"};
    // The current set-up must appear as one unbroken run somewhere in the commands. Calibration
    // uses "conf:CURR 1, 7", where stromtest uses "1, 0.001".
    EXPECT_NE(std::search(commands.begin(), commands.end(), current.begin(), current.end()),
              commands.end());
}

TEST(Kalibrieren, WithoutTorqueMeterPortStillMeasures) {
    ProductionWorld w;
    // With the torque meter port closed, the readings still fill the fields, but no keys reach the
    // stator and its log stays empty.
    w.connection.closePort();
    w.bend = [](int channel, double v) { return channel == 101 ? 1.25 : v; };
    ASSERT_TRUE(w.test.Kalibrieren1Click());
    EXPECT_EQ(w.field(73).text(), "1.2500");
    EXPECT_TRUE(w.stator.log().entries().empty());
}

// ---------------------------------------------------------------- stromtest

TEST(Stromtest, SetsTheMeterUpForCurrentAndReadsSixTimes) {
    ProductionWorld w;
    ASSERT_TRUE(w.test.stromtest1Click());
    // Six reads of channel 121 after the current set-up, and no request to the stator at all.
    const std::vector<std::string> expected = {"*rst",
                                               "Func \"Curr\"",
                                               "conf:CURR 1, 0.001, (@121)",
                                               "rout:scan (@121)",
                                               "rout:mon (@121)",
                                               "rout:mon:stat on",
                                               "read?",
                                               "read?",
                                               "read?",
                                               "read?",
                                               "read?",
                                               "read?"};
    EXPECT_EQ(w.meterCommands(), expected);
    EXPECT_TRUE(w.statorRequests().empty());
}

}  // namespace
