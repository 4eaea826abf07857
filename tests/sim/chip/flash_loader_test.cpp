// The flash loader the boot ROM calls: its text protocol, flash model and
// fault switches, driven as the programmer drives it, on virtual time.

#include "sim/chip/flash_loader.h"
#include "chip_test_link.h"
#include "sim/chip/loader_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace chiptest;

namespace {

std::string textOf(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// An S-record line with its checksum, upper-case hex.
std::string srec(char type, uint32_t address, const Bytes& data) {
    // Address width follows the record type: S1 and S9 use 2 bytes, S2 and S8 use 3, and the rest
    // (S3 and S7 here) use 4.
    const int width = type == '1' || type == '9' ? 2 : type == '2' || type == '8' ? 3 : 4;
    // The count byte covers address, data and checksum: a 3-byte address with 1 data byte gives 5.
    Bytes raw{uint8_t(data.size() + width + 1)};
    for (int i = width - 1; i >= 0; --i) raw.push_back(uint8_t(address >> (8 * i)));
    raw.insert(raw.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : raw) sum = uint8_t(sum + b);
    // The checksum is the ones' complement of the byte sum. For srec('2', 0x0C0000, {0x00}) the
    // sum is 05+0C+00+00+00 = 0x11, giving EE and the line S2050C000000EE.
    raw.push_back(uint8_t(~sum));
    std::string line = std::string("S") + type;
    for (uint8_t b : raw) line += sim::hexText(b, 2);
    return line;
}

// The record as the programmer sends it: packed ("S", type, then bytes) or as text with CR.
Bytes onWire(const std::string& line, bool packed) {
    if (!packed) return bytesOf(line + "\r");
    // Keeps 'S' and the type character as text and turns each hex pair after them into one byte,
    // so S2050C000000EE becomes 'S', '2', 05 0C 00 00 00 EE.
    Bytes out{uint8_t(line[0]), uint8_t(line[1])};
    for (size_t i = 2; i + 1 < line.size(); i += 2)
        out.push_back(uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
    return out;
}

// A chip whose boot ROM got a loader image written and called, as the programmer does it.
struct LoaderLink : ChipLink {
    explicit LoaderLink(const sim::ChipOptions& options) : ChipLink(options) {
        // Writes the loader image at the device's loader address and calls it; after that the line
        // belongs to the flash loader.
        const uint32_t at = sim::loaderCallAddress(chip->device());
        exchange(writeRequest(at, sim::loaderImageFor(options.deviceCode)));
        exchange(callRequest(at));
    }

    // Start handshake and flash mode, as Initialize leaves the loader.
    void enterFlashMode() {
        // The loader answers 'V' with a single 'F' where the boot ROM gave 'FFF'. 'R' gets
        // nothing, and a carriage return gets the prompt.
        EXPECT_EQ(exchange(bytesOf("V")), bytesOf("F"));
        EXPECT_EQ(exchange(bytesOf("R")), Bytes{});
        EXPECT_EQ(exchange(bytesOf("\r")), bytesOf(">"));
    }

    std::string send(const std::string& text, int ms = 200) {
        return textOf(exchange(bytesOf(text), ms));
    }

    void fill(uint32_t address, const Bytes& bytes) {
        // Goes through program, so a fill can only clear bits of what is already there.
        for (size_t i = 0; i < bytes.size(); ++i)
            chip->memory().program(address + uint32_t(i), bytes[i]);
    }
};

sim::ChipOptions loaderDevice(int code = 8) {
    return device(code);
}

// Device 8 (ZX-K3): sectors 1 and 2 are not on the chip, 3..7 span 0C0000..0FFFFF.
constexpr char kErasedBlankCheck[] = "...\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n1\r\n>";

}  // namespace

TEST(FlashLoader, StartsOnlyWhenAnImageWasWrittenAtTheLoaderAddress) {
    ChipLink empty(loaderDevice());
    // Calling RAM that got no loader image starts nothing, so the 'V' that follows goes
    // unanswered.
    empty.exchange(callRequest(0x040000));
    EXPECT_TRUE(empty.exchange(bytesOf("V")).empty());

    LoaderLink link(loaderDevice());
    EXPECT_TRUE(link.logHas("flash loader started"));
    link.enterFlashMode();
    EXPECT_EQ(link.send("i"), "FLASHLOADER V2.3\n");
    EXPECT_EQ(link.send("v"), "");
}

TEST(FlashLoader, AnswersTheCarriageReturnPhaseWithoutTheStartByte) {
    LoaderLink link(loaderDevice());
    // Right after the call, each carriage return gets its own '>' even without the 'V' start.
    EXPECT_EQ(link.send("\r"), ">");
    EXPECT_EQ(link.send("\r\r"), ">>");
}

TEST(FlashLoader, NoPromptFaultLeavesTheHandshakeUnanswered) {
    sim::ChipOptions o = loaderDevice();
    LoaderLink link(o);
    sim::ChipFaults f;
    f.noPrompt = true;
    // The fault is switched on after the loader started, and it silences both 'V' and the carriage
    // returns.
    link.chip->setFaults(f);
    EXPECT_EQ(link.send("VVV\r\r"), "");
    EXPECT_TRUE(link.logHas("no prompt: carriage return unanswered"));
}

TEST(FlashLoader, OldLoaderHasNoVersionBinaryRecordsOrBinaryRead) {
    sim::ChipOptions o = loaderDevice();
    o.oldLoader = true;
    LoaderLink link(o);
    link.enterFlashMode();
    // The old loader ignores 'i', 'n' and the binary read 'd' but still takes the text download
    // 'f'. The longer wait on 'i' lets a late answer show.
    EXPECT_EQ(link.send("i", 1500), "");
    EXPECT_EQ(link.send("n"), "");
    EXPECT_EQ(link.send("d000C0000004"), "");
    EXPECT_EQ(link.send("f"), "data ...\r\n");
}

TEST(FlashLoader, BlankCheckReportsEverySectorAndSeesProgrammedBytes) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    // One line per sector, 1 through 7: 2 for the two sectors not on the chip and 1 for erased.
    // After the fills, sectors 4 and 7 report 0.
    EXPECT_EQ(link.send("b"), kErasedBlankCheck);
    link.fill(0x0E0000, {0x00});  // sector 4
    link.fill(0x0FFFFF, {0x7F});  // last byte of sector 7
    EXPECT_EQ(link.send("b"), "...\r\n2\r\n2\r\n1\r\n0\r\n1\r\n1\r\n0\r\n>");
}

TEST(FlashLoader, BlankCheckCarriesTheLoaderMessageBetween40Bytes) {
    sim::ChipOptions o = loaderDevice();
    o.faults.loaderMessage = "checking bank 1";
    LoaderLink link(o);
    link.enterFlashMode();
    // The message arrives between '@' signs after the three dots; dropping the first 3 characters
    // of the normal answer gives the rest.
    EXPECT_EQ(link.send("b"), std::string("...@checking bank 1@") + (kErasedBlankCheck + 3));
}

TEST(FlashLoader, ChipEraseTakesItsTimeAndLeavesAllFlashErased) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    link.fill(0x0C0000, {0x12, 0x34});
    link.fill(0x0FFFF0, {0x00});
    // After 1000 ms only the dots are out and the flash is still untouched; the OK and the erase
    // come within the next 6000 ms.
    EXPECT_EQ(link.send("c", 1000), "...");
    EXPECT_EQ(link.chip->memory().read(0x0C0000), 0x12);  // still erasing
    EXPECT_EQ(link.send("", 6000), "\r\n OK \r\n>");
    EXPECT_EQ(link.chip->memory().read(0x0C0000), 0xFF);
    EXPECT_EQ(link.chip->memory().read(0x0FFFF0), 0xFF);
    EXPECT_EQ(link.send("b"), kErasedBlankCheck);
}

