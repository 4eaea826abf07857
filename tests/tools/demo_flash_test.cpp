// The flash demo's data as the build wrote it: every loader file runs on the
// simulated chip of each device that names it, the sample firmware reads back
// through the programmer's S-record reader, and a flash dump is compared with it.

#include "chipwright/core/device_table.h"
#include "chipwright/loader/srecord.h"
#include "demo_flash/dump_compare.h"
#include "demo_flash/loader_files.h"
#include "demo_flash/sample_firmware.h"
#include "platform/text_format.h"
#include "sim/chip/chip_simulator.h"
#include "sim/chip/flash_layout.h"
#include "sim/chip/flash_loader.h"
#include "tests/sim/chip/chip_test_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace demoflash {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads the named file from the build's DEMO_FLASH_DIR as raw bytes. A file that is missing or
// cannot be opened yields an empty string, which the callers treat as "not built".
std::string Built(const std::string& name) {
    std::ifstream in(std::string(DEMO_FLASH_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits only on '\n', so every line of a CR LF file keeps its trailing '\r'. The firmware tests
// depend on that: one checks the CR is there, the other strips it before sending.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Joins the names with commas in the order LoaderFiles returns them and compares the result with
// the build's list. Order counts as well as content: files a.bin then b.bin must match
// "a.bin,b.bin" exactly.
TEST(DemoFlashLoaders, BuildMakesExactlyTheFilesTheDeviceTableNames) {
    const auto files = LoaderFiles();
    ASSERT_TRUE(files.ok()) << files.reason();
    std::string names;
    for (const LoaderFile& f : *files) names += (names.empty() ? "" : ",") + f.name;
    EXPECT_EQ(names, DEMO_FLASH_LOADER_NAMES) << "keep tools/demo_flash/CMakeLists.txt in step";
}

// Each device as the programmer drives it: its loader file from the build
// written at the load address, then the boot ROM's call of the call address.
class DemoFlashLoaderRuns : public ::testing::TestWithParam<int> {};

// The parameter is a device code. The loader file and both addresses come from that device's table
// row and are parsed from hex text. The table's call address must agree with the simulator's
// before any byte is stored.
TEST_P(DemoFlashLoaderRuns, OnTheSimulatedChip) {
    const chipwright::DeviceRow& row = *chipwright::FindDevice(GetParam());
    const std::string file = Built(row.loader.loaderFile);
    ASSERT_FALSE(file.empty()) << row.loader.loaderFile << " not built";
    sim::ChipOptions o;
    o.deviceCode = row.code;
    sim::ChipSimulator chip(o);
    const uint32_t load = *platform::parseHex32(row.loader.loadAddress);
    const uint32_t call = *platform::parseHex32(row.loader.callAddress);
    ASSERT_EQ(call, sim::loaderCallAddress(chip.device()));
    // Bytes are stored one at a time at load + i, so the first store the simulated memory refuses
    // ends the test.
    for (size_t i = 0; i < file.size(); ++i)
        ASSERT_TRUE(chip.memory().store(load + uint32_t(i), uint8_t(file[i])));
    // A non-null program after the call means the simulator accepted the loader. Otherwise the
    // last request-log entry carries its reason and is printed.
    chip.call(call);
    EXPECT_NE(chip.program(), nullptr) << chip.requestLog().back();
}

// Every code from 0 to 22 except 10 runs once. The lambda names each instance after its code, for
// example Device7.
INSTANTIATE_TEST_SUITE_P(Devices, DemoFlashLoaderRuns,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17,
                                           18, 19, 20, 21, 22),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Device" + std::to_string(i.param);
                         });

// Device 1's row names a different loader file, so calling brlfbus4.bin at 040000 must leave no
// program running. The log must then name the devices that image serves.
TEST(DemoFlashLoaders, ALoaderRefusesADeviceThatNamesAnotherFile) {
    sim::ChipOptions o;
    o.deviceCode = 1;  // loads brlebus3.bin
    sim::ChipSimulator chip(o);
    const std::string file = Built("brlfbus4.bin");
    for (size_t i = 0; i < file.size(); ++i)
        chip.memory().store(0x040000 + uint32_t(i), uint8_t(file[i]));
    chip.call(0x040000);
    EXPECT_EQ(chip.program(), nullptr);
    EXPECT_EQ(chip.requestLog().back(),
              "call 040000: loader image for devices 8, not for ZX-K1 (1)");
}

// The file on disk must first equal the generator's text byte for byte. Then every line must parse
// and feed the record counter, and the S2 payloads are gathered in file order.
TEST(DemoFlashFirmware, ReadsBackAsS2RecordsWithHeaderCountAndEnd) {
    const std::string text = Built(kSampleFileName);
    EXPECT_EQ(text, SampleFirmwareText()) << "the build's file is the generator's";
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 4u);

    Bytes data;
    uint32_t next = kSampleFirstAddress;
    std::vector<int> types;
    chipwright::RecordCounter counter;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.back(), '\r') << "CR LF line ends";
        const auto r = chipwright::ParseRecord(line);
        ASSERT_TRUE(r.ok()) << line << ": " << r.reason();
        EXPECT_FALSE(counter.Feed(line)) << "S5 count matches";
        // Consecutive records of one type are recorded once, so the expected {0, 2, 5, 8} demands
        // header, data, count and end in that order, with no type coming back later.
        if (types.empty() || types.back() != r->type) types.push_back(r->type);
        if (r->type != 2) continue;
        // Each data record must start exactly where the previous one ended, so the payload is one
        // gap-free run from kSampleFirstAddress.
        EXPECT_EQ(r->address, next);
        next += uint32_t(r->data.size());
        data.insert(data.end(), r->data.begin(), r->data.end());
    }
    EXPECT_EQ(types, (std::vector<int>{0, 2, 5, 8}));
    // The second-last line is the S5 record. Its value, the counter's count and the number of
    // whole records in kSampleBytes must all agree.
    EXPECT_EQ(chipwright::S5CountValue(lines[lines.size() - 2]), counter.count());
    EXPECT_EQ(counter.count(), int(kSampleBytes / kSampleRecordBytes));
    // The S8 end record's address is the sample's first address.
    EXPECT_EQ(chipwright::ParseRecord(lines.back())->address, kSampleFirstAddress);
    EXPECT_EQ(data, SampleData());
    EXPECT_EQ(std::string(data.begin(), data.begin() + 16), "SAMPLE-FW 0EF800");
    EXPECT_EQ(std::string(data.end() - 16, data.end()), "SAMPLE-FW 0F07F0");
}

