// SortInMessage: which rows a frame feeds, the byte halves, the numbers read
// from the row texts, and the plot thinning.

#include "torvexconfig/candata/can_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using platform::CanFrame;
using torvex::CanSetupForm;

namespace {

// The labels are swapped against the bytes they read. With kTorqueFrame, kByte47 reads 10 27 00 00
// as little-endian 10000, and kByte03 reads E8 03 00 00 as 1000.
constexpr int kByte03 = 0;  // "Byte0-3": data bytes 4..7
constexpr int kByte47 = 1;  // "Byte4-7": data bytes 0..3

// Length is the number of bytes given. The type defaults to 0, and the "extended frame" case shows
// a frame of type 2 feeds no row.
CanFrame frameOf(uint32_t id, std::vector<uint8_t> bytes, uint8_t type = 0) {
    CanFrame f;
    f.id = id;
    f.type = type;
    f.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.data.begin());
    return f;
}

// In both combo boxes, OnOff index 0 means on and index 1 means off.
void setRow(CanSetupForm& form, int i, bool on, const std::string& id, int byte,
            const std::string& multiplier) {
    auto& row = form.rows[static_cast<size_t>(i)];
    row.OnOff.select(on ? 0 : 1);
    row.Identifier.setText(id);
    row.Byte.select(byte);
    row.Multiplier.setText(multiplier);
}

// Uses a fresh thinning state with thinning off, so every value fed is marked for plotting.
torvex::CanDecoded decode(const CanSetupForm& form, const CanFrame& frame) {
    torvex::CanThinning thinning;
    return torvex::SortInMessage(frame, torvex::decodeRowsOf(form), false, thinning);
}

const CanFrame kTorqueFrame = frameOf(416, {0x10, 0x27, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00});

// fed false means no row may produce a value, and value is then ignored.
struct RowCase {
    const char* what;
    bool on;
    std::string id;
    int byte;
    std::string multiplier;
    CanFrame frame;
    bool fed;
    double value;
};

