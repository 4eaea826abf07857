// Loader downloads that take minutes on the wire, behind a driver that takes
// every byte at once: the waits after the last byte must count from when the
// bytes have left the port, not from when they were queued.

#include "chip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <ostream>

namespace chipwright::test {
namespace {

using platform::SimSerialSystem;

constexpr size_t kLargestLoader = 65535;  // the most the 16-bit count field carries
constexpr uint32_t kRam8Loader = 0x030000;
constexpr uint32_t kRam16Loader = 0x020000;
constexpr int kUclk9600 = 4;
constexpr int kUclk2400 = 1;
constexpr int kHeaderBytes = 6;    // address and count before the data
constexpr int kChecksumBytes = 2;  // the boot ROM's answer after the data
// Enough for the command bytes and the chip's turnaround around a transfer.
constexpr int64_t kSlackMs = 1000;

int BaudOf(int uclk) {
    return uclk * 9600 / 4;
}

int64_t WireMs(int64_t bytes, int baud) {
    return bytes * 10 * 1000 / baud;  // start, 8 data, stop
}

std::string LogText(const std::vector<std::string>& log) {
    std::string text;
    for (const std::string& line : log) text += line + "\n";
    return text;
}

struct LongCase {
    const char* name;
    int code;
    int uclk;
    bool echo;
    bool packetRom;  // blocks with acknowledgements, no 16-bit checksum
    uint32_t address;
};
// ctest lists a case by its name, not by its bytes.
void PrintTo(const LongCase& c, std::ostream* out) {
    *out << c.name;
}

// A chip of the case's device, clock and line, connected through an adapter
// whose transmit queue has no practical limit.
class LongLine : public ChipBench {
public:
    LongLine(int code, int uclk, bool echo) : ChipBench(Options(code, uclk, echo)) {
        bench.system.setTransmitQueueLimit(LinkBench::kCom, SimSerialSystem::kUnlimitedQueue);
        ConnectRequest request;
        request.comNumber = LinkBench::kCom;
        request.uclk = uclk;
        const ConnectResult r = engine.Connect(request);
        EXPECT_TRUE(r.ok()) << r.detail;
        EXPECT_EQ(state().echoMode, echo);
        bench.log.clear();
    }

    BootRomResult write(size_t bytes, uint32_t address) {
        file = writeFile("loader.bin", bytes);
        start = rt().nowMs();
        return engine.WriteFile("loader.bin", address);
    }
    int64_t elapsedMs() const { return bench.runtime.nowMs() - start; }

    std::vector<uint8_t> file;
    int64_t start = 0;

    static sim::ChipOptions Options(int code, int uclk, bool echo) {
        sim::ChipOptions o = ChipOf(code);
        o.uclk = uclk;
        o.echo = echo;
        return o;
    }
};

class LongTransfer : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongTransfer, LargestLoaderArrivesWhole) {
    const LongCase& c = GetParam();
    LongLine b(c.code, c.uclk, c.echo);
    const BootRomResult r = b.write(kLargestLoader, c.address);
    ASSERT_TRUE(r.ok()) << LogText(b.log()) << "after " << b.elapsedMs() << " ms";
    EXPECT_TRUE(b.logged("write finished."));
    EXPECT_EQ(b.chip.memory().read(c.address, b.file.size()), b.file);

    const int baud = BaudOf(c.uclk);
    EXPECT_GE(b.elapsedMs(), WireMs(kLargestLoader, baud)) << "the bytes took their line time";
    if (!c.packetRom) {
        EXPECT_TRUE(b.logged("OK - checksums match"));
        // Nothing waits beyond the wire: the answer follows the last byte.
        EXPECT_LE(b.elapsedMs(),
                  WireMs(kHeaderBytes + kLargestLoader + kChecksumBytes, baud) + kSlackMs);
    }
}

// 2400 baud comes from the chip clock (UClk 1) on the same devices. The packet
// boot ROM cannot run on a K-line: its start answer is told apart from no echo.
const LongCase kLongCases[] = {
    {"ByteCommand9600", 8, kUclk9600, false, false, kRam8Loader},
    {"ByteCommand2400", 8, kUclk2400, false, false, kRam8Loader},
    {"KLine9600", 8, kUclk9600, true, false, kRam8Loader},
    {"KLine2400", 8, kUclk2400, true, false, kRam8Loader},
    // ZX-P1 sends 16-byte blocks, ZX-P8 512-byte blocks, each acknowledged.
    {"Packet16Blocks9600", 18, kUclk9600, false, true, kRam16Loader},
    {"Packet16Blocks2400", 18, kUclk2400, false, true, kRam16Loader},
    {"Packet512Blocks9600", 21, kUclk9600, false, true, kRam16Loader},
    {"Packet512Blocks2400", 21, kUclk2400, false, true, kRam16Loader},
};

INSTANTIATE_TEST_SUITE_P(BootRom, LongTransfer, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the user and a dead port while the output drains ----------------------------------

constexpr size_t kDrainLoader = 8192;  // 34 s on the wire at 2400 baud

class DrainAbort : public ::testing::TestWithParam<bool> {};

TEST_P(DrainAbort, AbortEndsTheWaitForTheQueueAtOnce) {
    LongLine b(8, kUclk2400, GetParam());
    // Long after the last byte was queued, long before it has left.
    constexpr int64_t kAbortAtMs = 20000;
    b.rt().callAfter(kAbortAtMs, [&] { b.bench.link->requestAbort(); });
    const BootRomResult r = b.write(kDrainLoader, kRam8Loader);
    EXPECT_EQ(r.status, BootRomStatus::TransferFailed);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(b.logged("user ABORT!")) << LogText(b.log());
    EXPECT_TRUE(b.logged("write aborted - reset MCU and retry !"));
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, r).front(), 4);
    EXPECT_LT(b.elapsedMs(), kAbortAtMs + 100);
}

