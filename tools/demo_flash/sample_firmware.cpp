/*
 * Generates the sample firmware data and its S-record text. SampleData writes one self-describing
 * 16-byte text for each 16 bytes of the sample range. SampleFirmwareText cuts that data into S2
 * records of fixed size and frames them with a header, a count and an end record. Record formats
 * any single line: count byte, big-endian address, data and checksum.
 */
#include "sample_firmware.h"

#include "chipwright/loader/srecord.h"
#include "platform/text_format.h"

namespace demoflash {

namespace {

// "SAMPLE-FW " is 10 characters and the address has 6 hex digits, so each text is exactly 16 bytes
// and the data keeps step with the addresses.
constexpr uint32_t kLineBytes = 16;  // one "SAMPLE-FW aaaaaa" text
constexpr char kLinePrefix[] = "SAMPLE-FW ";
constexpr char kHeaderText[] = "chipwright sample firmware";
constexpr char kLineEnd[] = "\r\n";

}  // namespace

std::vector<uint8_t> SampleData() {
    std::vector<uint8_t> out;
    // 0x1000 / 16 gives 256 texts, 4096 bytes in all.
    for (uint32_t at = 0; at < kSampleBytes; at += kLineBytes) {
        const std::string line = kLinePrefix + platform::formatHex(kSampleFirstAddress + at, 6);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::string Record(char type, int addressBytes, uint32_t address,
                   const std::vector<uint8_t>& data) {
    // The count covers address, data and checksum: an S2 record with 32 data bytes gives 3 + 32 +
    // 1 = 36 (0x24).
    std::vector<uint8_t> raw{uint8_t(data.size() + size_t(addressBytes) + 1)};
    // The address bytes go most significant first, e.g. 0x0EF800 as 0E F8 00.
    for (int i = addressBytes - 1; i >= 0; --i) raw.push_back(uint8_t(address >> (8 * i)));
    raw.insert(raw.end(), data.begin(), data.end());
    std::string line = std::string("S") + type;
    for (uint8_t b : raw) line += platform::formatHex(b, 2);
    return line + platform::formatHex(chipwright::RecordChecksum(raw), 2);
}

std::string SampleFirmwareText() {
    const std::vector<uint8_t> data = SampleData();
    // The header's data is the text without its terminating NUL.
    std::string text = Record('0', 2, 0, {kHeaderText, kHeaderText + sizeof kHeaderText - 1});
    text += kLineEnd;
    uint32_t records = 0;
    // The 32-byte slice stays inside data only because 4096 is a multiple of 32; this gives 128
    // records.
    for (uint32_t off = 0; off < data.size(); off += kSampleRecordBytes, ++records) {
        const auto first = data.begin() + off;
        text += Record('2', 3, kSampleFirstAddress + off, {first, first + kSampleRecordBytes});
        text += kLineEnd;
    }
    // S5 carries the record count, here 128, in its 2-byte address field.
    text += Record('5', 2, records, {}) + kLineEnd;
    text += Record('8', 3, kSampleFirstAddress, {}) + kLineEnd;
    return text;
}

}  // namespace demoflash