// A sector counts as touched when its range overlaps first..last, that is, it starts at or before
// the last byte and ends at or after the first. Both ends must also fall inside the device's first
// flash region.
TEST(DemoFlashFirmware, LiesInTwoSectorsOfTheDefaultDevicesFlash) {
    const sim::ChipDevice& device = *sim::findChipDevice(kSampleDeviceCode);
    const uint32_t last = kSampleFirstAddress + kSampleBytes - 1;
    std::vector<int> touched;
    for (const sim::FlashSector& s : sim::flashSectors(device))
        if (s.range.first <= last && s.range.last >= kSampleFirstAddress)
            touched.push_back(s.number);
    EXPECT_EQ(touched, (std::vector<int>{4, 5}));
    EXPECT_TRUE(device.flash.front().contains(kSampleFirstAddress));
    EXPECT_TRUE(device.flash.front().contains(last));
}

// The download as the programmer runs it: the built loader written and called,
// text records after "f" and "HEXDWL", only the lines the programmer sends.
TEST(DemoFlashFirmware, DownloadsIntoTheSimulatedChipRecordByRecord) {
    // Replays the programmer's session in order. The loader is written and called, then "V" must
    // answer "F", a CR must give the ">" prompt, "f" must answer "data ...\r\n" and "HEXDWL\r"
    // must be echoed. Each reply is asserted before the next request is sent.
    chiptest::ChipLink link(chiptest::device(kSampleDeviceCode));
    const std::string loader = Built("brlfbus4.bin");
    link.exchange(chiptest::writeRequest(0x040000, {loader.begin(), loader.end()}), 1000);
    link.exchange(chiptest::callRequest(0x040000));
    ASSERT_EQ(link.exchange(chiptest::bytesOf("V")), chiptest::bytesOf("F"));
    link.exchange(chiptest::bytesOf("R"));
    ASSERT_EQ(link.exchange(chiptest::bytesOf("\r")), chiptest::bytesOf(">"));
    ASSERT_EQ(link.exchange(chiptest::bytesOf("f")), chiptest::bytesOf("data ...\r\n"));
    ASSERT_EQ(link.exchange(chiptest::bytesOf("HEXDWL\r")), chiptest::bytesOf("HEXDWL"));

    const std::vector<std::string> lines = Lines(Built(kSampleFileName));
    int sent = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // IsSentLine is given the line without its CR and whether it is the file's last line. The
        // count checked below shows that only the data records and the end record are sent. Each
        // sent line must be acknowledged with the single byte 0x06.
        const std::string line = lines[i].substr(0, lines[i].size() - 1);  // without CR
        if (!chipwright::IsSentLine(line, true, i + 1 == lines.size())) continue;
        ASSERT_EQ(link.exchange(chiptest::bytesOf(line + "\r")), Bytes{0x06}) << line;
        ++sent;
    }
    EXPECT_EQ(sent, int(kSampleBytes / kSampleRecordBytes) + 1) << "data records and the end";
    // The whole simulated flash image is compared against the file's records and must show no
    // differing byte.
    const auto c =
        CompareDump(sim::flashImage(*link.chip), kSampleDeviceCode, SampleFirmwareText());
    ASSERT_TRUE(c.ok()) << c.reason();
    EXPECT_EQ(c->differing, 0u) << c->summary();
}

