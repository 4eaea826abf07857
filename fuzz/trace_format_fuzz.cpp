// The programmer's trace file: any traffic, opened and closed at any point,
// reads back from the lines as the same bytes in the same directions.
#include "chipwright/core/trace_format.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_format.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using chipwright::TraceDir;
using Traffic = std::vector<std::pair<TraceDir, uint8_t>>;

// Hex columns: per position two digits and a separator; then three blanks and
// one character per position.
constexpr size_t kHexWidth = 3 * chipwright::kTraceBytesPerLine;
constexpr size_t kLineWidth = kHexWidth + 3 + chipwright::kTraceBytesPerLine;

// Reads one data line back: its bytes, checking the character column too.
std::vector<uint8_t> decodeDataLine(const std::string& line) {
    FUZZ_CHECK(line.size() == kLineWidth);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < chipwright::kTraceBytesPerLine; ++i) {
        const std::string digits = line.substr(3 * i, 2);
        if (digits == "  ") break;
        const auto value = platform::parseHex32(digits);
        FUZZ_CHECK(value && *value <= 0xFF);
        bytes.push_back(static_cast<uint8_t>(*value));
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char shown = line[kHexWidth + 3 + i];
        const uint8_t b = bytes[i];
        FUZZ_CHECK(shown == ((b < 32 || b >= 128) ? '.' : static_cast<char>(b)));
    }
    FUZZ_CHECK((line[3 * 7 + 2] == '-') == (bytes.size() >= 8));
    return bytes;
}

// Every line in order back into traffic; data needs a direction named since
// the last open or close.
Traffic decode(const std::vector<std::string>& lines) {
    Traffic traffic;
    bool haveDirection = false;
    TraceDir dir = TraceDir::Write;
    for (const std::string& line : lines) {
        if (line == "*** OPEN ***" || line == "*** CLOSE ***") {
            haveDirection = false;
        } else if (line == "WRITE:" || line == "READ:") {
            haveDirection = true;
            dir = line == "WRITE:" ? TraceDir::Write : TraceDir::Read;
        } else {
            FUZZ_CHECK(haveDirection);
            for (uint8_t b : decodeDataLine(line)) traffic.emplace_back(dir, b);
        }
    }
    return traffic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    std::vector<std::string> lines;
    chipwright::TraceFormatter formatter(
        [&lines](const std::string& line) { lines.push_back(line); });
    Traffic sent;
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 5)) {
            case 0:
                formatter.portOpened();
                break;
            case 1:
                formatter.portClosing();
                break;
            case 2:
                formatter.flush();
                break;
            default: {
                const TraceDir dir = data.ConsumeBool() ? TraceDir::Write : TraceDir::Read;
                const auto chunk = data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange(0, 40));
                formatter.bytes(dir, chunk.data(), chunk.size());
                for (uint8_t b : chunk) sent.emplace_back(dir, b);
            }
        }
    }
    formatter.flush();
    FUZZ_CHECK(decode(lines) == sent);
    return 0;
}
