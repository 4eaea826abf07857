#pragma once

#include "platform/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chipwright {

// One Motorola S-record line, checked: hex digits, length, checksum.
struct SRecord {
    int type = 0;          // the digit after "S"
    int addressWidth = 0;  // bytes of the address field
    uint32_t address = 0;
    std::vector<uint8_t> data;
};

// Address bytes of a record type: 2 for S0, S1, S5, S9; 3 for S2, S6, S8;
// 4 for S3, S7; 0 for a digit that is no record type (S4).
int AddressWidth(int type);

// Parses one line (a trailing CR is allowed). A line shorter or longer than
// its byte count says is an error; nothing past the line is read.
platform::Result<SRecord> ParseRecord(std::string_view line);

// Ones' complement of the low byte of the sum of the given bytes.
uint8_t RecordChecksum(const std::vector<uint8_t>& bytes);

// A data record of the given address width (2, 3 or 4) in upper-case hex.
std::string FormatDataRecord(int addressWidth, uint32_t address, const std::vector<uint8_t>& data);

// Kinds of line as the download treats them; prefix tests are case-sensitive.
enum class LineKind { Header, Data, Count, End, Other };
LineKind ClassifyLine(std::string_view line);

// The number of data records an S5 line states. Characters 5 to 12 hold it
// as four bytes; a shorter line is read as a standard S5 record (two-byte
// count). nullopt when the line holds no readable count.
std::optional<uint32_t> S5CountValue(std::string_view line);

// Counts data records since the last S0 and checks them against S5 at an end
// record, as the download does line by line.
class RecordCounter {
public:
    explicit RecordCounter(bool checkOff = false) : checkOff_(checkOff) {}
    // Returns true when this line is an end record whose count check fails.
    bool Feed(std::string_view line);
    int count() const { return count_; }
    bool s5Seen() const { return s5Seen_; }

private:
    bool checkOff_;
    bool s5Seen_ = false;
    uint32_t s5Value_ = 0;
    int count_ = 0;
};

inline constexpr const char* kS5MismatchWarning =
    "Warning: S5 record and number of data records does not match!";

// Whether a line goes to the loader: data records always; an end record only
// as the last line of the last file of the run.
bool IsSentLine(std::string_view line, bool lastFile, bool lastLine);

// The file field split at ","; empty names (",," or a leading ",") are skipped.
std::vector<std::string> SplitFileList(std::string_view text);

}  // namespace chipwright
