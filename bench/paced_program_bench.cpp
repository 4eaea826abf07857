// Prog File with block transfer in real time against the chip-sim program, as
// a user runs it: the real port stack (QtRuntime, QtSerialSystem, a COM map)
// connects to the boot ROM, writes and calls the loader, initializes it and
// downloads an S-record file over a line paced like a UART at the loader's
// rate with two stop bits. chip-sim's loader answers each record 1 ms after
// its last byte (--record-us 1000), the latency the bound (program_bound.h)
// allows for.
//
// Two ways to pace the line (the relay_fifo argument):
// - 0: chip-sim paces its own terminal (--paced), at the rate the programmer
//   sets on it, and the programmer opens that terminal: one pty hop each way,
//   as close as a pty gets to a cable;
// - 16 or 256: a relay between two ptys (pacing_relay.h) with a transmit FIFO
//   of that many bytes each way (a 16550's, a USB adapter's), which the
//   programmer's transmit queue sees fill as on a real port; two pty hops
//   more each way, and the chip's terminal stays at the boot ROM's rate.
//
// Counters: data_Bps, the file's data bytes over the download's real time;
// bound_Bps, what the protocol allows; of_bound, their ratio (targets 0.97 at
// 115200 baud, 0.95 at the USB adapter's 923076); line_share, data bytes/s
// over the line's character rate. The flash image chip-sim writes at exit
// must hold the file's data and nothing else, or the case fails. Where the
// time goes per record: answer_ms, the loader's 1 ms and what chip-sim, the
// ptys and the kernel add to it; turn_ms, the programmer's own turn from an
// acknowledgement to the next record. Only Prog File is timed. By default a
// few seconds each; --long programs most of the flash.

#include "bench_main.h"
#include "chipwright/core/bootrom.h"
#include "chipwright/core/link.h"
#include "chipwright/loader/loader_engine.h"
#include "chipwright/loader/loader_program.h"
#include "chipwright/loader/srecord.h"
#include "pacing_relay.h"
#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "program_bound.h"
#include "sim/chip/loader_image.h"
#include "tests/support/sim_process.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCom = 1;
constexpr int kDeviceCode = 8;                 // ZX-K3: byte-command boot ROM at 9600 baud
constexpr int kBootBaud = 9600;                // what the chip's terminal is set to
constexpr uint32_t kLoaderAddress = 0x040000;  // the ZX-K3's loader address in RAM
constexpr uint32_t kFlashFirst = 0x0C0000;     // ZX-K3 flash: 0C0000..0FFFFF
constexpr size_t kFlashBytes = 0x40000;
constexpr int64_t kRecordUs = 1000;        // the loader's latency per record
constexpr size_t kFileRecordBytes = 16;    // the records linkers write
constexpr int kUsbAdapterFifoBytes = 256;  // an FTDI-class adapter's transmit buffer
constexpr int kChipPaces = 0;              // no relay: chip-sim paces its own terminal

struct Files {
    std::string loader;
    std::string program;
    std::vector<uint8_t> data;  // the program file's data, from kFlashFirst on
};

Files WriteFiles(const QTemporaryDir& dir, size_t bytes) {
    Files f;
    f.loader = dir.filePath("loader.bin").toStdString();
    // chip-sim runs only a loader image made for its device.
    const std::vector<uint8_t> loader = sim::loaderImageFor(kDeviceCode);
    std::ofstream(f.loader, std::ios::binary)
        .write(reinterpret_cast<const char*>(loader.data()),
               static_cast<std::streamsize>(loader.size()));

    f.data.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) f.data[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    std::string text;
    for (size_t at = 0; at < bytes; at += kFileRecordBytes) {
        const std::vector<uint8_t> chunk(
            f.data.begin() + static_cast<std::ptrdiff_t>(at),
            f.data.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, at + kFileRecordBytes)));
        text += chipwright::FormatDataRecord(3, kFlashFirst + static_cast<uint32_t>(at), chunk) +
                "\r\n";
    }
    text += "S804000000FB\r\n";
    f.program = dir.filePath("program.mhx").toStdString();
    std::ofstream(f.program, std::ios::binary) << text;
    return f;
}

