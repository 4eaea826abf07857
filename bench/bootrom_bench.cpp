// Loader download through the byte-command boot ROM on virtual time: how long
// the transfer takes against the bare wire time of its bytes.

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
constexpr int kDeviceCode = 8;          // ZX-K3: byte-command boot ROM at 9600 baud
constexpr size_t kLoaderBytes = 65535;  // the largest loader the count field takes
constexpr double kBitsPerByte = 10.0;   // start, 8 data, stop
constexpr double kBaud = 9600.0;

std::string WriteLoader(const std::filesystem::path& dir) {
    std::vector<char> bytes(kLoaderBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 9));
    const auto path = dir / "bench_loader.bin";
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void BM_LoaderDownload9600(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "chipwright_bootrom_bench";
    std::filesystem::create_directories(dir);
    const std::string loader = WriteLoader(dir);
    double virtualSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        platform::VirtualRuntime runtime;
        platform::SimSerialSystem system(runtime);
        sim::ChipOptions options;
        options.deviceCode = kDeviceCode;
        sim::ChipSimulator chip(options);
        system.attach(kCom, chip);
        auto port = system.createPort();
        chipwright::Link link(*port, runtime);
        chipwright::BootRomEngine engine(link);
        engine.SelectDevice(kDeviceCode);
        chipwright::ConnectRequest request;
        request.comNumber = kCom;
        ok = ok && engine.Connect(request).ok();

        const int64_t start = runtime.nowUs();
        ok = ok && engine.WriteFile(loader, 0x040000).ok();
        virtualSeconds = double(runtime.nowUs() - start) / 1e6;
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the download failed");
    // Header, data and the two checksum bytes back.
    const double wireSeconds = double(6 + kLoaderBytes + 2) * kBitsPerByte / kBaud;
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["wire_s"] = wireSeconds;
    state.counters["virtual_per_wire"] = virtualSeconds / wireSeconds;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLoaderBytes));
}
BENCHMARK(BM_LoaderDownload9600)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
