/*
 * Drives the boot-ROM engine's Write File, Write Byte, Read, Get Checksum and Call operations in
 * one of two setups. Most tests use the chip simulator through ChipBench; the rest use a
 * ScriptedDevice, whose per-byte respond callback plays the chip's side. Each ChipBench test first
 * connects through Connected, which clears the link log so that later checks see only the
 * operation's own lines. Results are checked three ways: the status and detail in BootRomResult,
 * the exact lines the link logged, and the numeric codes ResultCodesFor derives for an operation.
 * Time runs on the bench's virtual runtime, so advance() lets bytes still on the wire arrive and
 * nowMs() bounds how long a failure took.
 */
#include "chip_fixture.h"
#include "chipwright/core/packets.h"
#include "scripted_device.h"

#include <gtest/gtest.h>

namespace chipwright::test {
namespace {

using S = BootRomStatus;

// A connected chip of the given device code.
class Connected : public ChipBench {
public:
    // Connecting in the constructor uses EXPECT rather than ASSERT, so a failed connect is
    // recorded and the test body still runs. Clearing the log afterwards keeps connect output out
    // of the logged() checks.
    explicit Connected(const sim::ChipOptions& options) : ChipBench(options) {
        const ConnectResult r = connect();
        EXPECT_TRUE(r.ok()) << r.detail;
        bench.log.clear();
    }
    // Selects only the device code and leaves every other simulator option at its default.
    explicit Connected(int code) : Connected(ChipOf(code)) {}
};

// ---- Write File ------------------------------------------------------------------------

class WriteFileEcho : public ::testing::TestWithParam<bool> {};

// Runs once with echo off and once with echo on, and the engine must leave echoMode as it found
// it. 1500 is logged as 0x05DC. The last two progress reports must be 100 and then a reset to 0.
TEST_P(WriteFileEcho, LoaderLandsInRamWithMatchingChecksum) {
    sim::ChipOptions options = ChipOf(8);
    options.echo = GetParam();
    Connected b(options);
    ASSERT_EQ(b.state().echoMode, GetParam());
    const auto file = b.writeFile("brlfbus4.bin", 1500);
    std::vector<int> progress;
    b.engine.setProgress([&](int p) { progress.push_back(p); });

    const BootRomResult r = b.engine.WriteFile("brlfbus4.bin", 0x040000);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(b.chip.memory().read(0x040000, file.size()), file);
    EXPECT_TRUE(b.logged("Filesize=1500 (0x05DC)"));
    EXPECT_TRUE(b.logged("bincommand:"));
    EXPECT_TRUE(b.logged("writing 1500 bytes..."));
    EXPECT_TRUE(b.logged("OK - checksums match"));
    EXPECT_TRUE(b.logged("write finished."));
    // The running checksum equals AddToChecksum started from 0 over the whole file, so the write's
    // checksum state starts at zero.
    EXPECT_EQ(b.state().runningChecksum, AddToChecksum(0, file));
    EXPECT_EQ(b.state().echoMode, GetParam()) << "echo mode is restored";
    EXPECT_EQ(b.state().bootRomActivity, 0);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[progress.size() - 2], 100);
    EXPECT_EQ(progress.back(), 0);
    // A successful write produces no result codes at all.
    EXPECT_TRUE(ResultCodesFor(BootRomOp::WriteFile, r).empty());
}

INSTANTIATE_TEST_SUITE_P(BootRom, WriteFileEcho, ::testing::Bool());

// 70000 is 0x11170, and the log shows only its low 16 bits, 0x1170. The file is refused before
// anything goes to the chip, and the refusal maps to code 5.
TEST(BootRomWriteFile, LoaderOver64KiBIsRefusedWithoutSendingACount) {
    Connected b(8);
    b.writeFile("big.bin", 70000);
    // Dropping the requests made while connecting means the empty-log check covers only this
    // WriteFile.
    b.chip.clearLog();
    const BootRomResult r = b.engine.WriteFile("big.bin", 0x040000);
    EXPECT_EQ(r.status, S::FileTooLarge);
    EXPECT_TRUE(b.logged("Max. File Size 64k !!!! File truncated !"));
    EXPECT_TRUE(b.logged("Filesize=70000 (0x1170)"));
    EXPECT_FALSE(b.logged("write finished."));
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, r), std::vector<int>{5});
    EXPECT_TRUE(b.chip.requestLog().empty()) << "nothing went to the chip";
    EXPECT_EQ(b.state().bootRomActivity, 0);
}

