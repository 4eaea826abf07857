#pragma once

// The download protocol's bound on Prog File with block transfer: for every
// record the re-blocking produces, its bytes on the wire ("S", the type digit,
// the count byte and the count bytes), the acknowledgement byte back and the
// loader's time per record, at 8 data bits and two stop bits.

#include "chipwright/loader/reblock.h"
#include "chipwright/loader/srecord.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace benchsupport {

inline constexpr double kBitsPerByte = 11.0;  // start, 8 data, two stop bits

// Bound time in seconds and data bytes of the records block transfer sends.
struct ProgramBound {
    double seconds = 0;
    double dataBytes = 0;
};

inline ProgramBound ProtocolBound(const std::string& path, int baud, int64_t loaderLatencyUs) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ProgramBound bound;
    const auto blocked = chipwright::ReblockRecords(text, "0");
    if (!blocked) return bound;
    for (const std::string& line : blocked->records) {
        const auto record = chipwright::ParseRecord(line);
        const double wire = 2.0 + 1.0 + (line.size() - 4) / 2.0;  // "S", digit, count, rest
        bound.seconds += (wire + 1.0) * kBitsPerByte / baud + loaderLatencyUs / 1e6;
        if (record && chipwright::ClassifyLine(line) == chipwright::LineKind::Data)
            bound.dataBytes += static_cast<double>(record->data.size());
    }
    return bound;
}

}  // namespace benchsupport