namespace {

struct SectorCase {
    const char* name;
    int device;
    std::string number;  // as the programmer sends it
    uint32_t inside;     // programmed before, erased by the command when it succeeds
    uint32_t outside;    // programmed before, kept
    bool ok;
};

void PrintTo(const SectorCase& c, std::ostream* os) {
    *os << c.name;
}

class FlashLoaderSector : public ::testing::TestWithParam<SectorCase> {};

}  // namespace

// Programs one byte inside the sector and one outside, then erases by number. Success clears only
// the inside byte, and failure leaves both bytes programmed.
TEST_P(FlashLoaderSector, ErasesOneSectorOrFails) {
    const SectorCase c = GetParam();
    LoaderLink link(loaderDevice(c.device));
    link.enterFlashMode();
    link.fill(c.inside, {0x00});
    link.fill(c.outside, {0x00});
    // The loader prompts ':' for the sector number.
    EXPECT_EQ(link.send("s"), ":");
    EXPECT_EQ(link.send(c.number, 2000), c.ok ? "\r\nOK\r\n>" : "\r\nFAILED\r\n>");
    EXPECT_EQ(link.chip->memory().read(c.inside), c.ok ? 0xFF : 0x00);
    EXPECT_EQ(link.chip->memory().read(c.outside), 0x00);
}