// A missing file maps to code 5, the same as a file that is too large. An empty name is reported
// as NoFile and produces no codes.
TEST(BootRomWriteFile, MissingOrUnnamedFile) {
    Connected b(8);
    const BootRomResult missing = b.engine.WriteFile("nowhere.bin", 0x040000);
    EXPECT_EQ(missing.status, S::FileOpenError);
    EXPECT_TRUE(b.logged("File open error (nowhere.bin) !"));
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, missing), std::vector<int>{5});

    const BootRomResult unnamed = b.engine.WriteFile("", 0x040000);
    EXPECT_EQ(unnamed.status, S::NoFile);
    EXPECT_TRUE(b.logged("no File specified !"));
    EXPECT_TRUE(ResultCodesFor(BootRomOp::WriteFile, unnamed).empty());
}

// wrongAck makes the simulator acknowledge the command with the wrong byte. This is reported as a
// refused command with code 7, not as an aborted transfer.
TEST(BootRomWriteFile, RefusedCommandRecordsCode7) {
    Connected b(8);
    b.writeFile("l.bin", 100);
    b.chip.setFaults({.wrongAck = true});
    const BootRomResult r = b.engine.WriteFile("l.bin", 0x040000);
    EXPECT_EQ(r.status, S::CommandNotAccepted);
    EXPECT_TRUE(b.logged("Command not accepted !"));
    EXPECT_FALSE(b.logged("write aborted - reset MCU and retry !"));
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, r), std::vector<int>{7});
}

// At 9600 baud a byte takes about 1 ms with its start and stop bits, so 3000 bytes need roughly
// 3.1 s. An abort requested at 500 ms of virtual time must end the transfer well before 5 s. Code
// 4 must come first, and other codes may follow it.
TEST(BootRomWriteFile, AbortInTheMiddleRecordsCode4First) {
    Connected b(8);
    b.writeFile("l.bin", 3000);
    b.rt().callAfter(500, [&] { b.bench.link->requestAbort(); });
    const BootRomResult r = b.engine.WriteFile("l.bin", 0x040000);
    EXPECT_EQ(r.status, S::TransferFailed);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(b.logged("user ABORT!"));
    EXPECT_TRUE(b.logged("write aborted - reset MCU and retry !"));
    const auto codes = ResultCodesFor(BootRomOp::WriteFile, r);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 4);
    EXPECT_LT(b.rt().nowMs(), 5000) << "3000 bytes at 9600 baud would take over 3 s";
}

// A chip that acknowledges everything and then answers with a wrong checksum.
TEST(BootRomWriteFile, WrongChecksumFailsTheTransferWithCode8) {
    // A bare LinkBench with a ScriptedDevice and no simulator, so every reply the engine sees is
    // hand-made below.
    ScriptedDevice device;
    LinkBench bench(device);
    BootRomEngine engine(*bench.link);
    engine.SelectDevice(8);
    // A scratch directory for the engine's work path, holding the four-byte file "abcd".
    QTemporaryDir dir;
    engine.setWorkPath(dir.path().toStdString());
    {
        std::ofstream out(dir.path().toStdString() + "/l.bin", std::ios::binary);
        out << "abcd";
    }
    size_t written = 0;
    // The device answers 0x01 with 0xF1 and 0x03 with 0x83. The reply to 0x03 sets written to 1,
    // and each later byte adds one. At 1 + 6 + 4 = 11, the tenth byte after the command, it
    // returns two zero bytes, which the engine must reject as the checksum. Every other byte gets
    // no reply.
    device.respond = [&](uint8_t b) -> std::string {
        if (written == 0 && b == 0x01) return "\xF1";
        if (written == 0 && b == 0x03) {
            written = 1;
            return "\x83";
        }
        if (written > 0 && ++written == 1 + 6 + 4) return std::string("\x00\x00", 2);
        return {};
    };
    // The port is opened only after respond is set, at the default 9600 baud.
    ASSERT_TRUE(bench.open());
    const BootRomResult r = engine.WriteFile("l.bin", 0x040000);
    EXPECT_EQ(r.status, S::TransferFailed);
    EXPECT_TRUE(bench.logged("FAILED - checksum error !"));
    EXPECT_TRUE(bench.logged("write aborted - reset MCU and retry !"));
    // A checksum mismatch maps to code 8, whereas a refused command maps to code 7.
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteFile, r), std::vector<int>{8});
}

