// The fast poll for the "Serial Graph" and the opening and closing of the
// graph windows, against the simulated stator on virtual time.
#include "monitor/monitor_world.h"

#include <algorithm>
#include <set>

using namespace torvex;

namespace {

struct FastCase {
    const char* hardware;
    std::vector<int> codes;  // one cycle
    std::set<int> channels;
};

void PrintTo(const FastCase& c, std::ostream* os) {
    *os << c.hardware;
}

class FastCycle : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastCycle, ReadsItsCodesAndPlotsTheirChannels) {
    MonitorWorld w(GetParam().hardware);
    w.fast.Serial1Click();
    w.connection.TimerMessen->stop();
    w.connection.Watchtimer->stop();  // the count stays in this second
    w.connection.ReadingsCount = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        w.fast.TimerMessenTimer();
        EXPECT_EQ(w.takeCodes(), GetParam().codes) << cycle;
    }
    std::set<int> channels;
    for (const GraphPoint& p : w.graph.points) channels.insert(p.channel);
    EXPECT_EQ(channels, GetParam().channels);
    EXPECT_EQ(w.graph.points.size(), 3 * GetParam().channels.size());
    EXPECT_EQ(w.connection.ReadingsCount, 3);
    EXPECT_TRUE(w.connection.TimerMessen->enabled());
}

INSTANTIATE_TEST_SUITE_P(Builds, FastCycle,
                         ::testing::Values(
                             // Speed by sensor A, one torque channel: never code 3.
                             FastCase{"1000001", {1, 4}, {1, 2}},
                             FastCase{"2011112", {1, 3, 2}, {1, 2, 3}},
                             FastCase{"1002000", {1, 3, 2}, {1, 2, 3}},
                             FastCase{"1000000", {1, 2}, {1, 2}}));

TEST(FastPoll, PointsCarryTheValuesReadAndRepeatThemWhenNoAnswerComes) {
    MonitorWorld w;
    w.fast.Serial1Click();
    w.fast.TimerMessenTimer();
    ASSERT_EQ(w.graph.points.size(), 2u);
    const auto m = w.stator->measurements();
    EXPECT_NEAR(w.graph.points[0].value, m.torque(0, w.runtime.nowMs()), 5);
    EXPECT_NEAR(w.graph.points[1].value, m.speedA(w.runtime.nowMs()), 20);
    EXPECT_GT(w.graph.points[1].value, 500);

    w.stator->faults().silent = true;
    w.fast.TimerMessenTimer();
    ASSERT_EQ(w.graph.points.size(), 4u);
    EXPECT_EQ(w.graph.points[2].value, w.graph.points[0].value);
    EXPECT_EQ(w.graph.points[3].value, w.graph.points[1].value);
}

TEST(FastPoll, ReadingsPerSecondChangesOncePerSecond) {
    MonitorWorld w;
    struct Sampler : StatorConnection::Observer {
        StatorConnection& c;
        std::vector<std::pair<int, int>> samples;  // watch tick, readings per second
        explicit Sampler(StatorConnection& conn) : c(conn) {}
        void watchTicked() override { samples.emplace_back(c.WatchTick, c.ReadingsPerSecond); }
    } sampler(w.connection);
    w.connection.addObserver(sampler);
    w.connection.WatchTick = 0;
    w.connection.ReadingsCount = 0;
    w.fast.Serial1Click();
    w.runtime.advance(3050);
    w.connection.removeObserver(sampler);

    ASSERT_GE(sampler.samples.size(), 30u);
    int changes = 0;
    for (size_t i = 1; i < sampler.samples.size(); ++i) {
        if (sampler.samples[i].second == sampler.samples[i - 1].second) continue;
        ++changes;
        EXPECT_EQ(sampler.samples[i].first % 10, 0)
            << "changed at tick " << sampler.samples[i].first;
    }
    EXPECT_GE(changes, 1);
    // Two requests of about 60 ms each: well below the nominal 20 a second.
    EXPECT_GE(w.connection.ReadingsPerSecond, 3);
    EXPECT_LE(w.connection.ReadingsPerSecond, 12);
    ASSERT_TRUE(w.live.iIntegerOutput1.value());
    EXPECT_EQ(*w.live.iIntegerOutput1.value(), w.connection.ReadingsPerSecond);
    // The status poll, started by every request, leaves the line to the graph.
    const auto codes = w.takeCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 100), 0);
}

// Which polls run as the graph windows open and close.
TEST(FastPoll, GraphWindowsSwitchThePolls) {
    MonitorWorld w;
    StatorConnection& c = w.connection;
    c.Timer1->start();
    w.fast.Serial1Click();
    EXPECT_TRUE(c.Display1);
    EXPECT_FALSE(c.Timer1->enabled());
    EXPECT_TRUE(c.TimerMessen->enabled());

    w.fast.ShowFrequency1Click();
    EXPECT_TRUE(c.Display3);
    // Closing the graph while the Digital Display is open stops the fast poll.
    w.fast.graphClosed();
    EXPECT_FALSE(c.Display1);
    EXPECT_FALSE(c.TimerMessen->enabled());
    EXPECT_TRUE(c.Timer1->enabled());

    w.fast.Serial1Click();
    w.fast.digitalDisplayClosed();  // the graph keeps its poll
    EXPECT_FALSE(c.Display3);
    EXPECT_TRUE(c.TimerMessen->enabled());
    EXPECT_TRUE(c.Timer1->enabled());

    w.fast.graphClosed();
    w.fast.ShowFrequency1Click();
    c.TimerMessen->start();
    w.fast.digitalDisplayClosed();
    EXPECT_FALSE(c.TimerMessen->enabled());
}

// The speed sensor follows the "Hardware Version" field as it stands, not
// what the stator said at start-up.
TEST(FastPoll, TheSpeedSensorFollowsTheHardwareField) {
    MonitorWorld w;
    w.form.Hardware.setText(" 1000000 ");
    w.fast.TimerMessenTimer();
    EXPECT_EQ(w.takeCodes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(w.connection.HardwareCode, "1000000");
    w.form.Hardware.setText("1000002");
    w.fast.TimerMessenTimer();
    EXPECT_EQ(w.takeCodes(), (std::vector<int>{1, 2}));
    w.form.Hardware.setText("1000001");
    w.fast.TimerMessenTimer();
    EXPECT_EQ(w.takeCodes(), (std::vector<int>{1, 4}));
}

TEST(FastPoll, WithoutTheGraphOnlyTheValuesAreRead) {
    MonitorWorld w;
    w.connection.Watchtimer->stop();
    w.connection.ReadingsCount = 0;
    w.fast.TimerMessenTimer();
    EXPECT_EQ(w.takeCodes(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(w.graph.points.empty());
    EXPECT_EQ(w.connection.ReadingsCount, 1);
}

}  // namespace
