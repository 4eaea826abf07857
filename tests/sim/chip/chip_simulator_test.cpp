/*
 * Drives ChipSimulator through ChipLink, a simulated COM port running on virtual time. Covers
 * echo, the silent fault, each boot ROM's fixed rate per device and uclk, and autobaud. Also
 * covers parity, seeded noise, reset on port open, handing the line to a program built by the
 * factory after a Call, and the request log file. Each test builds its own link; exchange sends
 * bytes, advances virtual time and returns all that came back, so timing does not depend on the
 * machine.
 */
#include "chip_test_link.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>

using namespace chiptest;

TEST(ChipLine, EchoModeReturnsEveryByteBeforeTheAnswer) {
    sim::ChipOptions o = device(8);
    o.echo = true;
    ChipLink link(o);
    // With echo on, each sent byte comes back before the answer: 'V', then 'FFF'.
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("VFFF"));
    // The chip answers the announce 01 with F1 at once, before the command byte 05 is echoed. Then
    // comes 85 00 00 for the command.
    EXPECT_EQ(link.exchange({0x01, 0x05}), (Bytes{0x01, 0xF1, 0x05, 0x85, 0x00, 0x00}));
}

TEST(ChipLine, SilentChipAnswersNothingButTheLineStillEchoes) {
    sim::ChipOptions o = device(8);
    o.faults.silent = true;
    ChipLink link(o);
    EXPECT_TRUE(link.exchange(bytesOf("VVV")).empty());
    // 56 is the hex of 'V' as it appears in the log.
    EXPECT_TRUE(link.logHas("silent: ignored 56"));

    // Echo belongs to the line, not to the chip's answer, so it works even while the chip is
    // silent.
    link.chip->setEcho(true);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("V"));

    // A default ChipFaults has silent off, so the chip answers again.
    sim::ChipFaults healthy;
    link.chip->setFaults(healthy);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("VFFF"));
}

namespace {

struct BaudCase {
    int device;
    int hostBaud;
    int uclk;
    bool autobaud;
    // Whether the boot ROM answers the start byte at this host rate and setting.
    bool understood;
};

std::string caseName(const BaudCase& c) {
    return "device" + std::to_string(c.device) + "_host" + std::to_string(c.hostBaud) + "_uclk" +
           std::to_string(c.uclk) + (c.autobaud ? "_autobaud" : "");
}

// Lets gtest print a case by its name and outcome when a parameterized test fails.
void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << caseName(c) << (c.understood ? " understood" : " not understood");
}

class ChipBaud : public ::testing::TestWithParam<BaudCase> {};

}  // namespace

TEST_P(ChipBaud, BootRomOnlyUnderstandsItsRate) {
    const BaudCase c = GetParam();
    sim::ChipOptions o = device(c.device);
    o.uclk = c.uclk;
    o.autobaud = c.autobaud;
    ChipLink link(o, c.hostBaud);
    // Device 18 uses the packet boot ROM, whose start byte 0x18 is answered 0x11; the other
    // devices use 'V' and 'FFF'.
    const Bytes start = c.device == 18 ? Bytes{0x18} : bytesOf("V");
    const Bytes answer = c.device == 18 ? Bytes{0x11} : bytesOf("FFF");
    EXPECT_EQ(link.exchange(start, 500), c.understood ? answer : Bytes{});
    // A byte sent at the wrong rate gets no answer and leaves a "not understood" line in the log.
    EXPECT_EQ(link.logHas("not understood"), !c.understood);
}

// Device 8 answers only at 9600 with uclk 4 and only at 12000 with uclk 5. Device 12 answers at
// 2400 and device 17 does not answer at 9600. Device 18 answers at 9600 but not at 38400. With
// autobaud, device 8 also takes 19200.
INSTANTIATE_TEST_SUITE_P(
    Rates, ChipBaud,
    ::testing::Values(BaudCase{8, 9600, 4, false, true}, BaudCase{8, 19200, 4, false, false},
                      BaudCase{8, 2400, 4, false, false}, BaudCase{8, 12000, 5, false, true},
                      BaudCase{8, 9600, 5, false, false}, BaudCase{12, 2400, 4, false, true},
                      BaudCase{17, 9600, 4, false, false}, BaudCase{18, 9600, 4, false, true},
                      BaudCase{18, 38400, 4, false, false}, BaudCase{8, 19200, 4, true, true}),
    [](const ::testing::TestParamInfo<BaudCase>& info) { return caseName(info.param); });

TEST(ChipLine, AutobaudLocksOnTheFirstByteAfterAReset) {
    sim::ChipOptions o = device(8);
    o.autobaud = true;
    ChipLink link(o, 19200);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
    // Once the rate is locked, a host rate change is not followed, so the same 'V' goes
    // unanswered.
    link.setBaud(9600);
    EXPECT_TRUE(link.exchange(bytesOf("V")).empty());
    EXPECT_TRUE(link.logHas("chip listens at 19200 baud"));
}