// Device 8's sector 3 ends at 0x0DFFFF and sector 4 starts at 0x0E0000; sector 7 starts at
// 0x0F8000. Sectors 1 and 9 are not on device 8, so the erase fails. Device 16 accepts a leading
// zero, and device 13 names a sector with the letter B.
INSTANTIATE_TEST_SUITE_P(
    Sectors, FlashLoaderSector,
    ::testing::Values(SectorCase{"ZxK3Sector3", 8, "3", 0x0DFFFF, 0x0E0000, true},
                      SectorCase{"ZxK3Sector7", 8, "7", 0x0F8000, 0x0F7FFF, true},
                      SectorCase{"ZxK3HasNoSector1", 8, "1", 0x0C0000, 0x0E0000, false},
                      SectorCase{"ZxK3HasNoSector9", 8, "9", 0x0C0000, 0x0E0000, false},
                      SectorCase{"ZxP9SectorSentAs07", 16, "07", 0x120000, 0x140000, true},
                      SectorCase{"ZxP9Sector12", 16, "12", 0x248000, 0x244000, true},
                      SectorCase{"ZxP7SectorB", 13, "B", 0x14C000, 0x148000, true}),
    [](const ::testing::TestParamInfo<SectorCase>& info) { return info.param.name; });

TEST(FlashLoader, SectorEraseAnswersOnlyAfterTheEraseTime) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    link.send("s");
    // Nothing arrives within 500 ms, because the answer waits for the erase time; it arrives
    // within the next 500 ms.
    EXPECT_EQ(link.send("5", 500), "");
    EXPECT_EQ(link.send("", 500), "\r\nOK\r\n>");
}

TEST(FlashLoader, ProgramWordOnlyClearsBits) {
    LoaderLink link(loaderDevice());  // 16-bit words, 6-digit addresses
    link.enterFlashMode();
    EXPECT_EQ(link.send("p"), ":");
    EXPECT_EQ(link.send("0C0000"), ":");
    // The first two hex digits land at the lower address: 0x0C0000 = F0 and 0x0C0001 = F1.
    EXPECT_EQ(link.send("F0F1"), "\r\nOK\r\n>");
    EXPECT_EQ(link.chip->memory().read(0x0C0000, 2), (Bytes{0xF0, 0xF1}));

    link.send("p");
    link.send("0C0000");
    EXPECT_EQ(link.send("F00F"), "\r\nFAILED\r\n>");  // would set bits 1..3 of F1
    EXPECT_EQ(link.chip->memory().read(0x0C0000, 2), (Bytes{0xF0, 0xF1}));
    EXPECT_TRUE(link.logHas("bits to set at 000C0001 (F1 -> 0F)"));

    link.send("p");
    link.send("0C0000");
    // 10 clears only bits of F0 and 01 clears only bits of F1, so this word is accepted.
    EXPECT_EQ(link.send("1001"), "\r\nOK\r\n>");
    EXPECT_EQ(link.chip->memory().read(0x0C0000, 2), (Bytes{0x10, 0x01}));
}