// Halves are read as signed 32-bit little-endian integers: FF FF FF 7F gives 2147483647 and 00 00
// 00 80 gives -2147483648. The identifier is decimal only and blanks around it are trimmed, while
// the multiplier accepts a decimal comma. A 4-byte frame suffices for bytes 0..3, but a 5-byte
// frame cannot feed bytes 4..7.
TEST(CanDecoder, OneRowAgainstOneFrame) {
    const RowCase cases[] = {
        {"torque half x 0.001", true, "416", kByte47, "0.001", kTorqueFrame, true, 10.0},
        {"speed half x 0.1", true, "416", kByte03, "0.1", kTorqueFrame, true, 100.0},
        {"largest positive", true, "416", kByte47, "1", frameOf(416, {0xFF, 0xFF, 0xFF, 0x7F}),
         true, 2147483647.0},
        {"most negative", true, "416", kByte47, "1", frameOf(416, {0x00, 0x00, 0x00, 0x80}), true,
         -2147483648.0},
        {"minus one", true, "416", kByte03, "1", frameOf(416, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         true, -1.0},
        {"negative multiplier", true, "416", kByte47, "-0.5", kTorqueFrame, true, -5000.0},
        {"decimal comma", true, "416", kByte47, "0,001", kTorqueFrame, true, 10.0},
        {"blanks around the identifier", true, " 416 ", kByte47, "1", kTorqueFrame, true, 10000.0},
        {"row off", false, "416", kByte47, "1", kTorqueFrame, false, 0},
        {"other identifier", true, "417", kByte47, "1", kTorqueFrame, false, 0},
        {"hex identifier is no decimal", true, "0x1A0", kByte47, "1", kTorqueFrame, false, 0},
        {"identifier empty", true, "", kByte47, "1", kTorqueFrame, false, 0},
        {"identifier with decimals", true, "416.0", kByte47, "1", kTorqueFrame, false, 0},
        {"multiplier not a number", true, "416", kByte47, "x1", kTorqueFrame, false, 0},
        {"multiplier empty", true, "416", kByte47, "", kTorqueFrame, false, 0},
        {"extended frame", true, "416", kByte47, "1",
         frameOf(416, {0x10, 0x27, 0, 0, 0, 0, 0, 0}, 2), false, 0},
        {"short frame, first half there", true, "416", kByte47, "1",
         frameOf(416, {0x01, 0x00, 0x00, 0x00}), true, 1.0},
        {"short frame, second half missing", true, "416", kByte03, "1",
         frameOf(416, {0x01, 0x00, 0x00, 0x00, 0x05}), false, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        CanSetupForm form;
        // Row 6 rather than row 0, so the check that the channel equals the row index means
        // something.
        setRow(form, 6, c.on, c.id, c.byte, c.multiplier);
        const torvex::CanDecoded d = decode(form, c.frame);
        if (!c.fed) {
            EXPECT_EQ(d.count, 0);
            continue;
        }
        ASSERT_EQ(d.count, 1);
        EXPECT_EQ(d.values[0].channel, 6);
        EXPECT_DOUBLE_EQ(d.values[0].value, c.value);
        EXPECT_TRUE(d.values[0].plot);
    }
}

// Rows 3 and 9 on the same identifier, one per half, and row 12 on another:
// one frame feeds exactly the first two.
TEST(CanDecoder, OneFrameFeedsEveryRowOnItsIdentifier) {
    CanSetupForm form;
    setRow(form, 3, true, "416", kByte47, "0.001");
    setRow(form, 9, true, "416", kByte03, "0.1");
    setRow(form, 12, true, "420", kByte47, "1");
    const torvex::CanDecoded d = decode(form, kTorqueFrame);
    // Values come out in row order: 10000 × 0.001 = 10.0 for row 3 and 1000 × 0.1 = 100.0 for row
    // 9. Row 12 waits for identifier 420.
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.values[0].channel, 3);
    EXPECT_DOUBLE_EQ(d.values[0].value, 10.0);
    EXPECT_EQ(d.values[1].channel, 9);
    EXPECT_DOUBLE_EQ(d.values[1].value, 100.0);
}

TEST(CanDecoder, NewFormDecodesNothing) {
    const CanSetupForm form;  // every row without "ON"
    EXPECT_EQ(decode(form, kTorqueFrame).count, 0);
}

// Thinning plots every 10th value of each row, whatever else the frame feeds.
TEST(CanDecoder, ThinningPlotsEveryTenthValueOfARow) {
    CanSetupForm form;
    setRow(form, 0, true, "416", kByte47, "1");
    setRow(form, 1, true, "416", kByte47, "1");
    setRow(form, 2, true, "416", kByte03, "1");
    const auto rows = torvex::decodeRowsOf(form);

    struct Plotted {
        int frame, channel;
        bool operator==(const Plotted&) const = default;
    };
    for (const bool thin : {true, false}) {
        SCOPED_TRACE(thin ? "thinned" : "every value");
        // Each pass gets a fresh thinning state, so the thinned pass starts counting from zero.
        torvex::CanThinning thinning;
        std::vector<Plotted> plotted;
        int values = 0;
        for (int frame = 1; frame <= 20; ++frame) {
            const auto d = torvex::SortInMessage(kTorqueFrame, rows, thin, thinning);
            values += d.count;
            for (int i = 0; i < d.count; ++i)
                if (d.values[static_cast<size_t>(i)].plot)
                    plotted.push_back({frame, d.values[static_cast<size_t>(i)].channel});
        }
        EXPECT_EQ(values, 60) << "thinning never drops the value itself";
        if (thin) {
            const std::vector<Plotted> expected = {{10, 0}, {10, 1}, {10, 2},
                                                   {20, 0}, {20, 1}, {20, 2}};
            EXPECT_EQ(plotted, expected);
        } else {
            EXPECT_EQ(plotted.size(), 60u);
        }
    }
}

// Frames of eight identifiers in turn, two rows each: every row still gets
// its tenth values plotted (counting per byte half would plot only rows of
// every second identifier).
TEST(CanDecoder, ThinningStarvesNoRow) {
    CanSetupForm form;
    for (int i = 0; i < torvex::kCanChannels; ++i)
        setRow(form, i, true, std::to_string(416 + i / 2), i % 2 == 0 ? kByte47 : kByte03, "1");
    const auto rows = torvex::decodeRowsOf(form);
    torvex::CanThinning thinning;
    std::vector<int> plotted(torvex::kCanChannels, 0);
    for (int n = 0; n < 8 * 20; ++n) {
        // n % 8 walks identifiers 416..423 in turn.
        const auto d = torvex::SortInMessage(frameOf(416 + n % 8, {1, 0, 0, 0, 2, 0, 0, 0}), rows,
                                             true, thinning);
        ASSERT_EQ(d.count, 2);
        for (int i = 0; i < d.count; ++i)
            if (d.values[static_cast<size_t>(i)].plot)
                ++plotted[static_cast<size_t>(d.values[static_cast<size_t>(i)].channel)];
    }
    EXPECT_EQ(plotted, std::vector<int>(torvex::kCanChannels, 2));
}

}  // namespace
