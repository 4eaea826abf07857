// One parameter read ("$110" ESC, reply "&110" value CR) on virtual time against
// the simulated stator, next to what the line itself makes it cost.

#include "platform/serial_port.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/stator/faults.h"
#include "sim/stator/stator_sim.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCom = 3;
constexpr int kQueue = 2048;
constexpr int kRequestCode = 110;
// Period of the caller's tick clock, as the main window's watch timer runs.
constexpr int kTickMs = 100;

// A stator on COM3 of the simulated line, and the tick counter the exchange waits on.
struct Link {
    explicit Link(bool silent) : stator(runtime), serial(runtime) {
        stator.faults().silent = silent;
        serial.attach(kCom, stator);
        port = serial.createPort();
        tickTimer = runtime.createTimer(kTickMs, true);
        tickTimer->onTimer = [this] { ++ticks; };
    }

    platform::VirtualRuntime runtime;
    sim::stator::StatorSim stator;
    platform::SimSerialSystem serial;
    std::unique_ptr<platform::SerialPort> port;
    std::unique_ptr<platform::Timer> tickTimer;
    int ticks = 0;
};

void runExchanges(benchmark::State& state, bool silent) {
    Link link(silent);
    const platform::LineSettings line;
    if (!link.port->open(kCom, line, kQueue, kQueue)) {
        state.SkipWithError("cannot open the simulated port");
        return;
    }
    torvex::ParameterExchange exchange(link.runtime, [&link] { return link.ticks; });
    const std::string request = torvex::readRequest(kRequestCode);

    int64_t virtualUs = 0;
    size_t replyBytes = 0;
    for (auto _ : state) {
        const int64_t start = link.runtime.nowUs();
        const auto result = exchange.run(*link.port, request);
        virtualUs += link.runtime.nowUs() - start;
        const bool answered = result.reply && result.reply->code == kRequestCode;
        if (answered == silent) {
            state.SkipWithError("unexpected reply");
            return;
        }
        replyBytes = result.raw.size();
        benchmark::DoNotOptimize(result);
    }

    const double pacingMs = request.size() * torvex::ParameterExchange::kCharacterPauseMs;
    state.counters["virtual_ms"] =
        benchmark::Counter(virtualUs / 1000.0, benchmark::Counter::kAvgIterations);
    if (silent) {
        // Nothing on the wire to bound it: the ticks of the 100 ms clock are the limit.
        state.counters["limit_ms"] =
            pacingMs + torvex::ParameterExchange::kReplyTicks * double(kTickMs);
    } else {
        const double charMs = 1000.0 * line.bitsPerCharacter() / line.baud;
        state.counters["wire_bound_ms"] =
            pacingMs + replyBytes * charMs + sim::stator::kReplyLatencyMs;
    }
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
}

void BM_ParameterExchange(benchmark::State& state) {
    runExchanges(state, false);
}
// No answer: the wait runs out its ticks of the 100 ms clock.
void BM_ParameterExchangeNoAnswer(benchmark::State& state) {
    runExchanges(state, true);
}

BENCHMARK(BM_ParameterExchange);
BENCHMARK(BM_ParameterExchangeNoAnswer);

}  // namespace
