#pragma once

#include "can_setup_form.h"

#include "platform/can_adapter.h"

#include <array>
#include <cstdint>
#include <optional>

namespace torvex {

// One "CAN setup" row as decoding needs it, its texts read as numbers once.
struct CanDecodeRow {
    bool on = false;
    // Decimal; a text that is not a whole number matches no frame.
    std::optional<uint32_t> identifier;
    // "Byte4-7": data bytes 0..3; "Byte0-3": data bytes 4..7.
    bool firstDataHalf = false;
    // Decimal, "." or ","; a text that is not a number gives the row no value
    // at all (the channel keeps its last value and plots nothing).
    std::optional<double> multiplier;
};
using CanDecodeRows = std::array<CanDecodeRow, kCanChannels>;

// Reads the rows' texts; done once per reading tick, not per frame.
CanDecodeRows decodeRowsOf(const CanSetupForm& setup);

// The plot thinning counters, one per row. Counting per byte half across
// all rows would starve channels: with frames of eight identifiers in turn
// every 10th first-half value always falls on the same four rows.
struct CanThinning {
    static constexpr int kEvery = 10;  // every 10th value of a row is plotted
    std::array<int, kCanChannels> counters{};
};

struct CanChannelValue {
    int channel = 0;
    double value = 0;
    bool plot = false;
};

// What one frame feeds: up to one value per row, in row order.
struct CanDecoded {
    std::array<CanChannelValue, kCanChannels> values{};
    int count = 0;
};

// Decodes one frame for every row it feeds (one frame may feed several).
// Only standard data frames are decoded (the adapter is opened for them); a
// row whose byte half lies beyond the frame's length gets no value. With
// thin set (recording every 50 ms or faster) only every 10th value of a row
// is marked for the plot; otherwise every value is.
CanDecoded SortInMessage(const platform::CanFrame& frame, const CanDecodeRows& rows, bool thin,
                         CanThinning& thinning);

// Data bytes from `first` on as a signed 32-bit little-endian integer.
int32_t signedLittleEndian(const platform::CanFrame& frame, int first);

}  // namespace torvex