// Codes 18 and 21 use the packet boot ROM, which has no 16-bit checksum step. The 1000-byte file
// at 0x02FE00 ends at 0x0301E7, so 0x030000 lies at offset 0x200 in it. The fixture's pattern puts
// (512*7 + 2) mod 256 = 2 there.
TEST(BootRomWriteFile, PacketRomWritesBlocksAndCallsTheLoader) {
    for (int code : {18, 21}) {
        // Each device code gets a fresh bench, connection and directory.
        Connected b(code);
        const auto file = b.writeFile("brl.bin", 1000);
        const BootRomResult w = b.engine.WriteFile("brl.bin", 0x02FE00);
        ASSERT_TRUE(w.ok()) << code;
        EXPECT_EQ(b.chip.memory().read(0x02FE00, file.size()), file) << code;
        EXPECT_TRUE(b.logged("write finished."));
        EXPECT_FALSE(b.logged("OK - checksums match")) << "no 16-bit checksum step";

        const BootRomResult c = b.engine.Call(0x030000);
        ASSERT_TRUE(c.ok()) << code;
        b.rt().advance(20);  // the call packet still on the wire
        EXPECT_EQ(b.chip.callAddresses(), std::vector<uint32_t>{0x030000});
        EXPECT_EQ(b.chip.memory().read(0x030000), file[0x200])
            << "the rewritten byte is the file's";
        EXPECT_TRUE(b.logged("call initiated - waiting for initialization..."));
    }
}

// ---- Write Byte ------------------------------------------------------------------------

struct WriteByteCase {
    // Device code selected on the bench.
    int code;
    // The value as typed by a user, parsed by ParseWriteByteValue.
    std::string value;
    // Hex address text with no prefix, e.g. "02FFFE".
    std::string address;
    // The bytes expected in memory from the address onward.
    std::vector<uint8_t> bytes;
};
// Test names and failures show the case as device, value and address.
void PrintTo(const WriteByteCase& c, std::ostream* os) {
    *os << "device " << c.code << ", \"" << c.value << "\" at " << c.address;
}

class WriteByte : public ::testing::TestWithParam<WriteByteCase> {};

// Parses the value the way the selected device expects, using twoByteWriteByte from its boot
// description. It then writes the value and compares two bytes at the address. A one-byte
// expectation is padded with the byte that was already there, which proves the neighbour is
// untouched.
TEST_P(WriteByte, DevicesFrom12To22SendThreeOrMoreDigitsAsTwoBytes) {
    const WriteByteCase& c = GetParam();
    Connected b(c.code);
    // Base 16, so "02FFFE" becomes 0x02FFFE.
    const uint32_t at = static_cast<uint32_t>(std::stoul(c.address, nullptr, 16));
    const auto before = b.chip.memory().read(at, 2);
    const auto value = ParseWriteByteValue(c.value, b.engine.device()->boot.twoByteWriteByte);
    ASSERT_TRUE(value.ok()) << value.reason();
    const BootRomResult r = b.engine.WriteByte(at, *value);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_TRUE(b.logged("write byte finished."));
    auto expected = c.bytes;
    if (expected.size() == 1) expected.push_back(before[1]);  // the next byte is untouched
    EXPECT_EQ(b.chip.memory().read(at, 2), expected);
    EXPECT_EQ(b.state().bootRomActivity, 0) << "restored";
}

