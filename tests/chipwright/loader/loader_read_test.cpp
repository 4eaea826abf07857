// Read, Read to File, Autodetect and Call against the simulated loader.

#include "loader_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace chipwright {
namespace {

using test::LoaderBench;
using test::LoaderChip;

// Reads the whole file as raw bytes, so binary dumps can be compared by size and by their first
// and last bytes.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Read, PadsCountAndAddressAndDumpsToLogAndFile) {
    struct Case {
        const char* name;
        std::string count;
        std::string sent;
        size_t dumpLines;
    };
    // Address C0000 goes out padded to 0C0000, and the count is padded to three digits, so 20
    // becomes 020 and C00 stays as it is. At 16 bytes per dump line, 0x20 = 32 bytes give 2 lines
    // and 0xC00 = 3072 bytes give 192.
    const Case cases[] = {
        {"count 20", "20", "r0C0000020", 2},
        {"count C00", "C00", "r0C0000C00", 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(8));
        b.ready();
        const std::string file = b.path("dump.hex");
        const ReadResult r = b.engine.Read("C0000", c.count, file);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(b.sent, c.sent);
        ASSERT_EQ(r.lines.size(), c.dumpLines);
        // The flash is unprogrammed here, so the dump begins with FF bytes.
        EXPECT_EQ(r.lines.front().rfind("0C0000: FF FF", 0), 0u) << r.lines.front();
        EXPECT_TRUE(b.logged(r.lines.back()));
        const std::string text = FileText(file);
        // The file holds one newline for each dump line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(c.dumpLines));
    }
}

TEST(Read, PromptCharacterInTheDataDoesNotEndTheDump) {
    LoaderBench b(LoaderChip(8));
    // The 0x20 bytes are filled with '>', the loader's prompt character. The dump must not stop at
    // the first one, and the text column of the second line shows them.
    for (uint32_t i = 0; i < 0x20; ++i) b.chip.memory().program(0x0C0000 + i, '>');
    b.ready();
    const ReadResult r = b.engine.Read("0C0000", "20", "");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NE(r.lines[1].find("|>>>>"), std::string::npos);
}

TEST(Read, RefusesFieldsThatAreNoHexNumbers) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    // The cases are a non-hex s, a non-hex g, an empty address, and a five-digit count that does
    // not fit three digits.
    for (const auto& [address, count] : std::vector<std::pair<std::string, std::string>>{
             {"0C00s0", "20"}, {"0C0000", "2g"}, {"", "20"}, {"0C0000", "12345"}}) {
        SCOPED_TRACE(address + "/" + count);
        const ReadResult r = b.engine.Read(address, count, "");
        EXPECT_EQ(r.status, LoaderStatus::BadInput);
    }
    // Nothing was sent for any of the four cases, so the fields are checked before anything goes
    // out.
    EXPECT_EQ(b.sent, "");
}

TEST(Read, StalledDumpEndsWithTimeout) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    sim::ChipFaults f;
    f.stalledCommands = "r";
    b.chip.setFaults(f);
    const ReadResult r = b.engine.Read("0C0000", "20", "");
    EXPECT_EQ(r.status, LoaderStatus::Timeout);
    EXPECT_TRUE(b.logged("Aborted - Timeout"));
    // Under 10 s of virtual time shows the stalled dump is cut off by a timeout rather than left
    // waiting.
    EXPECT_LT(b.nowMs(), 10000);
}

TEST(ReadToFile, Device16ReadsItsRangeIn2112Blocks) {
    LoaderBench b(LoaderChip(16));
    b.chip.memory().program(0x40000, 0x12);
    b.chip.memory().program(0x24FFFF, 0x34);
    b.ready();
    const std::string file = b.path("dump.bin");
    const ReadToFileResult r = b.engine.ReadToFile(file);
    ASSERT_TRUE(r.ok());
    // The range 40000..24FFFF is 0x210000 = 2162688 bytes, which is 2112 blocks of 0x400 = 1024
    // bytes. Each command is d, an eight-digit address and the count 400, and the last block
    // starts at 24FC00.
    EXPECT_EQ(r.blocks, 2112);
    EXPECT_EQ(b.sent.substr(0, 13), "\rd00040000400");
    EXPECT_NE(b.sent.find("d0024FC00400"), std::string::npos);  // the last block
    const std::string data = FileText(file);
    // The bytes planted at 40000 and 24FFFF must land as the file's first and last bytes, which
    // proves no block was shifted or dropped.
    ASSERT_EQ(data.size(), 0x210000u);
    EXPECT_EQ(static_cast<uint8_t>(data.front()), 0x12);
    EXPECT_EQ(static_cast<uint8_t>(data.back()), 0x34);
    EXPECT_TRUE(b.logged("reading 2162688 bytes to file..."));
    EXPECT_TRUE(b.logged("reading finished"));
}

