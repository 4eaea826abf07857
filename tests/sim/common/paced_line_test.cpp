// The paced line between a terminal (which passes bytes at once) and a
// device, on virtual time: bytes take their character time at the host's
// rate both ways, the end of a burst arrives on time, a rate change does not
// reach bytes already sent, a closed port loses what was on the wire.

#include "sim/common/paced_line.h"

#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Arrival {
    int64_t us;
    uint8_t value;
    int baud;  // the host's rate as the receiver saw it
};

// What a terminal is to the line: bytes the device sends arrive at once.
class InstantTerminal : public platform::DeviceLine {
public:
    explicit InstantTerminal(platform::VirtualRuntime& rt) : rt_(rt) {}
    void send(const uint8_t* data, size_t size) override {
        for (size_t i = 0; i < size; ++i) arrived.push_back({rt_.nowUs(), data[i], 0});
    }
    using DeviceLine::send;
    platform::Runtime& runtime() override { return rt_; }
    platform::LineSettings hostSettings() const override { return settings; }
    bool hostOpen() const override { return true; }

    platform::LineSettings settings;
    std::vector<Arrival> arrived;

private:
    platform::VirtualRuntime& rt_;
};

// Records what arrives; answers "?" with `answer`.
class Device : public platform::SerialDevice {
public:
    void receive(uint8_t value) override {
        arrived.push_back({line_->runtime().nowUs(), value, line_->hostSettings().baud});
        if (value == '?') line_->send(answer);
    }
    std::string answer = "ok";
    std::vector<Arrival> arrived;
};

platform::LineSettings Line(int baud, platform::StopBits stopBits) {
    platform::LineSettings s;
    s.baud = baud;
    s.stopBits = stopBits;
    return s;
}

class PacedLineTest : public ::testing::Test {
protected:
    void SetUp() override { paced.attach(terminal); }

    void hostWrites(const std::string& text) {
        for (char c : text) paced.receive(static_cast<uint8_t>(c));
    }

    platform::VirtualRuntime rt;
    InstantTerminal terminal{rt};
    Device device;
    sim::PacedLine paced{device};
};

struct RateCase {
    std::string name;
    platform::LineSettings settings;
    double characterUs;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class PacedLineRates : public PacedLineTest, public ::testing::WithParamInterface<RateCase> {};

// Each byte reaches the device when its stop bit would, never before, and the
// last of a burst to the microsecond: the device's answer times count from it.
TEST_P(PacedLineRates, BytesArriveOneCharacterTimeApart) {
    terminal.settings = GetParam().settings;
    const std::string burst(300, 'x');
    hostWrites(burst);
    rt.advance(2000);

    ASSERT_EQ(device.arrived.size(), burst.size());
    const double character = GetParam().characterUs;
    for (size_t i = 0; i < burst.size(); ++i) {
        const double due = static_cast<double>(i + 1) * character;
        EXPECT_GE(static_cast<double>(device.arrived[i].us), std::floor(due)) << "byte " << i;
        EXPECT_LE(static_cast<double>(device.arrived[i].us), due + sim::PacedLine::kSliceUs + 1.0)
            << "byte " << i << " held back beyond a slice";
    }
    EXPECT_NEAR(static_cast<double>(device.arrived.back().us), 300 * character, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PacedLineRates,
    ::testing::Values(
        RateCase{"Baud9600_8N1", Line(9600, platform::StopBits::One), 1e6 / 960},
        RateCase{"Baud115200_8N2", Line(115200, platform::StopBits::Two), 11e6 / 115200},
        RateCase{"Baud923076_8N2", Line(923076, platform::StopBits::Two), 11e6 / 923076}),
    [](const auto& info) { return info.param.name; });

TEST_F(PacedLineTest, AnswerReachesTheHostAfterItsCharacterTimes) {
    terminal.settings = Line(115200, platform::StopBits::Two);  // 95.5 us a character
    device.answer = std::string(40, 'a');
    hostWrites("?");
    rt.advance(20);

    ASSERT_EQ(terminal.arrived.size(), 40u);
    // The question's character, then forty of the answer's.
    EXPECT_NEAR(static_cast<double>(terminal.arrived.back().us), 41 * 11e6 / 115200, 2.0);
    EXPECT_GE(terminal.arrived.front().us, 2 * 95);
}

TEST_F(PacedLineTest, BytesKeepTheRateTheyWereSentWith) {
    terminal.settings = Line(9600, platform::StopBits::One);
    hostWrites("ab");
    terminal.settings = Line(115200, platform::StopBits::Two);  // changed while on the wire
    hostWrites("c");
    rt.advance(20);

    ASSERT_EQ(device.arrived.size(), 3u);
    EXPECT_EQ(device.arrived[0].baud, 9600);
    EXPECT_EQ(device.arrived[1].baud, 9600);
    EXPECT_EQ(device.arrived[2].baud, 115200);
    EXPECT_EQ(paced.hostSettings().baud, 115200) << "outside a delivery the host's own";
}

TEST_F(PacedLineTest, AClosedPortLosesWhatWasOnTheWire) {
    terminal.settings = Line(9600, platform::StopBits::One);
    device.answer = std::string(20, 'a');
    hostWrites("?xyz");
    rt.advance(3);  // the "?" is through, its answer and "xyz" on the way
    ASSERT_EQ(device.arrived.size(), 2u);
    paced.hostClosed();
    rt.advance(100);
    EXPECT_EQ(device.arrived.size(), 2u);
    EXPECT_LE(terminal.arrived.size(), 2u);

    paced.hostOpened();
    const size_t before = terminal.arrived.size();
    hostWrites("?");
    rt.advance(100);
    EXPECT_EQ(device.arrived.back().value, '?');
    EXPECT_EQ(terminal.arrived.size(), before + 20);
}

TEST_F(PacedLineTest, AHostWithoutARatePassesBytesAtOnce) {
    terminal.settings.baud = 0;
    hostWrites("abc");
    rt.advance(1);
    ASSERT_EQ(device.arrived.size(), 3u);
    EXPECT_EQ(device.arrived.back().us, 0);
}

}  // namespace
