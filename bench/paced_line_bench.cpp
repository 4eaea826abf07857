// Loader downloads through the boot ROM in real time, as a user sees them: the
// real port stack (QtRuntime, QtSerialSystem, a COM map) talks to the chip-sim
// program through a relay that passes bytes on at 960 characters/s, as a
// 9600-baud UART does. Each case runs once: the wire alone takes seconds.
//
// Headline counter per_wire: the download's real time over its bound, the
// wire time of every byte that crossed the line in either direction at 960
// characters/s (command bytes, address and count, the data, acknowledgements
// and checksum; on a K-line the echoes travel with the bytes they repeat and
// add nothing). 1.0 is a line that never idles.
//
// 8 and 20 KiB run by default; --long adds the largest loader (64 KiB, over
// a minute each).

#include "bench_main.h"
#include "chipwright/core/bootrom.h"
#include "chipwright/core/link.h"
#include "pacing_relay.h"
#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "tests/support/sim_process.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCom = 1;
constexpr uint32_t kLoaderAddress = 0x040000;  // in the chip's RAM
constexpr int kDeviceCode = 8;                 // ZX-K3: byte-command boot ROM at 9600 baud
constexpr int kBaud = 9600;
constexpr double kCharactersPerSecond = kBaud / 10.0;  // start, 8 data, stop
constexpr size_t kLargestLoader = 65535;               // what the 16-bit count carries

std::string WriteLoader(const QTemporaryDir& dir, size_t bytes) {
    std::vector<char> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 13 + (i >> 9));
    std::string path = dir.filePath("loader.bin").toStdString();
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
    return path;
}

struct Traffic {
    size_t out = 0;
    size_t in = 0;
};

// One download on a fresh chip and relay; the error text is empty on success.
std::string Download(size_t bytes, bool kLine, double* seconds, Traffic* traffic) {
    QTemporaryDir dir;
    const QString chipLink = dir.filePath("chip");
    testsupport::SimProcess chip;
    QStringList args{"--device", QString::number(kDeviceCode)};
    if (kLine) args << "--echo";
    if (std::string e = chip.start(CHIP_SIM, chipLink, args); !e.empty()) return e;
    benchsupport::PacingRelay relay;
    const std::string programLink = dir.filePath("line").toStdString();
    std::string error;
    if (!relay.start(programLink, chipLink.toStdString(), kBaud, kCharactersPerSecond, &error))
        return error;

    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(
        runtime, platform::ComPortMap::parse(std::to_string(kCom) + "=" + programLink));
    auto port = serial.createPort();
    std::vector<std::string> log;
    chipwright::Link link(*port, runtime, [&](const std::string& line) { log.push_back(line); });
    chipwright::BootRomEngine engine(link);
    engine.SelectDevice(kDeviceCode);
    chipwright::ConnectRequest request;
    request.comNumber = kCom;
    if (const auto r = engine.Connect(request); !r.ok()) return "connect failed: " + r.detail;

    const std::string loader = WriteLoader(dir, bytes);
    link.setTraceSink([&](chipwright::TraceEvent e, const uint8_t*, size_t size) {
        if (e == chipwright::TraceEvent::Out) traffic->out += size;
        if (e == chipwright::TraceEvent::In) traffic->in += size;
    });
    const auto start = std::chrono::steady_clock::now();
    const chipwright::BootRomResult r = engine.WriteFile(loader, kLoaderAddress);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link.setTraceSink({});
    link.ClosePortQuietly();
    if (!r.ok())
        return "download failed after " + std::to_string(*seconds) +
               " s: " + (log.empty() ? std::string("?") : log.back());
    return {};
}

// Args: loader size in bytes, K-line (echo) or not.
void BM_PacedLoaderDownload9600(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    const bool kLine = state.range(1) != 0;
    double seconds = 0;
    Traffic traffic;
    for (auto _ : state) {
        traffic = {};
        const std::string error = Download(bytes, kLine, &seconds, &traffic);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    // The echoes of a K-line are the sent bytes coming back on the same wire.
    const size_t lineBytes = traffic.out + traffic.in - (kLine ? traffic.out : 0);
    const double wireSeconds = double(lineBytes) / kCharactersPerSecond;
    state.counters["per_wire"] = seconds / wireSeconds;
    state.counters["real_s"] = seconds;
    state.counters["wire_s"] = wireSeconds;
}

void Register(bool withLong) {
    auto* b =
        benchmark::RegisterBenchmark("BM_PacedLoaderDownload9600", BM_PacedLoaderDownload9600);
    b->ArgNames({"bytes", "kline"})->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    std::vector<int64_t> sizes{int64_t{8} * 1024, int64_t{20} * 1024};
    if (withLong) sizes.push_back(kLargestLoader);
    for (int64_t size : sizes)
        for (int64_t kLine : {0, 1}) b->Args({size, kLine});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv, Register);
}
