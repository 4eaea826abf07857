// Read-all on virtual time against the simulated stator, next to what the
// line itself makes it cost.
//
// The bound sums, for every request read-all sends (the writes of code 203
// included): the 10 ms pause before each request character, the last
// character's line time, the stator's answer latency and the reply's line
// time at 19200 8N1. What read-all costs beyond it comes from the wait loop:
// a reply is taken once the whole reply is in, which is noticed on the next
// pass of the message pump after its last byte, not the instant it lands.
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_host.h"
#include "torvexconfig/parameters/parameter_writer.h"
#include "torvexconfig/parameters/read_all.h"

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

struct QuietHost : torvex::ParameterHost {
    int messages = 0;
    void showMessage(const std::string&) override { ++messages; }
    void closeLoadWindow() override {}
    void setBusy(bool) override {}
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

    const double charMs;  // 0.521 ms at 19200 8N1
    double boundMs = 0;
    int requests = 0;
};

void BM_ReadAll(benchmark::State& state, const char* hardware) {
    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    sim::stator::Options options;
    options.hardware = hardware;
    sim::stator::StatorSim stator{runtime, options};
    serial.attach(kCom, stator);
    torvex::StatorConnection connection{runtime, serial};
    connection.InterfaceMode = torvex::kInterfaceSerial;
    torvex::PortSetup setup;
    setup.PortNumber = kCom - 1;
    if (!connection.openPort(setup)) {
        state.SkipWithError("cannot open the simulated port");
        return;
    }
    WireBound bound(setup.LineSettings);
    connection.addObserver(bound);
    torvex::ParameterForm form;
    QuietHost host;
    torvex::ParameterWriter writer{connection, form, host};
    torvex::ReadAll readAll{connection, form, host, writer};

    int64_t virtualUs = 0;
    for (auto _ : state) {
        const int64_t start = runtime.nowUs();
        readAll.Button1Click();
        virtualUs += runtime.nowUs() - start;
        if (connection.ResponseError || host.messages) {
            state.SkipWithError("read-all failed");
            break;
        }
    }
    connection.removeObserver(bound);
    const double runs = static_cast<double>(state.iterations());
    const double virtualMs = virtualUs / 1000.0 / runs;
    const double boundMs = bound.boundMs / runs;
    // The headline: read-all's time over its wire bound (goal: at most 1.10).
    state.counters["x_wire_bound"] = virtualMs / boundMs;
    state.counters["wire_bound_ms"] = boundMs;
    state.counters["virtual_ms"] = virtualMs;
    state.counters["requests"] = bound.requests / runs;
}

BENCHMARK_CAPTURE(BM_ReadAll, single_range, "1000001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAll, temperatures, "1000021")->Unit(benchmark::kMillisecond);

}  // namespace
