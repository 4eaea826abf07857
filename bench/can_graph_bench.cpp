// "CAN Graph" at a full 500 kbit/s bus on virtual time: 4500 frames/s of
// eight identifiers feed sixteen channels, which the window decodes, appends
// to the plot and records every 10 ms. The plot redraws on a real-time timer,
// so this case measures the reading side; the real-time case below includes
// the redraws.
//
// Headline counter per_bound: the CPU time the program used per second of
// bus traffic over its bound, a quarter of one core (the goal). lost counts
// frames sent but never decoded; it must stay 0.
//
// BM_CanGraphVirtualBusRealTime does the same in real time over Qt's
// virtual CAN bus, the frames sent by a second process (this program again)
// paced at 4500 frames/s; its CPU share is the window's process only. 10 s by
// default, 5 minutes with --long.

#include "bench_main.h"
#include "platform/gui/scripted_dialogs.h"
#include "platform/gui/time_plot.h"
#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "torvexconfig/candata/can_graph_window.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr double kCpuBound = 0.25;
constexpr int kFramesPerSecond = 4500;  // a 500 kbit/s bus full of 8-byte frames
constexpr int kIdentifiers = 8;         // two channels each
constexpr uint32_t kFirstId = 416;
constexpr int kRecord10ms = 0;  // "Data save every" entry

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void putLe(platform::CanFrame& f, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i)
        f.data[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Frame n of the bus: the eight identifiers in turn, moving values.
platform::CanFrame busFrame(int64_t n) {
    platform::CanFrame f;
    f.id = kFirstId + static_cast<uint32_t>(n % kIdentifiers);
    f.length = 8;
    const double t = static_cast<double>(n) / kFramesPerSecond;
    putLe(f, 0, static_cast<int32_t>(50000 * std::sin(t + f.id)));
    putLe(f, 4, static_cast<int32_t>(1000000 + 300000 * std::sin(0.3 * t)));
    return f;
}

// Sixteen rows on the eight identifiers, recording every 10 ms.
void setUpRows(torvex::CanSetupForm& setup) {
    for (int i = 0; i < torvex::kCanChannels; ++i) {
        auto& row = setup.rows[static_cast<size_t>(i)];
        row.OnOff.select(0);
        row.Identifier.setText(std::to_string(kFirstId + static_cast<uint32_t>(i / 2)));
        row.Byte.select(i % 2 == 0 ? 1 : 0);
        row.Multiplier.setText("0.001");
        row.CustomName.setText("Channel " + std::to_string(i));
    }
    setup.ComboBox1.select(kRecord10ms);
}

// The CAN Graph on a runtime and an adapter, shown and recording.
struct RecordingWindow {
    RecordingWindow(platform::Runtime& runtime, platform::CanAdapter& can)
        : serial(runtime),
          context{runtime, serial, can, dialogs, dir.path().toStdString(), dir.path().toStdString(),
                  "",      {}} {
        setUpRows(setup);
        window = std::make_unique<torvex::TForm_CANDATA>(context, setup, receiveIdentifier);
        window->resize(1200, 600);
        window->show();
        if (dialogs.count("message") != 0) return;  // no adapter: nothing to record
        dialogs.fileAnswers.push_back(dir.filePath("bench.ltt").toStdString());
        window->engine().Save1Click();
    }
    bool adapterReady() const { return dialogs.count("message") == 0; }

    platform::SimSerialSystem serial;
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const torvex::AppContext context;
    torvex::CanSetupForm setup;
    torvex::TextControl receiveIdentifier;
    std::unique_ptr<torvex::TForm_CANDATA> window;
};

// Arg: seconds of bus traffic per iteration.
void BM_CanGraphFullBus(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    double cpu = 0, busSeconds = 0;
    int64_t sent = 0, decoded = 0;
    for (auto _ : state) {
        platform::VirtualRuntime runtime;
        runtime.setEventPump([] { QCoreApplication::processEvents(); });
        platform::SimCanAdapter can;
        RecordingWindow recording(runtime, can);
        torvex::TForm_CANDATA& window = *recording.window;

        int64_t n = 0;
        const int64_t gapUs = 1000000 / kFramesPerSecond;
        const int64_t total = int64_t{kFramesPerSecond} * seconds;
        std::function<void()> send = [&] {
            can.inject(busFrame(n));
            if (++n < total) runtime.callAfterUs(gapUs, send);
        };
        const double cpu0 = cpuSeconds();
        runtime.callAfterUs(0, send);
        runtime.advance(int64_t{seconds} * 1000 + 1000);
        cpu += cpuSeconds() - cpu0;
        busSeconds += seconds;
        sent += n;
        decoded += static_cast<int64_t>(window.engine().framesRead());
        window.engine().Save1Click();
        if (window.iPlot2->pointCount(0) == 0) return state.SkipWithError("nothing plotted");
    }
    const double share = cpu / busSeconds;
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["received"] = static_cast<double>(decoded);
    state.counters["lost"] = static_cast<double>(sent - decoded);
    state.counters["frames_per_s"] = static_cast<double>(sent) / busSeconds;
    state.counters["cpu_share"] = share;
    state.counters["per_bound"] = share / kCpuBound;
}
BENCHMARK(BM_CanGraphFullBus)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1);