// Each code from 12 to 22 writes "00D0" as the two bytes 00 D0 and writes "08" as one byte. Code 8
// keeps only D0, the low byte of "00D0". Code 0 must accept " 0A " with spaces around it.
std::vector<WriteByteCase> WriteByteCases() {
    std::vector<WriteByteCase> cases;
    for (int code = 12; code <= 22; ++code) {
        cases.push_back({code, "00D0", "02FFFE", {0x00, 0xD0}});
        cases.push_back({code, "08", "02FFFE", {0x08}});
    }
    cases.push_back({8, "00D0", "03FFF0", {0xD0}});
    cases.push_back({8, "08", "03FFF0", {0x08}});
    cases.push_back({0, " 0A ", "03FFF0", {0x0A}});
    return cases;
}

// Names take the form CodeN_index. The index keeps them unique, because codes 12 to 22 each appear
// twice.
INSTANTIATE_TEST_SUITE_P(BootRom, WriteByte, ::testing::ValuesIn(WriteByteCases()),
                         [](const auto& info) {
                             return "Code" + std::to_string(info.param.code) + "_" +
                                    std::to_string(info.index);
                         });

// The bus-register writer runs exactly once, before any write. Its false return ends WriteByte as
// TransferFailed with code 8, and no request starting with "write" reaches the chip.
TEST(BootRomWriteByte, BusRegistersComeFirstAndTheirFailureStopsIt) {
    Connected b(16);  // ZX-P9 has bus registers
    int calls = 0;
    b.engine.setBusRegisterWriter([&] {
        ++calls;
        return false;
    });
    b.chip.clearLog();
    const BootRomResult r = b.engine.WriteByte(0x02FFFE, {0x02, 0x70});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.status, S::TransferFailed);
    EXPECT_EQ(ResultCodesFor(BootRomOp::WriteByte, r), std::vector<int>{8});
    EXPECT_FALSE(b.chipLogged("write")) << "nothing more is sent";
}

// An empty value is refused as BadInput with a reason, before any request is sent.
TEST(BootRomWriteByte, NoValueIsRefusedBeforeSending) {
    Connected b(8);
    b.chip.clearLog();
    const BootRomResult r = b.engine.WriteByte(0x03FFF0, {});
    EXPECT_EQ(r.status, S::BadInput);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_TRUE(b.chip.requestLog().empty());
}

// ---- Read, Get Checksum, Call ---------------------------------------------------------

TEST(BootRomRead, ReadsBackWhatWasWrittenAndTheChecksumAgrees) {
    // Bytes run from 255 down to 0, then wrap: i = 256 gives 0xFF and i = 299 gives 0xD4.
    Connected b(8);
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(b.engine.BSL_ZXK_Write(0x041000, data).ok());
    EXPECT_TRUE(b.logged("write byte finished."));

    // 0x12C is 300, which is the count in the log line; the address is logged as eight hex digits.
    const BootRomResult r = b.engine.Read(0x041000, 0x12C, "dump.bin");
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(b.readFile("dump.bin"), data);
    EXPECT_TRUE(b.logged("\"read\""));
    EXPECT_TRUE(b.logged("reading 300 bytes from 00041000h ..."));
    EXPECT_TRUE(b.logged("read finished."));

    // Clearing the log lets the checksum lines be checked on their own.
    b.bench.log.clear();
    const BootRomResult cs = b.engine.GetChecksum();
    EXPECT_TRUE(cs.ok());
    EXPECT_TRUE(b.logged("bincommand"));
    EXPECT_TRUE(b.logged("\"CS\""));
    EXPECT_TRUE(b.logged("OK - checksums match"));
    EXPECT_EQ(b.state().bootRomActivity, 0);
}

// 0x8010 = 32784 = 32768 + 16. The read is split into a full 32 KiB read at 0x1C0000 and a 16-byte
// read at 0x1C8000, and both land in one 32784-byte file.
TEST(BootRomRead, CountsOver32KiBAreSplitIntoCompleteReads) {
    Connected b(8);
    b.chip.clearLog();
    const BootRomResult r = b.engine.Read(0x1C0000, 0x8010, "dump.bin");
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(b.readFile("dump.bin").size(), 0x8010u);
    EXPECT_TRUE(b.chipLogged("read 001C0000, 32768 bytes"));
    EXPECT_TRUE(b.chipLogged("read 001C8000, 16 bytes"));
}