TEST(FlashLoader, ProgramWordOfA32BitDeviceWithEightDigitAddresses) {
    // Device 13 takes 8-digit addresses and 32-bit words, as in the layout table below.
    LoaderLink link(loaderDevice(13));
    link.enterFlashMode();
    link.send("p");
    EXPECT_EQ(link.send("00040000"), ":");
    EXPECT_EQ(link.send("12345678"), "\r\nOK\r\n>");
    EXPECT_EQ(link.chip->memory().read(0x040000, 4), (Bytes{0x12, 0x34, 0x56, 0x78}));
}

namespace {

class FlashLoaderDownload : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(FlashLoaderDownload, ProgramsRecordsAndAcknowledgesEach) {
    // The Binary case runs the new loader with 'n' and packed records; the Text case runs the old
    // loader with 'f' and text lines.
    const bool packed = GetParam();
    sim::ChipOptions o = loaderDevice();
    o.oldLoader = !packed;
    LoaderLink link(o);
    link.enterFlashMode();
    EXPECT_EQ(link.send(packed ? "n" : "f"), "data ...\r\n");
    EXPECT_EQ(link.send("HEXDWL\r"), "HEXDWL");
    const Bytes data{0x01, 0x02, 0x03, 0x04, 0x05};
    // An S2 data record, an S3 record with a 4-byte address, and an S8 end record; each one is
    // acknowledged with 06.
    for (const std::string& line :
         {srec('2', 0x0C0000, data), srec('3', 0x000FFFF0, {0xAA, 0x55}), srec('8', 0x0C0000, {})})
        EXPECT_EQ(link.exchange(onWire(line, packed)), Bytes{0x06}) << line;
    EXPECT_EQ(link.send("\r"), ">");
    EXPECT_EQ(link.chip->memory().read(0x0C0000, 5), data);
    EXPECT_EQ(link.chip->memory().read(0x0FFFF0, 2), (Bytes{0xAA, 0x55}));
    EXPECT_TRUE(link.logHas("loader: end record, 3 records"));
}

INSTANTIATE_TEST_SUITE_P(Forms, FlashLoaderDownload, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Binary" : "Text";
                         });

namespace {

struct RecordTimeCase {
    const char* name;
    std::optional<int64_t> recordUs;
    int64_t answerUs;  // from the record's last byte to its acknowledgement
};

void PrintTo(const RecordTimeCase& c, std::ostream* os) {
    *os << c.name;
}

class FlashLoaderRecordTime : public ::testing::TestWithParam<RecordTimeCase> {};

// Time from sending a 5-byte data record until its acknowledgement is in.
int64_t recordAnswerUs(std::optional<int64_t> recordUs) {
    sim::ChipOptions o = loaderDevice();
    o.recordUs = recordUs;
    LoaderLink link(o);
    link.enterFlashMode();
    link.send("n");
    link.send("HEXDWL\r");
    const int64_t sent = link.rt.nowUs();
    const Bytes record = onWire(srec('2', 0x0C0000, {1, 2, 3, 4, 5}), true);
    link.port->write(record.data(), static_cast<int>(record.size()));
    // Advances virtual time until the 06 is waiting, with 1000 as the limit.
    EXPECT_TRUE(link.rt.runUntil([&] { return link.port->bytesReceived() > 0; }, 1000));
    EXPECT_EQ(link.readAll(), Bytes{0x06});
    return link.rt.nowUs() - sent;
}

}  // namespace

// Against an answer at once, the difference is the loader's own time.
TEST_P(FlashLoaderRecordTime, AnswersARecordAfterItsProgrammingTime) {
    const int64_t atOnce = recordAnswerUs(0);
    EXPECT_EQ(recordAnswerUs(GetParam().recordUs) - atOnce, GetParam().answerUs);
}

// Without recordUs the loader answers 2150 µs later than at zero. A given value replaces that
// time, even when it is longer.
INSTANTIATE_TEST_SUITE_P(
    Times, FlashLoaderRecordTime,
    ::testing::Values(RecordTimeCase{"FlashOwnPerByteAndTurnAround", std::nullopt, 10 * 15 + 2000},
                      RecordTimeCase{"OneMillisecondGiven", 1000, 1000},
                      RecordTimeCase{"LongerThanTheFlashGiven", 4000, 4000}),
    [](const ::testing::TestParamInfo<RecordTimeCase>& info) { return info.param.name; });

