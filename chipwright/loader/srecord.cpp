/*
 * Parses, checks, builds and classifies S-record lines. ParseRecord validates a line's type, byte
 * count, length, hex digits and checksum, and splits the address from the data. FormatDataRecord
 * builds a data line, computing the checksum the same way as RecordChecksum. ClassifyLine sorts
 * lines by their two-character prefix alone; RecordCounter uses it to compare the number of data
 * lines with an S5 value, and IsSentLine uses it to pick the lines that are sent. SplitFileList
 * splits a comma-separated list of names.
 */
#include "chipwright/loader/srecord.h"

#include "platform/text_format.h"

namespace chipwright {

namespace {

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// Two hex digits at `pos`, -1 when either is not a hex digit.
int hexByte(std::string_view text, size_t pos) {
    const int high = platform::hexDigitValue(text[pos]);
    const int low = platform::hexDigitValue(text[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Returns the number of address bytes for each record type; type 4 and unknown types give 0, which
// ParseRecord rejects.
int AddressWidth(int type) {
    switch (type) {
        case 0:
        case 1:
        case 5:
        case 9:
            return 2;
        case 2:
        case 6:
        case 8:
            return 3;
        case 3:
        case 7:
            return 4;
        default:
            return 0;
    }
}

platform::Result<SRecord> ParseRecord(std::string_view line) {
    line = withoutLineEnd(line);
    if (line.size() < 4 || line[0] != 'S')
        return platform::Result<SRecord>::failed("not an S-record");
    SRecord record;
    // The type is computed before the digit check, but a non-digit is still rejected on the next
    // line.
    record.type = line[1] - '0';
    record.addressWidth = AddressWidth(record.type);
    if (line[1] < '0' || line[1] > '9' || record.addressWidth == 0)
        return platform::Result<SRecord>::failed("unknown record type");
    // The byte count covers the address, data and checksum. For example, an S1 line with count
    // 0x13 (19) holds 2 address bytes, 16 data bytes and 1 checksum byte, and is 4 + 38 = 42
    // characters long.
    const int count = hexByte(line, 2);
    if (count < 0) return platform::Result<SRecord>::failed("byte count is not hex");
    // A count of at least width + 1 guarantees that the address bytes and the checksum exist, so
    // the data may be empty but the indexing below stays in range.
    if (count < record.addressWidth + 1)
        return platform::Result<SRecord>::failed("byte count too small for the address");
    const size_t expected = 4 + 2 * static_cast<size_t>(count);
    if (line.size() < expected)
        return platform::Result<SRecord>::failed("line shorter than its byte count");
    if (line.size() > expected)
        return platform::Result<SRecord>::failed("line longer than its byte count");

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) + 1);
    // bytes[0] is the count byte, so the address starts at index 1.
    for (size_t pos = 2; pos < expected; pos += 2) {
        const int value = hexByte(line, pos);
        if (value < 0) return platform::Result<SRecord>::failed("not a hex digit");
        bytes.push_back(static_cast<uint8_t>(value));
    }
    const uint8_t checksum = bytes.back();
    bytes.pop_back();
    // The checksum covers the count, address and data bytes.
    if (RecordChecksum(bytes) != checksum)
        return platform::Result<SRecord>::failed("checksum error");

    for (int i = 0; i < record.addressWidth; ++i)
        record.address = (record.address << 8) | bytes[1 + static_cast<size_t>(i)];
    record.data.assign(bytes.begin() + 1 + record.addressWidth, bytes.end());
    return record;
}

// Takes the ones' complement of the low byte of the sum. For example, {0x03, 0x00, 0x05} sums to 8
// and gives 0xF7.
uint8_t RecordChecksum(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (uint8_t byte : bytes) sum += byte;
    return static_cast<uint8_t>(~sum & 0xFF);
}

// The type digit is width - 1, so width 2 gives S1, width 3 gives S2 and width 4 gives S3. The
// count byte is the data length plus width plus 1.
std::string FormatDataRecord(int addressWidth, uint32_t address, const std::vector<uint8_t>& data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto count = static_cast<unsigned>(data.size() + static_cast<size_t>(addressWidth) + 1);
    std::string out;
    out.reserve(4 + 2 * static_cast<size_t>(count));
    out += 'S';
    out += static_cast<char>('0' + addressWidth - 1);
    // The sum starts with the count, so the checksum matches RecordChecksum over the count,
    // address and data.
    unsigned sum = count;
    auto put = [&out](unsigned byte) {
        out += kDigits[(byte >> 4) & 0xF];
        out += kDigits[byte & 0xF];
    };
    put(count);
    // The address is written most significant byte first, using exactly addressWidth bytes.
    for (int shift = 8 * (addressWidth - 1); shift >= 0; shift -= 8) {
        const unsigned byte = (address >> shift) & 0xFF;
        sum += byte;
        put(byte);
    }
    for (uint8_t byte : data) {
        sum += byte;
        put(byte);
    }
    put(~sum & 0xFF);
    return out;
}

// Only the prefix is looked at, so a malformed line starting with "S1" still counts as Data and
// ParseRecord decides later; an empty line is Other.
LineKind ClassifyLine(std::string_view line) {
    if (startsWith(line, "S0")) return LineKind::Header;
    if (startsWith(line, "S1") || startsWith(line, "S2") || startsWith(line, "S3"))
        return LineKind::Data;
    if (startsWith(line, "S5")) return LineKind::Count;
    if (startsWith(line, "S7") || startsWith(line, "S8") || startsWith(line, "S9"))
        return LineKind::End;
    return LineKind::Other;
}

std::optional<uint32_t> S5CountValue(std::string_view line) {
    line = withoutLineEnd(line);
    if (!startsWith(line, "S5")) return std::nullopt;
    // A line of 12 or more characters takes the four bytes after the count as the value, without
    // checking the count or the checksum.
    if (line.size() >= 12) {
        uint32_t value = 0;
        for (size_t pos = 4; pos < 12; pos += 2) {
            const int byte = hexByte(line, pos);
            if (byte < 0) return std::nullopt;
            value = (value << 8) | static_cast<uint32_t>(byte);
        }
        return value;
    }
    // Shorter than the four-byte form: only a valid standard record counts.
    const auto record = ParseRecord(line);
    if (!record) return std::nullopt;
    return record->address;
}

// A header resets the count, and every data line is counted whether or not it would parse. An end
// line reports a mismatch only when an S5 value was seen and the check is not switched off.
bool RecordCounter::Feed(std::string_view line) {
    switch (ClassifyLine(line)) {
        case LineKind::Header:
            count_ = 0;
            return false;
        case LineKind::Data:
            ++count_;
            return false;
        case LineKind::Count:
            if (const auto value = S5CountValue(line)) {
                s5Seen_ = true;
                s5Value_ = *value;
            }
            return false;
        case LineKind::End:
            // Example: five data lines with an S5 value of 5 give false, and a value of 6 gives
            // true.
            return s5Seen_ && !checkOff_ && static_cast<uint32_t>(count_) != s5Value_;
        case LineKind::Other:
            return false;
    }
    return false;
}

// Data lines are always sent, but an end line is sent only when it is the last line of the last
// file.
bool IsSentLine(std::string_view line, bool lastFile, bool lastLine) {
    switch (ClassifyLine(line)) {
        case LineKind::Data:
            return true;
        case LineKind::End:
            return lastFile && lastLine;
        default:
            return false;
    }
}

// Empty names are skipped, so "a,,b," gives {"a", "b"} and an empty text gives no names. The loop
// ends once start passes the end of the text.
std::vector<std::string> SplitFileList(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        if (comma > start) names.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

}  // namespace chipwright