// The dump holds the file's data at the start of the flash and erased bytes after.
std::string CheckDump(const QString& path, const std::vector<uint8_t>& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "no flash image from chip-sim";
    const QByteArray image = file.readAll();
    if (static_cast<size_t>(image.size()) != kFlashBytes)
        return "flash image of " + std::to_string(image.size()) + " bytes";
    for (size_t i = 0; i < kFlashBytes; ++i) {
        const uint8_t want = i < data.size() ? data[i] : 0xFF;
        if (static_cast<uint8_t>(image[static_cast<qsizetype>(i)]) != want)
            return "flash differs from the file at " +
                   QString::number(kFlashFirst + i, 16).toUpper().toStdString();
    }
    return {};
}

// Where a record's time goes, seen from the programmer's port: from a record
// written to its acknowledgement read, less both on the wire (the loader's
// 1 ms and what chip-sim, the relay and the kernel add), and from the
// acknowledgement read to the next record written (the programmer's turn).
class RecordClock {
public:
    explicit RecordClock(int baud) : characterS_(benchsupport::kBitsPerByte / baud) {}

    void event(chipwright::TraceEvent e, const uint8_t* data, size_t size) {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        if (e == chipwright::TraceEvent::Out && size > 3 && data[0] == 'S') {
            if (ackAt_ > 0) turn_ += now - ackAt_;
            writtenAt_ = now;
            written_ = size;
            ackAt_ = 0;
        } else if (e == chipwright::TraceEvent::In && writtenAt_ > 0 && data[0] == kAck) {
            answer_ += now - writtenAt_ - static_cast<double>(written_ + 1) * characterS_;
            ++records_;
            ackAt_ = now;
            writtenAt_ = 0;
        }
    }
    double answerMs() const { return records_ ? 1e3 * answer_ / records_ : 0; }
    double turnMs() const { return records_ > 1 ? 1e3 * turn_ / (records_ - 1) : 0; }

private:
    static constexpr uint8_t kAck = 0x06;
    double characterS_;
    double writtenAt_ = 0;
    size_t written_ = 0;
    double ackAt_ = 0;
    double answer_ = 0;
    double turn_ = 0;
    int records_ = 0;
};

struct Run {
    double seconds = 0;
    uint64_t dataBytes = 0;
    double answerMs = 0;
    double turnMs = 0;
};