TEST(ReadToFile, OldLoaderSendsNothing) {
    sim::ChipOptions o = LoaderChip(8);
    o.oldLoader = true;
    LoaderBench b(o);
    b.ready();
    const ReadToFileResult r = b.engine.ReadToFile(b.path("dump.bin"));
    EXPECT_EQ(r.status, LoaderStatus::NotSupported);
    EXPECT_TRUE(b.logged("Binary read is not implemented in this Flashloader-version!"));
    EXPECT_EQ(b.sent, "");
}

TEST(ReadToFile, DeadLoaderEndsWithProblemKeepingWhatArrived) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    sim::ChipFaults f;
    f.silent = true;
    b.chip.setFaults(f);
    const std::string file = b.path("dump.bin");
    const ReadToFileResult r = b.engine.ReadToFile(file);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(b.logged("flashloader not responding (no : received) !"));
    EXPECT_TRUE(b.logged("reading to file aborted with problem"));
    // The file is created but stays empty, because the silent loader sent no data before the run
    // gave up.
    EXPECT_EQ(FileText(file).size(), 0u);
    EXPECT_LT(b.nowMs(), 10000);
}

TEST(Autodetect, LogsTheLoaderLines) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    const ReadResult r = b.engine.Autodetect();
    ASSERT_TRUE(r.ok());
    // Only a carriage return and the a command go out.
    EXPECT_EQ(b.sent, "\ra");
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().find("flash of ZX-K3"), std::string::npos) << r.lines.back();
}

TEST(Call, SendsTheAddressAsTyped) {
    struct Case {
        const char* name;
        std::string address;
        bool autoMode;
        std::string sentAfterPrompt;
        bool called;
    };
    const Case cases[] = {
        {"lower case stays", "1f4000", false, "Q1f4000", true},
        {"padded to six", "4000", false, "Q004000", true},
        {"blank sends no Q", "  ", false, "", false},
        {"automatic run ends with code 0", "1f4000", true, "Q1f4000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(8));
        b.ready();
        b.engine.settings().autoMode = c.autoMode;
        const CallResult r = b.engine.Call(c.address);
        // 200 ms of virtual time lets the chip act on Q before its log is checked.
        b.bench.runtime.sleep(200);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.called, c.called);
        EXPECT_EQ(b.sent, "\r" + c.sentAfterPrompt);
        // The chip logs the address in upper case. Only the 1f4000 cases match that line, since
        // 4000 is called at 004000.
        EXPECT_EQ(b.chipLogged("loader: application called at 1F4000"),
                  c.called && c.address == "1f4000");
        EXPECT_EQ(b.logged("call initiated"), c.called);
        EXPECT_EQ(r.code.has_value(), c.autoMode);
        if (c.autoMode) {
            EXPECT_EQ(r.code->code, 0);
            EXPECT_EQ(r.code->form, ResultForm::AndQuit);
            EXPECT_TRUE(b.logged("Automode finished."));
        }
    }
}

TEST(Call, SilentLoaderGetsNoQ) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    // Without a prompt, Call sends only the carriage return, never the Q, and returns no code.
    sim::ChipFaults f;
    f.noPrompt = true;
    b.chip.setFaults(f);
    const CallResult r = b.engine.Call("1f4000");
    EXPECT_EQ(r.status, LoaderStatus::NoPrompt);
    EXPECT_EQ(b.sent.find('Q'), std::string::npos);
    EXPECT_TRUE(b.logged("flashloader not responding (no prompt received) !"));
    EXPECT_FALSE(r.code);
}

}  // namespace
}  // namespace chipwright
