// Prog File's download with block transfer on virtual time, against the
// protocol's bound.
//
// The loader here is an ideal one: it acknowledges each binary record 1 ms
// after its last byte (its programming latency) and does nothing else. The
// bound is what the protocol allows on that line: for every record the
// re-blocking produces, its bytes on the wire ("S", the type digit, the count
// byte and the count bytes), the acknowledgement byte back and the 1 ms, at
// 8 data bits and two stop bits. Headline counter of_bound: bound time over
// the download's virtual time (1.0 is a line that never waits for the
// programmer). Targets: 0.97 at 115200 baud, 0.95 at the 923076 baud of the
// USB adapter, where the 1 ms weighs more and every turn of the programmer
// shows. The simulated line counts a character in whole microseconds, rounded
// down, so a ratio a little above 1.0 at 115200 baud is that rounding.

#include "chipwright/loader/loader_program.h"
#include "chipwright/loader/reblock.h"
#include "chipwright/loader/srecord.h"
#include "platform/serial_device.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCom = 1;
constexpr int64_t kLoaderLatencyUs = 1000;  // programming one record
constexpr double kBitsPerByte = 11.0;       // start, 8 data, two stop bits
constexpr uint32_t kFileAddress = 0x040000;
constexpr int kFileRecords = 4096;  // 64 KiB in the 16-byte records linkers write
constexpr size_t kRecordBytes = 16;

// The loader side of the download, binary records only.
class IdealLoader : public platform::SerialDevice {
public:
    void receive(uint8_t byte) override {
        if (!downloading_) return command(byte);
        if (record_.empty() && byte == '\r') {
            downloading_ = false;
            line_->send(">");
            return;
        }
        record_.push_back(byte);
        if (record_.size() < 3 || record_.size() < size_t{record_[2]} + 3) return;
        const char type = static_cast<char>(record_[1]);
        record_.clear();
        if (type >= '7') downloading_ = false;
        line_->runtime().callAfterUs(kLoaderLatencyUs, [this] { line_->send("\x06"); });
    }

private:
    void command(uint8_t byte) {
        word_ += static_cast<char>(byte);
        if (word_ == "n") {
            line_->send("data ...\r\n");
            word_.clear();
        } else if (word_ == "HEXDWL\r") {
            line_->send("HEXDWL");
            downloading_ = true;
            word_.clear();
        } else if (byte == '\r') {
            word_.clear();
        }
    }

    bool downloading_ = false;
    std::string word_;
    std::vector<uint8_t> record_;
};

std::string WriteProgramFile(const std::filesystem::path& dir) {
    std::string text;
    for (int i = 0; i < kFileRecords; ++i) {
        std::vector<uint8_t> data(kRecordBytes);
        for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(size_t{7} * i + k);
        text += chipwright::FormatDataRecord(
                    3, kFileAddress + static_cast<uint32_t>(i * kRecordBytes), data) +
                "\r\n";
    }
    text += "S804000000FB\r\n";
    const auto path = dir / "bench.mhx";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Bound time in seconds and data bytes of the records block transfer sends.
struct Bound {
    double seconds = 0;
    double dataBytes = 0;
};

Bound ProtocolBound(const std::string& path, int baud) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bound bound;
    const auto blocked = chipwright::ReblockRecords(text, "0");
    if (!blocked) return bound;
    for (const std::string& line : blocked->records) {
        const auto record = chipwright::ParseRecord(line);
        const double wire = 2.0 + 1.0 + (line.size() - 4) / 2.0;  // "S", digit, count, rest
        bound.seconds += (wire + 1.0) * kBitsPerByte / baud + kLoaderLatencyUs / 1e6;
        if (record && chipwright::ClassifyLine(line) == chipwright::LineKind::Data)
            bound.dataBytes += static_cast<double>(record->data.size());
    }
    return bound;
}

// Arg: the line rate.
void BM_ProgFileBlockTransfer(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "chipwright_program_bench";
    std::filesystem::create_directories(dir);
    const std::string path = WriteProgramFile(dir);
    double virtualSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        platform::VirtualRuntime runtime;
        platform::SimSerialSystem system(runtime);
        IdealLoader loader;
        system.attach(kCom, loader);
        auto port = system.createPort();
        chipwright::Link link(*port, runtime);
        ok = ok && link.OpenLink(kCom, baud).ok() && link.SetStopBits(platform::StopBits::Two);
        chipwright::LoaderFraming framing(link);
        chipwright::ProgramEngine engine(framing);
        chipwright::ProgFileRequest request;
        request.fileList = path;
        request.blockTransfer = true;
        const int64_t start = runtime.nowUs();
        ok = ok && engine.ProgFile(request).outcome == chipwright::ProgFileOutcome::Completed;
        virtualSeconds = static_cast<double>(runtime.nowUs() - start) / 1e6;
    }
    const Bound bound = ProtocolBound(path, baud);
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the download failed");
    state.counters["data_Bps"] = bound.dataBytes / virtualSeconds;
    state.counters["bound_Bps"] = bound.dataBytes / bound.seconds;
    state.counters["of_bound"] = bound.seconds / virtualSeconds;
    state.counters["target"] = baud > 115200 ? 0.95 : 0.97;
    state.counters["virtual_s"] = virtualSeconds;
}
BENCHMARK(BM_ProgFileBlockTransfer)
    ->ArgName("baud")
    ->Arg(115200)
    ->Arg(923076)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