TEST(ChipLine, ParityIsNotUnderstood) {
    ChipLink link(device(8));
    platform::LineSettings s = link.port->lineSettings();
    s.parity = platform::Parity::Even;
    link.port->setLineSettings(s);
    // Even parity alone makes the boot ROM miss the byte.
    EXPECT_TRUE(link.exchange(bytesOf("V")).empty());
}

TEST(ChipLine, NoiseCorruptsSomeBytesTheSameWayForTheSameSeed) {
    auto run = [](uint32_t seed) {
        sim::ChipOptions o = device(8);
        // Each 'V' is answered 'FFF', so 40 of them give 120 bytes. With about one byte in four
        // corrupted, between 10 and 60 of them are expected to differ from 'F'.
        o.faults.noiseOneIn = 4;
        o.noiseSeed = seed;
        ChipLink link(o);
        return link.exchange(bytesOf(std::string(40, 'V')), 1000);
    };
    const Bytes a = run(7);
    ASSERT_EQ(a.size(), 120u);
    const auto corrupted = std::count_if(a.begin(), a.end(), [](uint8_t b) { return b != 'F'; });
    EXPECT_GT(corrupted, 10);
    EXPECT_LT(corrupted, 60);
    // The same seed must repeat the exact corruption, and another seed must change it.
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

TEST(ChipLine, OpeningThePortResetsTheChipIntoItsBootRom) {
    ChipLink link(device(8));
    // Writes one byte into RAM at 0x040000 and calls it, so the chip leaves its boot ROM.
    link.exchange(writeRequest(0x040000, {0x42}));
    link.exchange(callRequest(0x040000));
    ASSERT_FALSE(link.chip->inBootRom());
    link.port->close();
    // Reopening the port resets the chip into its boot ROM without clearing RAM.
    link.open(9600);
    EXPECT_TRUE(link.chip->inBootRom());
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
    EXPECT_EQ(link.chip->memory().read(0x040000), 0x42);  // RAM survives the reset
    EXPECT_TRUE(link.logHas("port closed"));
    EXPECT_TRUE(link.logHas("reset: boot ROM of ZX-K3 waiting at 9600 baud"));
}

namespace {

// Code behind a Call, as the flash loader will be: it answers every byte.
class EchoingProgram : public sim::ChipProgram {
public:
    explicit EchoingProgram(sim::ChipSimulator& chip) : chip_(chip) {}
    // Answers each received byte with that byte plus one, so 'V' comes back as 'W'.
    void receive(uint8_t byte) override { chip_.send(static_cast<uint8_t>(byte + 1)); }

private:
    sim::ChipSimulator& chip_;
};

}  // namespace

TEST(ChipLine, CalledCodeGetsTheLineFromTheFactory) {
    ChipLink link(device(8));
    std::vector<uint32_t> asked;
    link.chip->setProgramFactory(
        [&](sim::ChipSimulator& chip, uint32_t address) -> std::unique_ptr<sim::ChipProgram> {
            asked.push_back(address);
            // Only 0x040000 gets a program; any other called address gets null.
            if (address != 0x040000) return nullptr;
            return std::make_unique<EchoingProgram>(chip);
        });
    // The Call reply F1 84 still comes from the boot ROM; only the bytes after it go to the
    // program.
    EXPECT_EQ(link.exchange(callRequest(0x040000)), (Bytes{0xF1, 0x84}));
    ASSERT_NE(link.chip->program(), nullptr);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("W"));
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x040000}));
}

TEST(ChipLine, RequestLogIsAppendedToTheLogFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("chip.log").toStdString();
    {
        // A line written before the run must survive, so the simulator appends to the log. Leaving
        // the scope destroys the link, which adds "port closed" as the last line.
        std::ofstream(path) << "earlier run\n";
        sim::ChipOptions o = device(8);
        o.logFile = path;
        ChipLink link(o);
        link.exchange(bytesOf("V"));
        link.exchange(readRequest(0x040000, 2));
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "earlier run");
    EXPECT_EQ(lines[lines.size() - 3], "start character V answered FFF");
    // Reading two fresh RAM bytes at 0x040000 gives zeros, so the checksum is 0000.
    EXPECT_EQ(lines[lines.size() - 2], "read 00040000, 2 bytes, checksum 0000");
    EXPECT_EQ(lines.back(), "port closed");
}

TEST(ChipLine, BadOptionsAndAnUnwritableLogAreRefused) {
    // Code 10 has no device, so construction throws invalid_argument. A log file that cannot be
    // opened throws runtime_error.
    EXPECT_THROW(sim::ChipSimulator(device(10)), std::invalid_argument);
    sim::ChipOptions o = device(8);
    o.logFile = "/nonexistent-dir/chip.log";
    EXPECT_THROW(sim::ChipSimulator{o}, std::runtime_error);
}