INSTANTIATE_TEST_SUITE_P(BootRom, DrainAbort, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KLine" : "Plain"; });

// The simulated port as real drivers show it: a pseudo-terminal or an adapter
// that keeps its queue to itself, or an adapter that stops sending after a
// number of bytes (cable pulled, handshake line low) and keeps them for ever.
class ShapedPort : public platform::SerialPort {
public:
    explicit ShapedPort(std::unique_ptr<platform::SerialPort> inner) : inner_(std::move(inner)) {}
    void freezeAfter(int bytes) { left_ = bytes; }
    void hideQueue() { hidden_ = true; }

    int bytesToSend() override { return hidden_ ? 0 : inner_->bytesToSend() + frozen_; }
    int write(const uint8_t* data, int size) override {
        const int passed = std::min(size, left_);
        left_ -= passed;
        const int taken = passed > 0 ? inner_->write(data, passed) : 0;
        if (taken < passed) return taken;
        frozen_ += size - passed;
        return size;
    }

    bool open(int com, const platform::LineSettings& s, int rx, int tx) override {
        return inner_->open(com, s, rx, tx);
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    int comNumber() const override { return inner_->comNumber(); }
    bool setLineSettings(const platform::LineSettings& s) override {
        return inner_->setLineSettings(s);
    }
    platform::LineSettings lineSettings() const override { return inner_->lineSettings(); }
    int bytesReceived() override { return inner_->bytesReceived(); }
    int transmitQueueSize() const override { return inner_->transmitQueueSize(); }
    int read(uint8_t* buffer, int max) override { return inner_->read(buffer, max); }
    int readByteWait(int ms) override { return inner_->readByteWait(ms); }
    bool hasControlLines() const override { return inner_->hasControlLines(); }
    void setRts(bool on) override { inner_->setRts(on); }
    void setDtr(bool on) override { inner_->setDtr(on); }
    void setTraceSink(platform::TraceSink sink) override { inner_->setTraceSink(std::move(sink)); }
    std::string errorText() const override { return inner_->errorText(); }

private:
    std::unique_ptr<platform::SerialPort> inner_;
    int left_ = std::numeric_limits<int>::max();
    int frozen_ = 0;
    bool hidden_ = false;
};

// A connected chip behind a ShapedPort on an unlimited transmit queue.
class ShapedLine {
public:
    ShapedLine(int uclk, bool echo)
        : chip(LongLine::Options(8, uclk, echo)),
          system(runtime),
          port((system.attach(LinkBench::kCom, chip),
                system.setTransmitQueueLimit(LinkBench::kCom, SimSerialSystem::kUnlimitedQueue),
                system.createPort())),
          link(port, runtime, [this](const std::string& line) { log.push_back(line); }),
          engine(link) {
        engine.SelectDevice(8);
        engine.setWorkPath(dir.path().toStdString());
        ConnectRequest request;
        request.comNumber = LinkBench::kCom;
        request.uclk = uclk;
        EXPECT_TRUE(engine.Connect(request).ok());
        EXPECT_EQ(link.state().echoMode, echo);
    }

    BootRomResult write(size_t bytes) {
        file = std::vector<uint8_t>(bytes);
        for (size_t i = 0; i < bytes; ++i) file[i] = static_cast<uint8_t>(i ^ (i >> 7));
        std::ofstream(dir.path().toStdString() + "/l.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(bytes));
        start = runtime.nowMs();
        return engine.WriteFile("l.bin", kRam8Loader);
    }
    int64_t elapsedMs() const { return runtime.nowMs() - start; }
    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    QTemporaryDir dir;
    sim::ChipSimulator chip;
    platform::VirtualRuntime runtime;
    SimSerialSystem system;
    ShapedPort port;
    std::vector<std::string> log;
    Link link;
    BootRomEngine engine;
    std::vector<uint8_t> file;
    int64_t start = 0;
};

class HiddenQueue : public ::testing::TestWithParam<bool> {};

TEST_P(HiddenQueue, LineTimeStandsInForAQueueThePortCannotSee) {
    ShapedLine b(kUclk9600, GetParam());
    b.port.hideQueue();
    const BootRomResult r = b.write(kLargestLoader);
    ASSERT_TRUE(r.ok()) << LogText(b.log) << "after " << b.elapsedMs() << " ms";
    EXPECT_TRUE(b.logged("OK - checksums match"));
    EXPECT_EQ(b.chip.memory().read(kRam8Loader, b.file.size()), b.file);
}

INSTANTIATE_TEST_SUITE_P(BootRom, HiddenQueue, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KLine" : "Plain"; });

TEST(BootRomDrain, APortThatStopsSendingFailsTheWriteInsteadOfWaitingForIt) {
    // The command bytes pass; the adapter dies after about 1000 file bytes.
    constexpr int kFreezeAfterBytes = 1000;
    constexpr size_t kFileBytes = 4096;
    ShapedLine b(kUclk9600, false);
    b.port.freezeAfter(kFreezeAfterBytes);

    const BootRomResult r = b.write(kFileBytes);
    EXPECT_EQ(r.status, BootRomStatus::TransferFailed);
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, r), std::vector<int>{8});
    EXPECT_TRUE(b.logged("write aborted - reset MCU and retry !")) << LogText(b.log);
    // The file would have taken its line time; then the stall ends the wait.
    EXPECT_LT(b.elapsedMs(), WireMs(kFileBytes, 9600) + Link::kWriteStallMs + kSlackMs);
}

}  // namespace
}  // namespace chipwright::test
