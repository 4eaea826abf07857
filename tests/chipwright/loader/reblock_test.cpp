/*
 * Checks ReblockRecords. It reads S-record text, moves every address by a hexadecimal offset, and
 * merges contiguous data records of one type into longer records, widening the type where a moved
 * address needs more bytes. Input files come from FormatDataRecord, and each record's data starts
 * at its address's low byte. Blocks reduces output records to type, address and size for
 * comparison. Further tests cover which record kinds are kept, dropped or logged, the failure
 * reasons, and the file helpers ReblockFile, BlockedFileName and WriteBlockedFile.
 */
#include "chipwright/loader/reblock.h"

#include "chipwright/loader/srecord.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

std::vector<uint8_t> Bytes(size_t count, uint8_t first) {
    std::vector<uint8_t> data(count);
    // Bytes wrap modulo 256, so a run counts upward from first without gaps.
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(first + i);
    return data;
}

// A record as the output is expected to hold it: type, address, data size.
struct Block {
    int type;
    uint32_t address;
    size_t size;
};

std::vector<Block> Blocks(const std::vector<std::string>& records) {
    std::vector<Block> blocks;
    for (const auto& line : records) {
        const auto record = ParseRecord(line);
        // An unparsable output record fails the test but is left out of the list, so the
        // comparison still runs.
        EXPECT_TRUE(record) << line << ": " << record.reason();
        if (record) blocks.push_back({record->type, record->address, record->data.size()});
    }
    return blocks;
}

bool operator==(const Block& a, const Block& b) {
    return a.type == b.type && a.address == b.address && a.size == b.size;
}
// Lets gtest print a block as type, hex address and size, for example S1@1000+48.
void PrintTo(const Block& b, std::ostream* os) {
    *os << "S" << b.type << "@" << std::hex << b.address << std::dec << "+" << b.size;
}

// Input records: width, address, size; data bytes continue by address.
struct In {
    int width;
    uint32_t address;
    size_t size;
};

std::string File(const std::vector<In>& records) {
    std::string text;
    // Each record's data starts at its address's low byte, so contiguous records continue one
    // count: 0x1010 starts at 0x10, right after 0x1000's bytes 0x00..0x0F. CRLF line ends also
    // exercise the reader on them.
    for (const In& r : records)
        text +=
            FormatDataRecord(r.width, r.address, Bytes(r.size, static_cast<uint8_t>(r.address))) +
            "\r\n";
    return text;
}

