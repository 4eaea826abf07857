// The image a download leaves, as the read-back verify compares it.

#include "chipwright/loader/program_image.h"

#include "chipwright/loader/loader_program.h"
#include "chipwright/loader/srecord.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

// Checks the image a download leaves, which the read-back verify compares against. Pieces added at
// addresses come back as ranges sorted by address, with contiguous pieces merged and later bytes
// overriding earlier ones. Only valid data records add bytes, and a range splits into loader-sized
// read blocks. Each programming outcome maps either to a result code or to none. Piece holds one
// address with its bytes and serves both as input and as the expected range.
struct Piece {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

TEST(ProgramImage, ContiguousPiecesMergeAndLaterBytesWin) {
    struct Case {
        const char* name;
        std::vector<Piece> added;
        std::vector<Piece> ranges;
    };
    // Ranges come out sorted whatever the order of Add. In the overlap case 0x100..0x102 first
    // hold 1, 2, 3, and the later 9 at 0x101 leaves 1, 9, 3. An empty piece leaves no range.
    const Case cases[] = {
        {"in order", {{0x100, {1, 2}}, {0x102, {3}}}, {{0x100, {1, 2, 3}}}},
        {"out of order", {{0x102, {3}}, {0x100, {1, 2}}}, {{0x100, {1, 2, 3}}}},
        {"a gap", {{0x100, {1}}, {0x105, {2}}}, {{0x100, {1}}, {0x105, {2}}}},
        {"overlap: the later byte", {{0x100, {1, 2, 3}}, {0x101, {9}}}, {{0x100, {1, 9, 3}}}},
        {"empty pieces", {{0x100, {}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramImage image;
        for (const Piece& p : c.added) image.Add(p.address, p.bytes);
        const auto ranges = image.Ranges();
        // ASSERT rather than EXPECT, so the index loop below never reads past the end of the
        // expected vector.
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].address, c.ranges[i].address);
            EXPECT_EQ(ranges[i].bytes, c.ranges[i].bytes);
        }
    }
}

TEST(ProgramImage, TakesDataRecordsOnly) {
    ProgramImage image;
    EXPECT_TRUE(image.AddRecord(FormatDataRecord(3, 0x0C0000, {0xAA, 0xBB})));
    // An S9 end record carries no data and is refused.
    EXPECT_FALSE(image.AddRecord("S9030000FC"));
    EXPECT_FALSE(image.AddRecord("S1051000AABB86"));  // checksum wrong
    EXPECT_EQ(image.ByteCount(), 2u);
}

TEST(ProgramImage, ReadBlocksCoverARangeInLoaderSizedPieces) {
    // 0x400 * 2 + 5 = 2053 bytes split as 0x400, 0x400 and 5. Block 1 therefore starts at 0x0C0000
    // + 0x400, at offset 0x400 into the range's bytes.
    ImageRange range{0x0C0000, std::vector<uint8_t>(0x400 * 2 + 5)};
    const auto blocks = SplitReadBlocks(range, ProgramEngine::kVerifyBlockBytes);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].address, 0x0C0400u);
    EXPECT_EQ(blocks[1].offset, 0x400u);
    EXPECT_EQ(blocks[2].size, 5u);
}

TEST(ProgFileCode, EachFailureHasItsCodeAndNoneQuits) {
    using O = ProgFileOutcome;
    struct Case {
        O outcome;
        int code;  // -1: none
    };
    // NoFileSpecified and Completed give no code; every outcome that has a code gets the form
    // WithoutQuitting.
    const Case cases[] = {
        {O::NoFileSpecified, -1}, {O::Completed, -1},   {O::HexdwlNotAccepted, 3},
        {O::LoadingError, 3},     {O::BadOffset, 3},    {O::Aborted, 5},
        {O::FileOpenError, 6},    {O::FileNotFound, 6}, {O::VerifyFailed, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        const auto code = ProgFileCode(c.outcome);
        ASSERT_EQ(code.has_value(), c.code >= 0);
        if (!code) continue;
        EXPECT_EQ(code->code, c.code);
        EXPECT_EQ(code->form, ResultForm::WithoutQuitting);
    }
}

}  // namespace
}  // namespace chipwright
