// The "Serial Graph"'s fast poll on virtual time against the simulated
// stator: readings per second against the bound of its request pattern.
//
// A cycle of a standard stator ("1000001") reads torque 1 and speed A, two
// requests; a second torque channel adds a third. The bound of one cycle is
// the line's share of each request (the 10 ms pause before each of its five
// characters, the last character's line time, the stator's answer latency,
// the 14-byte reply's line time at 19200 8N1, about 61 ms in all) plus the
// 50 ms interval of the poll timer, which is started again only once the
// cycle's last reply is in. Bound readings per second = 1000 / that sum,
// about 5.8 for two requests, well below the timer's nominal 20.
//
// Headline counter x_bound: readings per second over the bound (goal >=
// 0.95). What is missing comes from the wait loop: a reply is taken on the
// first pass of the message pump after its last byte, not the instant it
// lands, and the timer's next period starts from that pass.
#include "torvexconfig/monitor/fast_poll.h"
#include "torvexconfig/monitor/monitor_form.h"
#include "torvexconfig/parameters/parameter_form.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/stator/faults.h"
#include "sim/stator/stator_sim.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/stator_connection.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kCom = 2;
constexpr int kCycles = 60;  // about ten seconds of polling

// Counts cycles by their last point, the speed.
struct CycleCounter : torvex::GraphSink {
    int cycles = 0;
    void addPoint(int channel, std::chrono::system_clock::time_point, double) override {
        if (channel == 2) ++cycles;
    }
};

// Adds up the wire bound of every exchange the connection makes.
struct WireBound : torvex::StatorConnection::Observer {
    explicit WireBound(const platform::LineSettings& line)
        : charMs(1000.0 * line.bitsPerCharacter() / line.baud) {}
    void requestSent(const std::string& text, int) override {
        boundMs += text.size() * double(torvex::ParameterExchange::kCharacterPauseMs) + charMs +
                   sim::stator::kReplyLatencyMs;
        ++requests;
    }
    void replyReceived(const std::string& raw) override { boundMs += raw.size() * charMs; }

    const double charMs;
    double boundMs = 0;
    int requests = 0;
};

void BM_FastPoll(benchmark::State& state, const char* hardware) {
    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    sim::stator::Options options;
    options.hardware = hardware;
    sim::stator::StatorSim stator{runtime, options};
    serial.attach(kCom, stator);
    torvex::StatorConnection connection{runtime, serial};
    connection.InterfaceMode = torvex::kInterfaceSerial;
    connection.HardwareCode = hardware;
    torvex::PortSetup setup;
    setup.PortNumber = kCom - 1;
    if (!connection.openPort(setup)) {
        state.SkipWithError("cannot open the simulated port");
        return;
    }
    torvex::ParameterForm form;
    form.Hardware.setText(hardware);
    torvex::MonitorForm live;
    torvex::FastPoll poll{connection, form, live};
    CycleCounter counter;
    poll.setGraph(&counter);
    WireBound bound(setup.LineSettings);
    connection.addObserver(bound);

    double virtualMs = 0, boundMs = 0;
    for (auto _ : state) {
        counter.cycles = 0;
        bound.boundMs = 0;
        const int64_t start = runtime.nowUs();
        poll.Serial1Click();
        if (!runtime.runUntil([&] { return counter.cycles >= kCycles; }, 60000)) {
            state.SkipWithError("the poll stalled");
            break;
        }
        virtualMs += (runtime.nowUs() - start) / 1000.0;
        boundMs += bound.boundMs + kCycles * double(torvex::StatorConnection::kTimerMessenMs);
        poll.graphClosed();
    }
    connection.removeObserver(bound);
    const double runs = static_cast<double>(state.iterations());
    const double readings = kCycles * 1000.0 / (virtualMs / runs);
    const double boundReadings = kCycles * 1000.0 / (boundMs / runs);
    state.counters["x_bound"] = readings / boundReadings;
    state.counters["readings_per_s"] = readings;
    state.counters["bound_per_s"] = boundReadings;
    state.counters["requests_per_reading"] = bound.requests / runs / kCycles;
}

BENCHMARK_CAPTURE(BM_FastPoll, one_torque, "1000001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastPoll, two_torques, "2011112")->Unit(benchmark::kMillisecond);

}  // namespace