TEST(ReblockRecords, MergesSplitsAndMoves) {
    struct Case {
        const char* name;
        std::vector<In> input;
        const char* offset;
        std::vector<Block> output;
    };
    // The output keeps the input type unless the moved address needs a wider one, so S2 at 0x0100
    // stays S2. 0x0EE0 + 0xF100 = 0xFFE0, so the first two records end at 0xFFFF and stay S1,
    // while the third lands at 0x10000 and starts a new S2 record. Merging stops at 224 bytes:
    // seven records of 32 or fourteen of 16.
    const Case cases[] = {
        {"three 16-byte S1 merge",
         {{2, 0x1000, 16}, {2, 0x1010, 16}, {2, 0x1020, 16}},
         "0",
         {{1, 0x1000, 48}}},
        {"a gap starts a new record",
         {{2, 0x1000, 16}, {2, 0x1020, 16}},
         "",
         {{1, 0x1000, 16}, {1, 0x1020, 16}}},
        {"S1 then S2 does not merge",
         {{2, 0x1000, 16}, {3, 0x1010, 16}},
         "0",
         {{1, 0x1000, 16}, {2, 0x1010, 16}}},
        {"eight 32-byte records: 224 then 32",
         {{3, 0x20000, 32},
          {3, 0x20020, 32},
          {3, 0x20040, 32},
          {3, 0x20060, 32},
          {3, 0x20080, 32},
          {3, 0x200A0, 32},
          {3, 0x200C0, 32},
          {3, 0x200E0, 32}},
         "0",
         {{2, 0x20000, 224}, {2, 0x200E0, 32}}},
        {"fifteen 16-byte records: 224 then 16", {}, "0", {{3, 0x100000, 224}, {3, 0x1000E0, 16}}},
        {"minus 100 moves down by 0x100",
         {{2, 0x1000, 16}, {2, 0x1010, 16}},
         "-100",
         {{1, 0x0F00, 32}}},
        {"offset pushes S1 above 0xFFFF into S2",
         {{2, 0x1000, 16}, {2, 0x1010, 16}},
         "F100",
         {{2, 0x10100, 32}}},
        {"S1 crossing 0xFFFF by the offset splits",
         {{2, 0x0EE0, 16}, {2, 0x0EF0, 16}, {2, 0x0F00, 16}},
         "F100",
         {{1, 0xFFE0, 32}, {2, 0x10000, 16}}},
        {"S2 above 0xFFFFFF becomes S3", {{3, 0xFFFFF0, 16}}, "10", {{3, 0x1000000, 16}}},
        {"zero offset keeps S2 for a low address", {{3, 0x0100, 16}}, "0", {{2, 0x0100, 16}}},
        {"a record longer than the limit stays alone",
         {{4, 0x0, 16}, {4, 0x10, 245}, {4, 0x105, 16}},
         "0",
         {{3, 0x0, 16}, {3, 0x10, 245}, {3, 0x105, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<In> input = c.input;
        // An empty input list stands for fifteen contiguous 16-byte S3 records from 0x100000.
        if (input.empty())
            for (uint32_t i = 0; i < 15; ++i) input.push_back({4, 0x100000 + 16 * i, 16});
        const auto out = ReblockRecords(File(input), c.offset);
        ASSERT_TRUE(out) << out.reason();
        EXPECT_EQ(Blocks(out->records), c.output);
        // Input holding only well-formed data records leaves nothing in the log.
        EXPECT_TRUE(out->log.empty());
    }
}

TEST(ReblockRecords, MergedRecordCarriesTheBytesInOrder) {
    const auto out = ReblockRecords(File({{2, 0x1000, 16}, {2, 0x1010, 16}, {2, 0x1020, 16}}), "0");
    ASSERT_TRUE(out) << out.reason();
    ASSERT_EQ(out->records.size(), 1u);
    // 0x33 = 51 = 2 address bytes + 48 data bytes + 1 checksum byte.
    EXPECT_EQ(out->records[0].substr(0, 8), "S1331000");  // byte count 0x33
    EXPECT_EQ(out->records[0], FormatDataRecord(2, 0x1000, Bytes(48, 0x00)));
}

TEST(ReblockRecords, KeepsHeaderAndEndDropsCountLogsUnknown) {
    const std::string text =
        "S00600004844521B\n"
        "S1041000AA41\n"
        "S1041001BB2F\n"
        "S4030000FC\n"
        "S1041002CC1D\n"
        "S5030003F9\n"
        "S9031000EC\n";
    // An empty offset is taken as no move.
    const auto out = ReblockRecords(text, "");
    ASSERT_TRUE(out) << out.reason();
    // S0 and the end record pass through unchanged, and the S5 count is dropped. The unknown S4
    // goes to the log and ends the merge, so 0x1000..0x1001 become one record and 0x1002 another.
    EXPECT_EQ(out->records, (std::vector<std::string>{
                                "S00600004844521B", FormatDataRecord(2, 0x1000, {0xAA, 0xBB}),
                                FormatDataRecord(2, 0x1002, {0xCC}), "S9031000EC"}));
    EXPECT_EQ(out->log, (std::vector<std::string>{"unknown S-record: S4030000FC"}));
}

TEST(ReblockRecords, FailsWithReason) {
    struct Case {
        const char* name;
        std::string text;
        const char* offset;
        const char* reason;
    };
    const Case cases[] = {
        {"offset not hex", "S1041000AA41\n", "12G", "offset is not hexadecimal"},
        {"minus without digits", "S1041000AA41\n", "-", "offset has no digits"},
        {"offset too wide", "S1041000AA41\n", "100000000", "offset is not hexadecimal"},
        {"bad checksum", "S0030000FC\nS1041000AA42\n", "0", "line 2: checksum error"},
        {"short data line", "S1101000AA\n", "0", "line 1: line shorter than its byte count"},
        {"moved below zero", "S1041000AA41\n", "-1001",
         "line 1: address out of range after the offset"},
        {"moved past 4 GiB", FormatDataRecord(4, 0xFFFFFFF0, Bytes(16, 0)), "1",
         "line 1: address out of range after the offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = ReblockRecords(c.text, c.offset);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.reason(), c.reason);
    }
}

TEST(ReblockFile, ReadsTheFileAndReportsAMissingOne) {
    const std::string path = ::testing::TempDir() + "reblock_file_test.mhx";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string text = File({{2, 0x1000, 16}, {2, 0x1010, 16}});
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The two contiguous 16-byte S1 records in the file come back as one record of 32.
    const auto out = ReblockFile(path, "0");
    ASSERT_TRUE(out) << out.reason();
    EXPECT_EQ(Blocks(out->records), (std::vector<Block>{{1, 0x1000, 32}}));
    EXPECT_EQ(BlockedFileName(path), path + "_n");
    ASSERT_TRUE(WriteBlockedFile(path, out->records).ok());
    // Reblocking the written output gives the same records again.
    const auto again = ReblockFile(BlockedFileName(path), "0");
    ASSERT_TRUE(again) << again.reason();
    EXPECT_EQ(again->records, out->records);
    std::remove(BlockedFileName(path).c_str());
    std::remove(path.c_str());
    // Once the source is removed, ReblockFile fails; a directory that does not exist makes
    // WriteBlockedFile fail.
    EXPECT_FALSE(ReblockFile(path, "0"));
    EXPECT_FALSE(WriteBlockedFile(::testing::TempDir() + "no_such_dir/x.mhx", out->records).ok());
}

}  // namespace
}  // namespace chipwright
