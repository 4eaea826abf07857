// The scanner card wired to an in-process stator: what the production test
// sets on the stator (codes 333-335, 301-303) is what the channels read.

#include "dmm_fixture.h"

#include "sim/dmm/stator_wiring.h"
#include "sim/stator/stator_sim.h"

#include "torvexconfig/service/multimeter_reply.h"

namespace {

// Tests a simulated multimeter's scanner card whose channels are wired to an in-process stator
// simulation, driven the way the production test drives it. The fixture attaches the stator at COM
// 1 of the simulated system and opens a second port onto it for requests. Only after that does it
// start the multimeter with the stator wiring, so each channel reads the stator's live outputs.
// Parameterised cases send stator requests and then read one channel. Two further tests cover the
// AC noise channel and the current channel, whose output is switched on directly through the
// parameter store.
class DmmOnStator : public DmmOnLine {
protected:
    static constexpr int kStatorCom = 1;

    void SetUp() override {
        stator = std::make_unique<sim::stator::StatorSim>(rt);
        system.attach(kStatorCom, *stator);
        statorPort = system.createPort();
        ASSERT_TRUE(statorPort->open(kStatorCom, platform::LineSettings{}, 2048, 2048));
        start(sim::dmm::statorScanner(*stator));
    }

    // A write request as the production test sends it; the reply is dropped.
    void writeStator(const std::string& request) {
        // The stator expects a carriage return after each request. The 50 ms of virtual time lets
        // it answer before the reply bytes are drained, so they never mix into a later exchange.
        statorPort->write(request + "\r");
        rt.advance(50);
        uint8_t buf[64];
        while (statorPort->read(buf, sizeof buf) > 0) {
        }
    }

    double readChannel(int channel) {
        // The channel is configured and routed first. read? then returns one reading, which
        // parseMultimeterReply turns into a value; a failed parse fails the test, but its value is
        // still returned.
        setUpChannel(channel);
        send("meas?");
        torvex::MultimeterReplyCollector collector;
        collector.addRead(send("read?"));
        const auto r = torvex::parseMultimeterReply(collector.reply());
        EXPECT_TRUE(r.status.ok()) << r.status.reason();
        return r.value;
    }

    std::unique_ptr<sim::stator::StatorSim> stator;
    std::unique_ptr<platform::SerialPort> statorPort;
};

struct RouteCase {
    const char* name;
    std::vector<std::string> statorRequests;
    int channel;
    double volts;
};

// Gives gtest the case name instead of a byte dump in test names and failure messages.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class DmmStatorRouting : public DmmOnStator, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DmmStatorRouting, ChannelReadsTheStatorsOutput) {
    const RouteCase& c = GetParam();
    for (const std::string& r : c.statorRequests) writeStator(r);
    EXPECT_NEAR(readChannel(c.channel), c.volts, 1e-8);
}

const RouteCase kRoutes[] = {
    {"AnalogAMinus10", {"$333-10"}, 101, -10.0},
    {"AnalogAPlus10", {"$33310"}, 101, 10.0},
    {"AnalogBFraction", {"$334-2.25"}, 102, -2.25},
    {"AnalogC", {"$3353"}, 103, 3.0},
    // Each output on its own channel: setting A leaves B where it was.
    {"AnalogBUntouchedByA", {"$3341", "$3337"}, 102, 1.0},
    {"Digital1On", {"$3011"}, 108, 5.0},
    {"Digital2On", {"$3021"}, 109, 5.0},
    {"Digital3On", {"$3031"}, 110, 5.0},
    {"Digital1Off", {"$3011", "$3010"}, 108, 0.0},
    {"Digital2OffWhileOneOn", {"$3011", "$3020"}, 109, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Outputs, DmmStatorRouting, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DmmOnStator, NoiseChannelReadsTheRestRippleWithinTheTestsLimit) {
    send("*rst");
    send("conf:volt:AC 10, 0.0001, (@105)");
    send("rout:mon (@105)");
    send("rout:mon:stat on");
    torvex::MultimeterReplyCollector collector;
    collector.addRead(send("read?"));
    const double v = torvex::parseMultimeterReply(collector.reply()).value;
    EXPECT_DOUBLE_EQ(v, sim::dmm::kRestRippleVolts);
    // Multiplying by 1.41 and then by 2 turns the RMS reading into an approximate peak-to-peak
    // ripple, which must stay below 0.1.
    EXPECT_LT(v * 1.41 * 2, 0.1);
}

TEST_F(DmmOnStator, CurrentChannelFollowsTheCurrentOutput) {
    auto readCurrent = [this] {
        send("*rst");
        send("Func \"Curr\"");
        send("conf:CURR 1, 7, (@121)");
        send("rout:scan (@121)");
        torvex::MultimeterReplyCollector collector;
        collector.addRead(send("read?"));
        return torvex::parseMultimeterReply(collector.reply()).value;
    };
    EXPECT_EQ(readCurrent(), 0.0);     // output off
    stator->parameters().set(203, 1);  // switched on, as on a build with a current output
    const double amps = readCurrent();
    EXPECT_GE(amps, 0.0038);  // a 4-20 mA output
    EXPECT_LE(amps, 0.0205);
}

}  // namespace