TEST(FlashLoader, DownloadWithoutEndRecordEndsAtACarriageReturn) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    link.send("n");
    link.send("HEXDWL\r");
    // One byte at 0x0E0000, which lies in sector 4.
    EXPECT_EQ(link.exchange(onWire(srec('2', 0x0E0000, {0x00}), true)), Bytes{0x06});
    // A bare carriage return ends the download without an S8 record, and the blank check then
    // shows sector 4 programmed.
    EXPECT_EQ(link.send("\r"), ">");
    EXPECT_EQ(link.send("b"), "...\r\n2\r\n2\r\n1\r\n0\r\n1\r\n1\r\n1\r\n>");
}

namespace {

struct RefusalCase {
    const char* name;
    std::string second;  // the record after a good one at 0C0000
    int refuseRecord;
    const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class FlashLoaderRefusal : public ::testing::TestWithParam<RefusalCase> {};

std::string badChecksum() {
    std::string line = srec('2', 0x0C0100, {0x11});
    // Switches the last checksum digit between '0' and '1', so the line stays hex but no longer
    // sums correctly.
    line.back() = line.back() == '0' ? '1' : '0';
    return line;
}

}  // namespace

// The good first record gets 06. The second gets 05, and none of its bytes reach the flash:
// 0x0C0000 keeps 0F F0 and 0x0C0100 stays FF.
TEST_P(FlashLoaderRefusal, RefusesTheRecordWith05AndProgramsNothingOfIt) {
    const RefusalCase c = GetParam();
    sim::ChipOptions o = loaderDevice();
    o.faults.refuseRecord = c.refuseRecord;
    LoaderLink link(o);
    link.enterFlashMode();
    link.send("n");
    link.send("HEXDWL\r");
    EXPECT_EQ(link.exchange(onWire(srec('2', 0x0C0000, {0x0F, 0xF0}), true)), Bytes{0x06});
    EXPECT_EQ(link.exchange(onWire(c.second, true)), Bytes{0x05});
    EXPECT_EQ(link.chip->memory().read(0x0C0000, 2), (Bytes{0x0F, 0xF0}));
    EXPECT_EQ(link.chip->memory().read(0x0C0100), 0xFF);
    EXPECT_TRUE(link.logHas(std::string("record 2 refused: ") + c.why));
}

// WouldSetABit rewrites 0x0C0001 from F0 to F1, setting bit 0. NoFlashThere aims below device 8's
// flash. FaultSwitch refuses record 2 by number, counting from 1, though the record itself is
// valid.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FlashLoaderRefusal,
    ::testing::Values(
        RefusalCase{"WouldSetABit", srec('2', 0x0C0000, {0x00, 0xF1}), 0,
                    "bits to set at 000C0001"},
        RefusalCase{"NoFlashThere", srec('2', 0x0B0000, {0x00}), 0, "no flash at 000B0000"},
        RefusalCase{"BadChecksum", badChecksum(), 0, "checksum"},
        RefusalCase{"FaultSwitch", srec('2', 0x0C0100, {0x00}), 2, "refused by fault switch"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(FlashLoader, TextLinesThatAreNoRecordsAreRefused) {
    sim::ChipOptions o = loaderDevice();
    o.oldLoader = true;
    LoaderLink link(o);
    link.enterFlashMode();
    link.send("f");
    link.send("HEXDWL\r");
    std::string good = srec('2', 0x0C0000, {0x00});
    std::string notHex = good;
    // Index 5 lies in the hex digits, so 'G' breaks them. The loop also sends a lone 'S', a bare
    // type, a wrong leading letter and a line missing its last digit.
    notHex[5] = 'G';
    std::string notS = good;
    notS[0] = 'X';
    for (const std::string& line :
         {std::string("S"), std::string("S2"), notHex, notS, good.substr(0, good.size() - 1)})
        EXPECT_EQ(link.exchange(bytesOf(line + "\r")), Bytes{0x05}) << line;
    EXPECT_EQ(link.chip->memory().read(0x0C0000), 0xFF);
    EXPECT_EQ(link.exchange(bytesOf(good + "\r")), Bytes{0x06});
    // After all those refusals, the good line is still accepted and programmed.
    EXPECT_EQ(link.chip->memory().read(0x0C0000), 0x00);
}

TEST(FlashLoader, DownloadFaultsLeaveARecordUnacknowledgedAndSendAMessage) {
    sim::ChipOptions o = loaderDevice();
    o.faults.noAckRecord = 2;
    o.faults.loaderMessage = "erasing first";
    LoaderLink link(o);
    link.enterFlashMode();
    link.send("n");
    link.send("HEXDWL\r");
    // The message arrives before the first record's 06, while noAckRecord 2 leaves the second
    // record without an answer.
    EXPECT_EQ(link.exchange(onWire(srec('2', 0x0C0000, {0x00}), true)),
              cat({bytesOf("@erasing first@"), {0x06}}));
    EXPECT_EQ(link.exchange(onWire(srec('2', 0x0C0001, {0x00}), true), 5000), Bytes{});
    // After the unanswered record, a carriage return gets no prompt either.
    EXPECT_EQ(link.send("\r", 1000), "");
}

TEST(FlashLoader, ReadSendsAnEchoLineDumpLinesAndThePrompt) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    link.fill(0x0C0000, {0x41, 0x42, 0x00});
    EXPECT_EQ(link.send("r"), ":");
    EXPECT_EQ(link.send("0C0000"), ":");
    // The count 014 is hex, 0x14 = 20 bytes, shown as 16 on the first dump line and 4 on the
    // second. Printable bytes appear as text, and all others as '.'.
    EXPECT_EQ(link.send("014", 500),
              "0C0000 014\r\n"
              "0C0000: 41 42 00 FF FF FF FF FF FF FF FF FF FF FF FF FF |AB..............|\r\n"
              "0C0010: FF FF FF FF |....|\r\n>");
}

TEST(FlashLoader, BinaryReadSendsAColonAndExactlyTheBytes) {
    LoaderLink link(loaderDevice(16));
    link.enterFlashMode();
    link.fill(0x040000, {0x01, 0x02, 0x03});
    // An 8-digit address and a 4-digit count give ':' and then exactly 4 raw bytes, the last one
    // still erased.
    EXPECT_EQ(link.exchange(bytesOf("d00040000004")), (Bytes{':', 0x01, 0x02, 0x03, 0xFF}));
    EXPECT_EQ(link.send("\r"), ">");
}

TEST(FlashLoader, AutodetectDescribesTheFlash) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    // 256 KB is 0x0C0000..0x0FFFFF. The count of 7 includes the two sectors that are not on the
    // chip.
    EXPECT_EQ(link.send("a"), "\r\nflash of ZX-K3: 256 KB in 7 sectors\r\n>");
}

TEST(FlashLoader, CallHandsOverAndTheLoaderFallsSilent) {
    LoaderLink link(loaderDevice());
    link.enterFlashMode();
    // 'Q' prompts for an address; after the call the loader ignores all further input.
    EXPECT_EQ(link.send("Q"), ":");
    EXPECT_EQ(link.send("1f4000", 500), "");
    EXPECT_TRUE(link.logHas("loader: application called at 1F4000"));
    EXPECT_EQ(link.send("\rb"), "");
}

TEST(FlashLoader, StalledCommandsStartButNeverFinish) {
    sim::ChipOptions o = loaderDevice();
    o.faults.stalledCommands = "bs";
    LoaderLink link(o);
    link.enterFlashMode();
    // A stalled 'b' stops after its dots, and even a carriage return then gets no prompt.
    EXPECT_EQ(link.send("b", 5000), "...");
    EXPECT_EQ(link.send("\r", 1000), "");

    LoaderLink second(o);
    second.enterFlashMode();
    EXPECT_EQ(second.send("s"), ":");
    EXPECT_EQ(second.send("3", 5000), "");

    o.faults.stalledCommands = "nH";
    LoaderLink download(o);
    download.enterFlashMode();
    // With 'n' stalled, nothing is sent, not even "data ...". With H stalled, the old loader's 'f'
    // still starts but the HEXDWL line is never answered.
    EXPECT_EQ(download.send("n", 2000), "");
    LoaderLink hexdwl(o);
    hexdwl.enterFlashMode();
    EXPECT_EQ(hexdwl.send("f"), "data ...\r\n");
    EXPECT_EQ(hexdwl.send("HEXDWL\r", 2000), "");
    EXPECT_TRUE(hexdwl.logHas("loader: command H stalls"));
}

TEST(FlashLoader, EchoingLineReturnsEachByteBeforeTheLoadersAnswer) {
    sim::ChipOptions o = loaderDevice();
    o.echo = true;
    LoaderLink link(o);
    // The echo comes before each answer, and 'R', which has no answer, comes back alone.
    EXPECT_EQ(link.send("V"), "VF");
    EXPECT_EQ(link.send("R"), "R");
    EXPECT_EQ(link.send("\r"), "\r>");
    EXPECT_EQ(link.send("s"), "s:");
}

TEST(FlashLoader, FlashImageIsTheWholeFlashInAddressOrder) {
    LoaderLink link(loaderDevice());
    link.fill(0x0C0000, {0x00});
    link.fill(0x0FFFFF, {0x12});
    // The image spans device 8's flash from 0x0C0000 to 0x0FFFFF, 0x40000 bytes, with index 0 and
    // the last index mapping to its ends.
    const Bytes image = sim::flashImage(*link.chip);
    ASSERT_EQ(image.size(), 0x40000u);
    EXPECT_EQ(image.front(), 0x00);
    EXPECT_EQ(image[1], 0xFF);
    EXPECT_EQ(image.back(), 0x12);
}

TEST(FlashLoader, SectorsCoverEachDevicesFlashWithoutGaps) {
    for (const sim::ChipDevice& d : sim::chipDevices()) {
        const auto sectors = sim::flashSectors(d);
        ASSERT_FALSE(sectors.empty()) << d.name;
        // Each sector starts right after the previous one and is numbered one higher; the last
        // sector ends where the device's last flash range ends.
        for (size_t i = 1; i < sectors.size(); ++i) {
            EXPECT_EQ(sectors[i].range.first, sectors[i - 1].range.last + 1) << d.name;
            EXPECT_EQ(sectors[i].number, sectors[i - 1].number + 1) << d.name;
        }
        EXPECT_EQ(sectors.back().range.last, d.flash.back().last) << d.name;
    }
}

TEST(FlashLoader, LayoutPerDevice) {
    struct Case {
        int code;
        size_t sectors;
        int firstNumber;
        uint32_t firstAddress;
        int addressDigits;
        int wordDigits;
    };
    // Devices 0, 8 and 9 number their sectors from 1; the others from 0. The two digit columns
    // give the address and word widths the loader expects in 'p' commands.
    const Case cases[] = {
        {0, 7, 1, 0x180000, 6, 8},   {8, 7, 1, 0x080000, 6, 4},    {9, 9, 1, 0x080000, 6, 4},
        {7, 256, 0, 0x800000, 6, 8}, {11, 128, 0, 0x800000, 6, 4}, {13, 12, 0, 0x040000, 8, 8},
        {14, 16, 0, 0x040000, 6, 4}, {16, 20, 0, 0x040000, 8, 8},  {17, 14, 0, 0x040000, 6, 8},
    };
    for (const Case& c : cases) {
        const sim::ChipDevice& d = *sim::findChipDevice(c.code);
        const auto sectors = sim::flashSectors(d);
        ASSERT_EQ(sectors.size(), c.sectors) << c.code;
        EXPECT_EQ(sectors.front().number, c.firstNumber) << c.code;
        EXPECT_EQ(sectors.front().range.first, c.firstAddress) << c.code;
        EXPECT_EQ(sim::loaderAddressDigits(d), c.addressDigits) << c.code;
        EXPECT_EQ(sim::loaderWordDigits(d), c.wordDigits) << c.code;
    }
}
