// Read-all in real time over a line paced at 19200 baud: the real port stack
// (QtRuntime, QtSerialSystem, a COM map) and the stator-sim program behind a
// relay that passes 1920 characters/s each way, as the stator's UART does.
// Runs once: the line alone takes seconds.
//
// Headline counter per_wire_bound: read-all's real time over the same bound
// as the virtual-time read-all benchmark (character pauses, line time of the
// last request character and of every reply byte, the stator's latency).
#include "paced_stator_line.h"
#include "sim/stator/faults.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_host.h"
#include "torvexconfig/parameters/parameter_writer.h"
#include "torvexconfig/parameters/read_all.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr double kCharactersPerSecond = benchsupport::PacedStatorLine::kCharactersPerSecond;

struct CountingHost : torvex::ParameterHost {
    std::string lastMessage;
    void showMessage(const std::string& text) override { lastMessage = text; }
    void closeLoadWindow() override {}
    void setBusy(bool) override {}
};

struct WireBound : torvex::StatorConnection::Observer {
    static constexpr double kCharMs = 1000.0 / kCharactersPerSecond;
    void requestSent(const std::string& text, int) override {
        boundMs += text.size() * double(torvex::ParameterExchange::kCharacterPauseMs) + kCharMs +
                   sim::stator::kReplyLatencyMs;
        ++requests;
    }
    void replyReceived(const std::string& raw) override { boundMs += raw.size() * kCharMs; }
    double boundMs = 0;
    int requests = 0;
};

// One read-all of a fresh stator; the error text is empty on success.
std::string ReadAllOnce(double* seconds, WireBound* bound) {
    benchsupport::PacedStatorLine line;
    if (std::string e = line.start({"--serial", "4711"}); !e.empty()) return e;
    torvex::StatorConnection& connection = line.connection();
    torvex::ParameterForm form;
    CountingHost host;
    torvex::ParameterWriter writer(connection, form, host);
    torvex::ReadAll readAll(connection, form, host, writer);
    connection.addObserver(*bound);
    const auto start = std::chrono::steady_clock::now();
    readAll.Button1Click();
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    connection.removeObserver(*bound);
    connection.closeAll();
    if (connection.ResponseError) return "read-all failed: " + host.lastMessage;
    if (form.SerialNo.text() != "4711") return "rotor serial " + form.SerialNo.text();
    return {};
}

void BM_PacedReadAll19200(benchmark::State& state) {
    double seconds = 0;
    WireBound bound;
    for (auto _ : state) {
        bound = {};
        const std::string error = ReadAllOnce(&seconds, &bound);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["per_wire_bound"] = seconds * 1000.0 / bound.boundMs;
    state.counters["real_s"] = seconds;
    state.counters["bound_s"] = bound.boundMs / 1000.0;
    state.counters["requests"] = bound.requests;
}
BENCHMARK(BM_PacedReadAll19200)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
