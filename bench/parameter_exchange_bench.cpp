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

    const double virtualMs = virtualUs / 1000.0 / static_cast<double>(state.iterations());
    const double pacingMs = request.size() * torvex::ParameterExchange::kCharacterPauseMs;
    const double charMs = 1000.0 * line.bitsPerCharacter() / line.baud;  // 0.521 ms at 19200 8N1
    // The headline is the exchange's time over its bound (1.0: the bound itself).
    if (silent) {
        // The most the wait may last: the request paced out, then three whole
        // ticks of the 100 ms clock (it ends 200 to 300 ms after the request).
        const double limitMs = pacingMs + torvex::ParameterExchange::kReplyTicks * double(kTickMs);
        state.counters["x_tick_limit"] = virtualMs / limitMs;
        state.counters["tick_limit_ms"] = limitMs;
    } else {
        // The least the line allows: the request paced out (each character's
        // line time but the last hides in the next pause), the last character
        // (ESC) on the wire, the stator's reply latency, the reply on the wire.
        const double boundMs =
            pacingMs + charMs + sim::stator::kReplyLatencyMs + replyBytes * charMs;
        state.counters["x_wire_bound"] = virtualMs / boundMs;
        state.counters["wire_bound_ms"] = boundMs;
    }
    state.counters["virtual_ms"] = virtualMs;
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
