/*
 * Turns received CAN frames into channel values for the "CAN setup" rows. decodeRowsOf reads each
 * row's identifier and multiplier texts into numbers once. SortInMessage then checks each standard
 * frame against every row and reads the chosen four-byte half as a signed little-endian integer.
 * It scales that integer by the row's multiplier. When thinning is asked for, it marks only each
 * row's tenth value for the plot, using counters that the caller keeps between frames.
 */
#include "can_decoder.h"

#include "platform/text_format.h"

#include <algorithm>
#include <limits>
#include <string>

namespace torvex {

namespace {

constexpr int kHalfBytes = 4;
constexpr uint8_t kStandardFrame = 0;

std::optional<uint32_t> identifierOf(const std::string& text) {
    const auto value = platform::parseInt(text);
    // A negative identifier, or one beyond 32 bits, gives no identifier, so that row matches no
    // frame.
    if (!value || *value < 0 || *value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// The decimal comma some keyboards give is read as the point.
std::optional<double> multiplierOf(std::string text) {
    // A comma is only swapped when it is the sole comma and there is no point: "1,5" becomes
    // "1.5", while "1,000.5" is left as it is.
    if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos)
        std::replace(text.begin(), text.end(), ',', '.');
    return platform::parseDouble(text);
}

}  // namespace

CanDecodeRows decodeRowsOf(const CanSetupForm& setup) {
    CanDecodeRows rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CanChannelRow& row = setup.rows[i];
        rows[i].on = row.on();
        rows[i].identifier = identifierOf(row.Identifier.text());
        rows[i].firstDataHalf = row.firstDataHalf();
        rows[i].multiplier = multiplierOf(row.Multiplier.text());
    }
    return rows;
}

int32_t signedLittleEndian(const platform::CanFrame& frame, int first) {
    uint32_t raw = 0;
    const auto from = static_cast<size_t>(first);
    // The index runs 3..0, so the highest byte is shifted in first: bytes 01 00 00 80 give
    // 0x80000001, which as int32 is -2147483647.
    for (size_t i = kHalfBytes; i-- > 0;) raw = (raw << 8) | frame.data[from + i];
    return static_cast<int32_t>(raw);
}

CanDecoded SortInMessage(const platform::CanFrame& frame, const CanDecodeRows& rows, bool thin,
                         CanThinning& thinning) {
    CanDecoded out;
    if (frame.type != kStandardFrame) return out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CanDecodeRow& row = rows[i];
        // A row feeds a value only when it is on, has an identifier equal to the frame's and has a
        // multiplier that was read as a number.
        if (!row.on || !row.identifier || *row.identifier != frame.id || !row.multiplier) continue;
        const int first = row.firstDataHalf ? 0 : kHalfBytes;
        // A 6-byte frame, for example, cannot feed the second half (bytes 4..7), which needs a
        // length of 8.
        if (frame.length < first + kHalfBytes) continue;
        // At most one value is added per row, and there are kCanChannels rows, so count never
        // passes the array's size.
        CanChannelValue& v = out.values[static_cast<size_t>(out.count++)];
        v.channel = static_cast<int>(i);
        v.value = signedLittleEndian(frame, first) * *row.multiplier;
        v.plot = true;
        if (thin) {
            int& counter = thinning.counters[i];
            // The first nine values are unmarked and the tenth is plotted, which resets the
            // counter. Without thin the counters are left untouched.
            v.plot = ++counter >= CanThinning::kEvery;
            if (v.plot) counter = 0;
        }
    }
    return out;
}

}  // namespace torvex
