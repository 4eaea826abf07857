/*
 * Re-blocks an S-record file's text for download. It parses the offset, walks the text line by
 * line, and feeds each data record through Blocker, which joins contiguous data of the same
 * address width into larger records built by FormatDataRecord. Header and end lines flush the
 * pending block before they are copied, so the output keeps the input's order. ReblockFile reads a
 * whole file into memory for ReblockRecords, and WriteBlockedFile writes the resulting records,
 * each ending in CRLF, under the side name.
 */
#include "chipwright/loader/reblock.h"

#include "chipwright/loader/srecord.h"
#include "platform/text_format.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace chipwright {

namespace {

using Out = platform::Result<ReblockOutput>;

// Width 2 gives 0xFFFF and width 3 gives 0xFFFFFF. Widths of 4 or more take the first branch,
// which avoids shifting 1u by 32 bits.
constexpr uint32_t maxAddress(int width) {
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

// Holds one run of pending bytes: start_ is the run's first address, next_ is where the next
// record must begin to continue the run, and width_ is the run's address width.
class Blocker {
public:
    explicit Blocker(ReblockOutput& out) : out_(out) {}

    void add(int width, uint32_t address, const std::vector<uint8_t>& data) {
        // The run is flushed when the width changes, when the new record does not start at next_,
        // or when adding it would reach kBlockDataLimit. For example, 200 pending bytes plus 40
        // new ones make 240, so the run is flushed first. A single record longer than the limit
        // still forms a block on its own.
        if (!pending_.empty() &&
            (width != width_ || address != next_ ||
             pending_.size() + data.size() >= static_cast<size_t>(kBlockDataLimit))) {
            flush();
        }
        if (pending_.empty()) start_ = address;
        pending_.insert(pending_.end(), data.begin(), data.end());
        next_ = address + static_cast<uint32_t>(data.size());
        width_ = width;
    }

    // Does nothing when no data is pending. Pending data reaches the output only through this
    // call, so the owner must flush at the end.
    void flush() {
        if (pending_.empty()) return;
        out_.records.push_back(FormatDataRecord(width_, start_, pending_));
        pending_.clear();
    }

private:
    ReblockOutput& out_;
    std::vector<uint8_t> pending_;
    int width_ = 0;
    uint32_t start_ = 0;
    uint32_t next_ = 0;
};

}  // namespace

// A leading '-' negates the value, so "-100" gives -256, while a lone "-" fails.
platform::Result<int64_t> ParseBlockOffset(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (negative && text.empty()) return platform::Result<int64_t>::failed("offset has no digits");
    const auto value = platform::parseHex32(text);
    if (!value) return platform::Result<int64_t>::failed("offset is not hexadecimal");
    return negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
}

platform::Result<ReblockOutput> ReblockRecords(std::string_view text, std::string_view offsetText) {
    const auto offset = ParseBlockOffset(offsetText);
    if (!offset) return Out::failed(offset.reason());
    ReblockOutput out;
    Blocker blocker(out);
    size_t lineNumber = 0;
    // Lines are split on '\n', and a final line without a newline is still processed; a trailing
    // '\r' is stripped next.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // S5 count lines are dropped. Empty lines are classified as Other, so they are logged and
        // end the current run.
        switch (ClassifyLine(line)) {
            case LineKind::Count:
                break;
            // The pending data is flushed before the header or end line is copied, so it comes out
            // ahead of that line.
            case LineKind::Header:
            case LineKind::End:
                blocker.flush();
                out.records.emplace_back(line);
                break;
            case LineKind::Other:
                out.log.push_back("unknown S-record: " + std::string(line));
                blocker.flush();
                break;
            case LineKind::Data: {
                const auto record = ParseRecord(line);
                if (!record) {
                    return Out::failed("line " + std::to_string(lineNumber) + ": " +
                                       record.reason());
                }
                int width = record->addressWidth;
                // The sum is computed in 64 bits, so a negative result or one above 32 bits is
                // caught. For example, address 0x10 with offset -0x20 gives -0x10 and fails.
                const int64_t moved = int64_t{record->address} + *offset;
                const int64_t last = moved + static_cast<int64_t>(record->data.size()) - 1;
                if (moved < 0 || last > int64_t{0xFFFFFFFF}) {
                    return Out::failed("line " + std::to_string(lineNumber) +
                                       ": address out of range after the offset");
                }
                const auto address = static_cast<uint32_t>(moved);
                // The width only grows, and it is judged by the moved start address. For example,
                // an S1 record at 0xFFF0 with offset 0x20 lands at 0x10010 and becomes width 3;
                // the checks are chained, so an S1 moved past 0xFFFFFF becomes width 4.
                if (*offset != 0) {
                    if (width == 2 && address > maxAddress(2)) width = 3;
                    if (width == 3 && address > maxAddress(3)) width = 4;
                }
                blocker.add(width, address, record->data);
                break;
            }
        }
    }
    // Emits the last run, which no header or end line has flushed.
    blocker.flush();
    return out;
}

// The file is read in binary mode, so '\r' characters survive and are stripped per line by
// ReblockRecords.
platform::Result<ReblockOutput> ReblockFile(const std::string& path, std::string_view offsetText) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Out::failed("cannot open " + path);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return Out::failed("cannot read " + path);
    return ReblockRecords(text, offsetText);
}

std::string BlockedFileName(const std::string& path) {
    return path + "_n";
}

platform::Status WriteBlockedFile(const std::string& path,
                                  const std::vector<std::string>& records) {
    const std::string name = BlockedFileName(path);
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (!file) return platform::Status::failed("cannot create " + name);
    // Closing before the check makes a failure while writing the buffered data show up as an
    // error.
    for (const auto& record : records) file << record << "\r\n";
    file.close();
    if (!file) return platform::Status::failed("cannot write " + name);
    return platform::Status::done();
}

}  // namespace chipwright
