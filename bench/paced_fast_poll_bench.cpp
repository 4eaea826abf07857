// The "Serial Graph"'s fast poll in real time over a line paced at 19200
// baud: the real port stack (QtRuntime, QtSerialSystem, a COM map) and the
// stator-sim program behind a relay that passes 1920 characters/s each way.
// Polls for a minute, once.
//
// Headline counter x_bound: readings per second over the bound of the
// request pattern, the same bound as the virtual-time benchmark (per request
// the character pauses, the last request character's and the reply's line
// time and the stator's latency; per cycle the poll timer's 50 ms). The gap
// is the real line's: the relay's and the kernel's hand-overs, the wait
// loop noticing a reply on its next pass, and the timer's own lateness;
// about 5 ms a request, x_bound near 0.94 on a shared two-core machine.
// cpu_of_core is the polling thread's processor time over the real time
// (the relay runs on its own thread and is not counted): the waits must not
// spin (goal: at most 0.10).
//
// The status poll, the program's normal regime, runs for a minute as well:
// its rotations per second and its processor share.
#include "paced_stator_line.h"
#include "sim/stator/faults.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/monitor/fast_poll.h"
#include "torvexconfig/monitor/status_monitor.h"
#include "torvexconfig/parameters/read_all.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

constexpr double kCharactersPerSecond = benchsupport::PacedStatorLine::kCharactersPerSecond;
constexpr int kPollMs = 60000;

struct CycleCounter : torvex::GraphSink {
    int cycles = 0;
    void addPoint(int channel, std::chrono::system_clock::time_point, double) override {
        if (channel == 2) ++cycles;
    }
};

struct WireBound : torvex::StatorConnection::Observer {
    static constexpr double kCharMs = 1000.0 / kCharactersPerSecond;
    void requestSent(const std::string& text, int) override {
        boundMs += text.size() * double(torvex::ParameterExchange::kCharacterPauseMs) + kCharMs +
                   sim::stator::kReplyLatencyMs;
        ++requests;
    }
    void replyReceived(const std::string& raw) override {
        boundMs += raw.size() * kCharMs;
        replies += !raw.empty();
    }
    double boundMs = 0;
    int requests = 0;
    int replies = 0;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct PollResult {
    double seconds = 0;
    double cpuSeconds = 0;
    int cycles = 0;
};

// Polls a fresh stator for kPollMs; the error text is empty on success.
std::string PollOnce(PollResult* result, WireBound* bound) {
    benchsupport::PacedStatorLine line;
    if (std::string e = line.start({}); !e.empty()) return e;
    torvex::StatorConnection& connection = line.connection();
    platform::QtRuntime& runtime = line.runtime();
    torvex::ParameterForm form;
    form.Hardware.setText(torvex::StatorConnection::kDefaultHardwareCode);
    torvex::MonitorForm live;
    torvex::FastPoll poll(connection, form, live);
    CycleCounter counter;
    poll.setGraph(&counter);
    connection.addObserver(*bound);

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    poll.Serial1Click();
    while (runtime.nowMs() < kPollMs) runtime.processMessages();
    poll.graphClosed();
    result->cpuSeconds = threadCpuSeconds() - cpuStart;
    result->seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result->cycles = counter.cycles;
    connection.removeObserver(*bound);
    connection.closeAll();
    if (bound->replies < bound->requests) return "the stator left requests unanswered";
    return {};
}

void BM_PacedFastPoll19200(benchmark::State& state) {
    PollResult result;
    WireBound bound;
    for (auto _ : state) {
        bound = {};
        const std::string error = PollOnce(&result, &bound);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(result.seconds);
    }
    const double boundMs =
        bound.boundMs + result.cycles * double(torvex::StatorConnection::kTimerMessenMs);
    const double readings = result.cycles / result.seconds;
    const double boundReadings = result.cycles * 1000.0 / boundMs;
    state.counters["x_bound"] = readings / boundReadings;
    state.counters["readings_per_s"] = readings;
    state.counters["bound_per_s"] = boundReadings;
    state.counters["cpu_of_core"] = result.cpuSeconds / result.seconds;
    state.counters["requests"] = bound.requests;
}
BENCHMARK(BM_PacedFastPoll19200)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

struct QuietHosts : torvex::ParameterHost, torvex::MonitorHost {
    std::string lastMessage;
    void showMessage(const std::string& text) override { lastMessage = text; }
    void closeLoadWindow() override {}
    void setBusy(bool) override {}
    void showLoadWindow() override {}
    void restoreCursor() override {}
    void closeProgressWindow() override {}
    void showStatusList(const std::vector<std::string>&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

// Counts the status requests: one per rotation.
struct StatusCounter : torvex::StatorConnection::Observer {
    int statusRequests = 0;
    void requestSent(const std::string& text, int) override {
        statusRequests += text.rfind("$100", 0) == 0;
    }
};

std::string StatusPollOnce(PollResult* result, StatusCounter* counter, bool* flowing) {
    benchsupport::PacedStatorLine line;
    if (std::string e = line.start({}); !e.empty()) return e;
    torvex::StatorConnection& connection = line.connection();
    platform::QtRuntime& runtime = line.runtime();
    torvex::ParameterForm form;
    torvex::MonitorForm live;
    QuietHosts hosts;
    torvex::ParameterWriter writer(connection, form, hosts);
    torvex::ReadAll readAll(connection, form, hosts, writer);
    torvex::StatusMonitor monitor(connection, form, live, hosts, readAll, writer);
    readAll.Button1Click();  // starts the status poll, as at start-up
    if (connection.ResponseError) return "read-all failed: " + hosts.lastMessage;
    connection.PollStep = 1;
    connection.addObserver(*counter);

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    const int64_t end = runtime.nowMs() + kPollMs;
    while (runtime.nowMs() < end) runtime.processMessages();
    result->cpuSeconds = threadCpuSeconds() - cpuStart;
    result->seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    connection.removeObserver(*counter);
    *flowing = live.iPipe1.on();
    connection.closeAll();
    return {};
}

void BM_PacedStatusPoll19200(benchmark::State& state) {
    PollResult result;
    StatusCounter counter;
    bool flowing = false;
    for (auto _ : state) {
        counter = {};
        const std::string error = StatusPollOnce(&result, &counter, &flowing);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!flowing) {
            state.SkipWithError("the stator stopped answering the status");
            return;
        }
        state.SetIterationTime(result.seconds);
    }
    state.counters["rotations_per_s"] = counter.statusRequests / result.seconds;
    state.counters["cpu_of_core"] = result.cpuSeconds / result.seconds;
}
BENCHMARK(BM_PacedStatusPoll19200)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