constexpr const char* kDevice = "virtualcan:can0";
constexpr const char* kSenderFlag = "--send-for";
constexpr int kConnectLimitMs = 5000;
// The receiver starts reading before the sender and goes on a little after.
constexpr int kSettleMs = 1000;

// The sending process: paced to kFramesPerSecond for the given seconds, then
// "sent N" on its standard output.
int runSender(int seconds) {
    platform::QtRuntime rt;
    platform::QtCanAdapter adapter(rt, kDevice);
    if (adapter.init(platform::CanAdapter::kBitTiming500k, 0) != 0) {
        std::fprintf(stderr, "%s\n", adapter.lastError().c_str());
        return 1;
    }
    rt.sleep(kSettleMs);
    const int64_t start = rt.nowUs();
    const int64_t total = int64_t{kFramesPerSecond} * seconds;
    int64_t n = 0;
    while (n < total) {
        const int64_t due = std::min(total, (rt.nowUs() - start) * kFramesPerSecond / 1000000);
        for (; n < due; ++n) adapter.write(busFrame(n));
        rt.processMessages();
    }
    // Let the last frames leave before the process ends.
    const int64_t end = rt.nowMs() + kSettleMs;
    while (rt.nowMs() < end) rt.processMessages();
    std::printf("sent %lld\n", static_cast<long long>(n));
    return 0;
}

// Arg: seconds of bus traffic.
void BM_CanGraphVirtualBusRealTime(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        platform::QtRuntime runtime;
        platform::QtCanAdapter can(runtime, kDevice);
        RecordingWindow recording(runtime, can);
        if (!recording.adapterReady()) return state.SkipWithError("no virtual CAN bus");
        torvex::TForm_CANDATA& window = *recording.window;

        QProcess sender;
        sender.start(QCoreApplication::applicationFilePath(),
                     {kSenderFlag, QString::number(seconds)});
        if (!sender.waitForStarted(kConnectLimitMs)) return state.SkipWithError("no sender");
        const double cpu0 = cpuSeconds();
        const int64_t wall0 = runtime.nowMs();
        while (sender.state() != QProcess::NotRunning) runtime.processMessages();
        const int64_t drained = runtime.nowMs() + kSettleMs;
        while (runtime.nowMs() < drained) runtime.processMessages();
        const double cpu = cpuSeconds() - cpu0;
        const double wall = static_cast<double>(runtime.nowMs() - wall0) / 1000;
        window.engine().Save1Click();

        long long sent = -1;
        std::sscanf(sender.readAllStandardOutput().constData(), "sent %lld", &sent);
        if (sent < 0) return state.SkipWithError("the sender did not finish");
        const auto received = static_cast<double>(window.engine().framesRead());
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["received"] = received;
        state.counters["lost"] = static_cast<double>(sent) - received;
        state.counters["frames_per_s"] = static_cast<double>(sent) / seconds;
        state.counters["cpu_share"] = cpu / wall;
        state.counters["per_bound"] = cpu / wall / kCpuBound;
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kSenderFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runSender(std::atoi(argv[2]));
    }
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv, [](bool withLong) {
        benchmark::RegisterBenchmark("BM_CanGraphVirtualBusRealTime", BM_CanGraphVirtualBusRealTime)
            ->Arg(withLong ? 300 : 10)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    });
}