// Boot ROM, loader, Initialize and Prog File on a fresh chip; the error text
// is empty on success.
std::string Program(const QTemporaryDir& dir, const Files& files, int baud, int fifoBytes,
                    Run* run) {
    const QString chipLink = dir.filePath("chip");
    const QString dump = dir.filePath("flash.bin");
    testsupport::SimProcess chip;
    QStringList args{"--device",    QString::number(kDeviceCode),
                     "--record-us", QString::number(kRecordUs),
                     "--dump",      dump};
    const bool chipPaces = fifoBytes == kChipPaces;
    if (chipPaces) args << "--paced";
    if (std::string e = chip.start(CHIP_SIM, chipLink, args); !e.empty()) return e;
    benchsupport::PacingRelay relay;
    std::string programLink = chipLink.toStdString();
    if (!chipPaces) {
        programLink = dir.filePath("line").toStdString();
        std::string error;
        if (!relay.start(programLink, chipLink.toStdString(), kBootBaud,
                         baud / benchsupport::kBitsPerByte, &error, fifoBytes))
            return error;
    }

    platform::QtRuntime runtime;
    platform::QtSerialSystem serial(
        runtime, platform::ComPortMap::parse(std::to_string(kCom) + "=" + programLink));
    auto port = serial.createPort();
    std::vector<std::string> log;
    chipwright::Link link(*port, runtime, [&](const std::string& line) { log.push_back(line); });
    const auto lastLine = [&] { return log.empty() ? std::string("?") : log.back(); };
    chipwright::BootRomEngine rom(link);
    rom.SelectDevice(kDeviceCode);
    chipwright::ConnectRequest connect;
    connect.comNumber = kCom;
    if (const auto r = rom.Connect(connect); !r.ok()) return "connect failed: " + r.detail;
    if (!rom.WriteFile(files.loader, kLoaderAddress).ok() || !rom.Call(kLoaderAddress).ok())
        return "loader not written and called: " + lastLine();
    link.WaitUntilSent();  // the call goes out at the boot ROM's rate
    if (!link.SetRate(baud)) return "the port does not take " + std::to_string(baud) + " baud";

    chipwright::LoaderEngine loader(link);
    loader.SelectDevice(kDeviceCode);
    chipwright::InitializeRequest init;
    init.connected = true;
    init.portRate = baud;
    const auto initialized = loader.Initialize(init);
    if (!initialized.ok() || !initialized.blockTransfer)
        return "loader initialization failed: " + lastLine();

    chipwright::ProgramEngine engine(loader.framing());
    chipwright::ProgFileRequest request;
    request.fileList = files.program;
    request.blockTransfer = true;
    request.offsetText = "0";
    RecordClock clock(baud);
    link.setTraceSink([&](chipwright::TraceEvent e, const uint8_t* data, size_t size) {
        clock.event(e, data, size);
    });
    const auto start = std::chrono::steady_clock::now();
    const chipwright::ProgFileResult r = engine.ProgFile(request);
    run->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link.setTraceSink({});
    run->answerMs = clock.answerMs();
    run->turnMs = clock.turnMs();
    run->dataBytes = r.dataBytes;
    link.ClosePortQuietly();
    if (r.outcome != chipwright::ProgFileOutcome::Completed)
        return "Prog File failed after " + std::to_string(run->seconds) + " s: " + lastLine();
    if (!chip.terminate()) return "chip-sim did not stop";
    return CheckDump(dump, files.data);
}

// Args: the loader's line rate, the file's data bytes, the port's transmit
// FIFO each way.
void BM_PacedProgFileBlockTransfer(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const auto bytes = static_cast<size_t>(state.range(1));
    const int fifoBytes = static_cast<int>(state.range(2));
    QTemporaryDir dir;
    const Files files = WriteFiles(dir, bytes);
    Run run;
    for (auto _ : state) {
        if (const std::string error = Program(dir, files, baud, fifoBytes, &run); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    const benchsupport::ProgramBound bound =
        benchsupport::ProtocolBound(files.program, baud, kRecordUs);
    if (static_cast<double>(run.dataBytes) != bound.dataBytes) {
        state.SkipWithError("the acknowledged data differ from the file's");
        return;
    }
    const double dataBps = bound.dataBytes / run.seconds;
    state.counters["data_Bps"] = dataBps;
    state.counters["bound_Bps"] = bound.dataBytes / bound.seconds;
    state.counters["of_bound"] = bound.seconds / run.seconds;
    state.counters["line_share"] = dataBps / (baud / benchsupport::kBitsPerByte);
    state.counters["target"] = baud > 115200 ? 0.95 : 0.97;
    state.counters["real_s"] = run.seconds;
    state.counters["answer_ms"] = run.answerMs;
    state.counters["turn_ms"] = run.turnMs;
}

void Register(bool withLong) {
    auto* b = benchmark::RegisterBenchmark("BM_PacedProgFileBlockTransfer",
                                           BM_PacedProgFileBlockTransfer);
    b->ArgNames({"baud", "bytes", "relay_fifo"})
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    // A few seconds of download each; --long most of the 256 KiB flash. With
    // the relay: the PC's own port has a 16550's FIFO; the USB adapter buffers
    // more, which also keeps a relay that wakes late on a busy machine from
    // idling the line.
    const int64_t slow = withLong ? 192 * 1024 : 32 * 1024;
    const int64_t fast = withLong ? 256 * 1024 : 160 * 1024;
    b->Args({115200, slow, kChipPaces});
    b->Args({923076, fast, kChipPaces});
    b->Args({115200, slow, benchsupport::PacingRelay::kFifoBytes});
    b->Args({115200, slow, kUsbAdapterFifoBytes});
    b->Args({923076, fast, kUsbAdapterFifoBytes});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv, Register);
}