// A dump of device 8's flash (0C0000..0FFFFF) holding the sample, then changed.
struct DumpCase {
    const char* name;
    // Edits the freshly built dump before it is compared.
    std::function<void(Bytes&)> change;
    // The expected number of file bytes whose dump byte differs.
    size_t differing;
    // The expected address of the first differing byte, checked only when differing is above zero.
    uint32_t firstDifference;
};

// Lets gtest print a case by its name instead of dumping the lambda's bytes.
void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

// Start of device 8's flash; an address maps to a dump index as address - kK3Flash.
constexpr uint32_t kK3Flash = 0x0C0000;

class DemoFlashDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DemoFlashDump, ComparesTheFilesBytes) {
    // The dump is 0x40000 bytes of 0xFF covering 0C0000..0FFFFF. The sample goes in at index
    // kSampleFirstAddress - 0x0C0000.
    Bytes dump(0x40000, 0xFF);
    const Bytes data = SampleData();
    std::copy(data.begin(), data.end(), dump.begin() + (kSampleFirstAddress - kK3Flash));
    GetParam().change(dump);
    const auto c = CompareDump(dump, kSampleDeviceCode, SampleFirmwareText());
    ASSERT_TRUE(c.ok()) << c.reason();
    EXPECT_EQ(c->bytes, kSampleBytes);
    EXPECT_EQ(c->differing, GetParam().differing);
    if (c->differing > 0) {
        EXPECT_EQ(c->firstDifference, GetParam().firstDifference);
    }
}

// Changing byte 0 (address 0C0000, outside the file) gives no difference, because only the file's
// bytes are compared. Erasing sector four (0E0000..0EFFFF) wipes 0x0EF800..0x0EFFFF, which is
// 0x800 bytes, with the first at 0x0EF800. A full erase must make every sample byte differ.
INSTANTIATE_TEST_SUITE_P(
    Dumps, DemoFlashDump,
    ::testing::Values(DumpCase{"Programmed", [](Bytes&) {}, 0, 0},
                      DumpCase{"ProgrammedAndMoreBesides", [](Bytes& d) { d[0] = 0x00; }, 0, 0},
                      DumpCase{"OneByteInSectorFiveDiffers",
                               [](Bytes& d) { d[0x0F0005 - kK3Flash] = 'x'; }, 1, 0x0F0005},
                      DumpCase{"SectorFourErased",
                               [](Bytes& d) {
                                   std::fill(d.begin() + (0x0E0000 - kK3Flash),
                                             d.begin() + (0x0F0000 - kK3Flash), 0xFF);
                               },
                               0x800, 0x0EF800},
                      DumpCase{"Erased", [](Bytes& d) { std::fill(d.begin(), d.end(), 0xFF); },
                               kSampleBytes, 0x0EF800}),
    [](const ::testing::TestParamInfo<DumpCase>& i) { return std::string(i.param.name); });

TEST(DemoFlashDump, RefusesADumpOfAnotherSizeAndABrokenFile) {
    EXPECT_FALSE(CompareDump(Bytes(0x1000, 0xFF), kSampleDeviceCode, SampleFirmwareText()).ok());
    std::string broken = SampleFirmwareText();
    broken[broken.find("S2") + 10] = 'G';
    const auto c = CompareDump(Bytes(0x40000, 0xFF), kSampleDeviceCode, broken);
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.reason().rfind("line 2: ", 0), 0u) << c.reason();
}

}  // namespace
}  // namespace demoflash
