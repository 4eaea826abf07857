// What waiting for a device that does not answer costs, in real time: the
// programs' engines on the Qt runtime and a real port opened on the
// pseudo-terminal of a silent simulator program. The headline counter is the
// CPU time used per wall-clock second as a fraction of its bound.

#include "chipwright/core/bootrom.h"
#include "chipwright/core/link.h"
#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

namespace {

// A program waiting for a reply may use at most 5 % of one core.
constexpr double kCpuBound = 0.05;
constexpr int kCom = 3;
// Period of the caller's tick clock, as the main window's watch timer runs.
constexpr int kTickMs = 100;
constexpr int kStatorReadCode = 110;
// Device code 8: a byte-command boot ROM, as the issue measured it.
constexpr int kChipDevice = 8;
// A simulator program makes its terminal within milliseconds; allow a loaded machine.
constexpr int kSimStartLimitMs = 10000;
// Each case waits for a few seconds in total, as a user would.
constexpr double kMinSeconds = 3.0;

// The benchmark main makes no Qt application; the runtime's event loop needs
// one. It lives until the process ends.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "idle_wait_bench";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A simulator program serving a pseudo-terminal, and COM3 pointing at it.
class SimulatorProgram {
public:
    SimulatorProgram(const QString& program, QStringList args) {
        link_ = dir_.filePath("tty");
        const QString path = QCoreApplication::applicationDirPath() + "/" + program;
        if (!QFileInfo(path).isExecutable()) {
            error_ = path.toStdString() + " is not built";
            return;
        }
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(path, QStringList{"--port", link_} + args);
        for (int waited = 0; !QFileInfo::exists(link_) && waited < kSimStartLimitMs; waited += 10)
            QThread::msleep(10);
        if (!QFileInfo::exists(link_)) error_ = program.toStdString() + " made no terminal";
    }
    ~SimulatorProgram() {
        process_.terminate();
        if (!process_.waitForFinished(kSimStartLimitMs)) process_.kill();
    }

    const std::string& error() const { return error_; }
    platform::ComPortMap map() const {
        return platform::ComPortMap::parse(std::to_string(kCom) + "=" + link_.toStdString());
    }

private:
    QTemporaryDir dir_;
    QString link_;
    QProcess process_;
    std::string error_;
};

void reportCpu(benchmark::State& state, double cpu, double wallSeconds) {
    const double fraction = cpu / wallSeconds;
    state.counters["cpu_over_bound"] = fraction / kCpuBound;  // headline: at most 1
    state.counters["cpu_fraction"] = fraction;
    state.counters["wall_s"] = wallSeconds;
}

// torvexconfig's parameter read. Silent stator: four paced request
// characters, then three ticks of the 100 ms clock. Answering stator: the
// reply time, which waiting without spinning must not lengthen.
void runParameterExchanges(benchmark::State& state, bool silent) {
    ensureApplication();
    SimulatorProgram sim("stator-sim", silent ? QStringList{"--silent"} : QStringList{});
    if (!sim.error().empty()) return state.SkipWithError(sim.error().c_str());
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, sim.map());
    auto port = serial.createPort();
    if (!port->open(kCom, platform::LineSettings{}, 2048, 2048))
        return state.SkipWithError(port->errorText().c_str());
    int ticks = 0;
    auto tick = runtime.createTimer(kTickMs, true);
    tick->onTimer = [&ticks] { ++ticks; };
    torvex::ParameterExchange exchange(runtime, [&ticks] { return ticks; });
    const std::string request = torvex::readRequest(kStatorReadCode);

    const double cpu0 = cpuSeconds();
    const int64_t wall0 = runtime.nowUs();
    for (auto _ : state) {
        const auto result = exchange.run(*port, request);
        if (result.reply.has_value() == silent)
            return state.SkipWithError(silent ? "the silent stator answered" : "no reply");
    }
    reportCpu(state, cpuSeconds() - cpu0, (runtime.nowUs() - wall0) / 1e6);
}

void BM_IdleWaitParameterExchange(benchmark::State& state) {
    runParameterExchanges(state, true);
}
void BM_ReplyParameterExchange(benchmark::State& state) {
    runParameterExchanges(state, false);
}

// chipwright's Connect against a chip that never answers: the reset pulse,
// then 31 start characters 50 ms apart, each waited for.
void BM_IdleWaitChipConnect(benchmark::State& state) {
    ensureApplication();
    SimulatorProgram sim("chip-sim", {"--device", QString::number(kChipDevice), "--silent"});
    if (!sim.error().empty()) return state.SkipWithError(sim.error().c_str());
    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(runtime, sim.map());
    auto port = serial.createPort();
    chipwright::Link link(*port, runtime, {}, [&serial](int com) { return serial.exists(com); });
    chipwright::BootRomEngine engine(link);
    engine.SelectDevice(kChipDevice);
    chipwright::ConnectRequest request;
    request.comNumber = kCom;

    const double cpu0 = cpuSeconds();
    const int64_t wall0 = runtime.nowUs();
    for (auto _ : state) {
        const auto result = engine.Connect(request);
        if (result.status != chipwright::BootRomStatus::NoReply)
            return state.SkipWithError(("no time-out: " + result.detail).c_str());
        link.ClosePortQuietly();
    }
    reportCpu(state, cpuSeconds() - cpu0, (runtime.nowUs() - wall0) / 1e6);
}

BENCHMARK(BM_IdleWaitParameterExchange)
    ->UseRealTime()
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWaitChipConnect)
    ->UseRealTime()
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyParameterExchange)
    ->UseRealTime()
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);

}  // namespace