TEST(BootRomRead, AReadThatStopsHalfWayTimesOut) {
    ScriptedDevice device;
    LinkBench bench(device);
    BootRomEngine engine(*bench.link);
    engine.SelectDevice(8);
    QTemporaryDir dir;
    engine.setWorkPath(dir.path().toStdString());
    int header = -1;
    // The device answers 0x01 with 0xF1 and 0x02 with 0x82. Then header counts the later bytes,
    // and the sixth gets "abc" back, after which the line goes silent.
    device.respond = [&](uint8_t b) -> std::string {
        if (header < 0 && b == 0x01) return "\xF1";
        if (header < 0 && b == 0x02) {
            header = 0;
            return "\x82";
        }
        if (header >= 0 && ++header == 6) return "abc";  // 3 of the 16 bytes
        return {};
    };
    // The timeout must be measured from the last byte that arrived, not from the start of the
    // read.
    ASSERT_TRUE(bench.open());
    const int64_t start = bench.runtime.nowMs();
    const BootRomResult r = engine.Read(0x1000, 0x10, "dump.bin");
    EXPECT_EQ(r.status, S::Timeout);
    EXPECT_TRUE(bench.logged("ERROR : Time-Out !"));
    EXPECT_LT(bench.runtime.nowMs() - start, 1500) << "the gap after the last byte, not more";
    EXPECT_EQ(r.linkError, 1) << "the window connects again after this";
}

// Code 18 refuses Read and Get Checksum on the host side, so no request reaches the chip.
TEST(BootRomRead, PacketRomHasNoReadAndNoChecksum) {
    Connected b(18);
    b.chip.clearLog();
    EXPECT_EQ(b.engine.Read(0x030000, 0x10, "dump.bin").status, S::NotSupported);
    EXPECT_TRUE(b.logged("BootRom-read is not supported by this BootRom"));
    EXPECT_EQ(b.engine.GetChecksum().status, S::NotSupported);
    EXPECT_TRUE(b.logged("single checksum reading is not supported by this BootRom"));
    EXPECT_TRUE(b.chip.requestLog().empty());
}

// After a call the link's bootRomActivity is 3, unlike the 0 left by the other operations.
TEST(BootRomCall, CallsTheLoaderAndLeavesTheBootRom) {
    Connected b(8);
    const BootRomResult r = b.engine.Call(0x040000);
    ASSERT_TRUE(r.ok());
    b.rt().advance(20);  // the address bytes still on the wire
    EXPECT_EQ(b.chip.callAddresses(), std::vector<uint32_t>{0x040000});
    EXPECT_TRUE(b.logged("\"call\""));
    EXPECT_TRUE(b.logged("call initiated - waiting for initialization..."));
    EXPECT_EQ(b.state().bootRomActivity, 3);
}

// A refused call maps to code 7, and the simulator records no call address.
TEST(BootRomCall, RefusedCallRecordsCode7) {
    Connected b(8);
    b.chip.setFaults({.wrongAck = true});
    const BootRomResult r = b.engine.Call(0x040000);
    EXPECT_EQ(r.status, S::CommandNotAccepted);
    EXPECT_TRUE(b.logged("Command not accepted !"));
    EXPECT_EQ(ResultCodesFor(BootRomOp::Call, r), std::vector<int>{7});
    EXPECT_TRUE(b.chip.callAddresses().empty());
}

// Nothing was written below 0x030000, so the packet call is refused as BadInput and the chip is
// never called.
TEST(BootRomCall, PacketCallNeedsTheLoaderUnderTheCallAddress) {
    Connected b(18);
    const BootRomResult r = b.engine.Call(0x030000);
    EXPECT_EQ(r.status, S::BadInput);
    EXPECT_TRUE(b.chip.callAddresses().empty());
}

}  // namespace
}  // namespace chipwright::test
