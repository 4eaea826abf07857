// Loader download through the byte-command boot ROM on virtual time.
//
// Headline counter per_bound: the download's virtual time over its bound, the
// wire time of every byte that crossed the line in either direction at the
// line rate (command bytes, address and count, the data, and the boot ROM's
// acknowledgements and checksum). 1.0 is a line that never idles; what lies
// above it is waiting (acknowledgements, the pause after each boot-ROM byte).

#include "chipwright/core/bootrom.h"
#include "chipwright/core/link.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/chip/chip_simulator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCom = 1;
constexpr uint32_t kLoaderAddress = 0x040000;  // in the chip's RAM
constexpr int kDeviceCode = 8;                 // ZX-K3: byte-command boot ROM at 9600 baud
constexpr size_t kLoaderBytes = 65535;         // the largest loader the count field takes
constexpr double kBaud = 9600.0;
constexpr double kBitsPerByte = 10.0;  // start, 8 data, stop

std::string WriteLoader(const std::filesystem::path& dir) {
    std::vector<char> bytes(kLoaderBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 9));
    const auto path = dir / "bench_loader.bin";
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Arg 0: the transmit queue the program asks for; 1: one with no practical
// limit, as the kernel and USB adapters give.
void BM_LoaderDownload9600(benchmark::State& state) {
    const bool unlimitedQueue = state.range(0) != 0;
    const auto dir = std::filesystem::temp_directory_path() / "chipwright_bootrom_bench";
    std::filesystem::create_directories(dir);
    const std::string loader = WriteLoader(dir);
    double virtualSeconds = 0;
    size_t lineBytes = 0;
    bool ok = true;
    for (auto _ : state) {
        platform::VirtualRuntime runtime;
        platform::SimSerialSystem system(runtime);
        sim::ChipOptions options;
        options.deviceCode = kDeviceCode;
        sim::ChipSimulator chip(options);
        system.attach(kCom, chip);
        if (unlimitedQueue)
            system.setTransmitQueueLimit(kCom, platform::SimSerialSystem::kUnlimitedQueue);
        auto port = system.createPort();
        chipwright::Link link(*port, runtime);
        chipwright::BootRomEngine engine(link);
        engine.SelectDevice(kDeviceCode);
        chipwright::ConnectRequest request;
        request.comNumber = kCom;
        ok = ok && engine.Connect(request).ok();

        lineBytes = 0;
        link.setTraceSink(
            [&](chipwright::TraceEvent, const uint8_t*, size_t size) { lineBytes += size; });
        const int64_t start = runtime.nowUs();
        ok = ok && engine.WriteFile(loader, kLoaderAddress).ok();
        virtualSeconds = double(runtime.nowUs() - start) / 1e6;
        link.setTraceSink({});
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the download failed");
    const double boundSeconds = double(lineBytes) * kBitsPerByte / kBaud;
    state.counters["per_bound"] = virtualSeconds / boundSeconds;
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["bound_s"] = boundSeconds;
}
BENCHMARK(BM_LoaderDownload9600)
    ->ArgName("unlimited_queue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
