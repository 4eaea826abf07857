// srec_cat writes the input files and reads our re-blocked output back: an
// S-record implementation independent of ours on both sides.
#include "chipwright/loader/reblock.h"

#include "chipwright/loader/srecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace chipwright {
namespace {

#ifdef SREC_CAT

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before srec_cat runs.
    std::ofstream(path, std::ios::binary) << text;
}

int RunShell(const std::string& command) {
    // Output is discarded. A failing command makes std::system return nonzero, and the asserts
    // then print the command text.
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Case {
    const char* name;
    size_t size;
    int recordSize;      // -obs
    int addressLength;   // srec_cat's -address-length
    long long placedAt;  // where srec_cat puts the data
    const char* offset;  // ours
    // placedAt + shift is where our output holds the data, and the read-back subtracts that sum.
    long long shift;     // the same offset as a number
    int expectedType;    // of our data records
};

TEST(ReblockOracle, SrecCatReadsBackTheSameData) {
    const Case cases[] = {
        {"16-byte S2 into blocks", 20000, 16, 3, 0x10000, "0", 0, 2},
        {"32-byte S3, moved down", 9000, 32, 4, 0x800000, "-100", -0x100, 3},
        {"16-byte S1, offset turns it into S2", 6000, 16, 2, 0x8000, "10000", 0x10000, 2},
        {"odd record size", 7777, 27, 3, 0x20003, "0", 0, 2},
    };
    const std::string dir = ::testing::TempDir();
    const std::string bin = dir + "oracle_in.bin";
    const std::string input = dir + "oracle_in.mhx";
    const std::string ours = dir + "oracle_ours.mhx";
    const std::string back = dir + "oracle_back.bin";
    // A fixed seed gives the same data on every run, so a failure repeats.
    std::mt19937 random(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data(c.size, '\0');
        for (char& ch : data) ch = static_cast<char>(random() & 0xFF);
        WriteAll(bin, data);
        std::ostringstream make;
        // srec_cat places the random binary at placedAt and writes Motorola records of recordSize
        // data bytes with the given address width.
        make << SREC_CAT << " " << bin << " -binary -offset " << c.placedAt << " -o " << input
             << " -motorola -address-length=" << c.addressLength << " -obs=" << c.recordSize;
        ASSERT_EQ(RunShell(make.str()), 0) << make.str();

        // srec_cat's own output parses and its S5 count matches.
        const std::string inputText = ReadAll(input);
        std::istringstream lines(inputText);
        RecordCounter counter;
        bool warned = false;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(ParseRecord(line)) << line;
            // Feed returns true only for an S5 count mismatch at an end record. The s5Seen check
            // below expects srec_cat to write an S5.
            warned |= counter.Feed(line);
        }
        EXPECT_FALSE(warned);
        EXPECT_TRUE(counter.s5Seen());

        const auto out = ReblockRecords(inputText, c.offset);
        ASSERT_TRUE(out) << out.reason();
        std::string text;
        size_t dataRecords = 0;
        for (const auto& record : out->records) {
            text += record + "\n";
            if (ClassifyLine(record) != LineKind::Data) continue;
            ++dataRecords;
            // record[1] is the type digit. In the third case, 0x8000 + 0x10000 needs three address
            // bytes, so S1 input comes out as S2.
            EXPECT_EQ(record[1] - '0', c.expectedType) << record;
            EXPECT_LT(ParseRecord(record)->data.size(), static_cast<size_t>(kBlockDataLimit));
        }
        // Contiguous records of equal size: every merged record but the last is full.
        if (c.placedAt % c.recordSize == 0) {
            // Only when the start is a multiple of the record size are all input records full and
            // back to back. Then 14 records of 16 or 7 of 32 make 224 bytes per merged record, as
            // reblock_test expects. So 20000 bytes give 89 full records and one of 64, 90 in all.
            // 0x20003 is not a multiple of 27, so the odd case only checks for some records.
            const int recordsPerBlock = (kBlockDataLimit - 1) / c.recordSize;
            const auto perBlock =
                static_cast<size_t>(recordsPerBlock) * static_cast<size_t>(c.recordSize);
            EXPECT_EQ(dataRecords, (c.size + perBlock - 1) / perBlock);
        } else {
            EXPECT_GT(dataRecords, 0u);
        }
        WriteAll(ours, text);

        std::ostringstream read;
        // Subtracting placedAt + shift moves the data back to address 0, so the binary starts with
        // the first data byte. In case two that is -(0x800000 - 0x100).
        read << SREC_CAT << " " << ours << " -motorola -offset " << -(c.placedAt + c.shift)
             << " -o " << back << " -binary";
        ASSERT_EQ(RunShell(read.str()), 0) << read.str();
        EXPECT_TRUE(ReadAll(back) == data) << "data differs after the round trip";
    }
    // All cases share and overwrite the same four files. They are removed only after the loop, and
    // an ASSERT failure returns before this line.
    for (const auto& path : {bin, input, ours, back}) std::remove(path.c_str());
}

#else

// Without SREC_CAT defined at build time, the test reports as skipped rather than passing.
TEST(ReblockOracle, SrecCatReadsBackTheSameData) {
    GTEST_SKIP() << "srec_cat not installed";
}

#endif

}  // namespace
}  // namespace chipwright
