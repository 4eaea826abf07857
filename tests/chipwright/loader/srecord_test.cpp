/*
 * Checks the single-line S-record helpers. ParseRecord reads a line into type, address width,
 * address and data, or gives a reason. FormatDataRecord writes a data record for an address width.
 * RecordCounter compares the S5 count with the data records it has seen. IsSentLine and
 * SplitFileList decide which lines of a comma-separated file list go to the target.
 */
#include "chipwright/loader/srecord.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

TEST(ParseRecord, ReadsEachAddressWidth) {
    struct Case {
        const char* line;
        int type;
        int width;
        uint32_t address;
        std::vector<uint8_t> data;
    };
    // Width follows the type: S0, S1, S5 and S9 take two address bytes, S2 three and S3 four. A
    // trailing carriage return is accepted, and only an upper-case S starts a record.
    const Case cases[] = {
        {"S00600004844521B", 0, 2, 0x0000, {0x48, 0x44, 0x52}},
        {"S1051000AABB85", 1, 2, 0x1000, {0xAA, 0xBB}},
        {"S20612345601025A", 2, 3, 0x123456, {0x01, 0x02}},
        {"S30712345678FF00E5\r", 3, 4, 0x12345678, {0xFF, 0x00}},
        {"S5030003F9", 5, 2, 0x0003, {}},
        {"S9031000EC", 9, 2, 0x1000, {}},
        {"s1051000aabb85", -1, 0, 0, {}},  // lower-case "s" is no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto record = ParseRecord(c.line);
        if (c.type < 0) {
            EXPECT_FALSE(record);
            continue;
        }
        ASSERT_TRUE(record) << record.reason();
        EXPECT_EQ(record->type, c.type);
        EXPECT_EQ(record->addressWidth, c.width);
        EXPECT_EQ(record->address, c.address);
        EXPECT_EQ(record->data, c.data);
    }
}

TEST(ParseRecord, RejectsMalformedLines) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // The byte count covers address, data and checksum: in S1051000AABB85 the 05 is 2 + 2 + 1. The
    // checksum 85 is the ones' complement of the low byte of 05 + 10 + 00 + AA + BB = 0x17A.
    // S10210ED has count 2, too small for two address bytes plus a checksum.
    const Case cases[] = {
        {"", "not an S-record"},
        {"S1", "not an S-record"},
        {"S4051000AABB85", "unknown record type"},
        {"S1051000AABB", "line shorter than its byte count"},  // checksum cut off
        {"S1FF1000", "line shorter than its byte count"},      // count far past the end
        {"S1051000AABB8500", "line longer than its byte count"},
        {"S1051000AABB86", "checksum error"},
        {"S1051000AXBB85", "not a hex digit"},
        {"S10210ED", "byte count too small for the address"},
        {"S1G51000AABB85", "byte count is not hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto record = ParseRecord(c.line);
        ASSERT_FALSE(record);
        EXPECT_EQ(record.reason(), c.reason);
    }
}

TEST(FormatDataRecord, WritesCountAddressAndChecksum) {
    // The type digit is width - 1, so width 2 writes S1, 3 writes S2 and 4 writes S3.
    EXPECT_EQ(FormatDataRecord(2, 0x1000, {0xAA, 0xBB}), "S1051000AABB85");
    EXPECT_EQ(FormatDataRecord(3, 0x123456, {0x01, 0x02}), "S20612345601025A");
    EXPECT_EQ(FormatDataRecord(4, 0x12345678, {0xFF, 0x00}), "S30712345678FF00E5");
    // Round trip through the parser for a long record.
    std::vector<uint8_t> data(240);
    // i * 7 wraps at 256, giving varied bytes. 240 data bytes plus four address bytes plus one
    // checksum byte make a count of 245, which still fits the one-byte count.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const auto record = ParseRecord(FormatDataRecord(4, 0xFFFFFF00, data));
    ASSERT_TRUE(record) << record.reason();
    EXPECT_EQ(record->address, 0xFFFFFF00u);
    EXPECT_EQ(record->data, data);
}

TEST(S5Count, FourByteFormAndShortLines) {
    struct Case {
        const char* line;
        std::optional<uint32_t> value;
    };
    // A full-length S5 reads a four-byte count. A shorter line is read as the standard count only
    // when its checksum is present and correct, so truncated or wrong lines give no value.
    const Case cases[] = {
        {"S50500000003F7", 3u},  // characters 5 to 12, four bytes
        {"S50501020304EE", 0x01020304u},
        {"S5030003F9", 3u},  // standard two-byte count, shorter than 12
        {"S5030003F9\r", 3u},
        {"S5030003", std::nullopt},  // cut short: no count taken
        {"S5", std::nullopt},
        {"S503", std::nullopt},
        {"S5030003F8", std::nullopt},  // short and checksum wrong
        {"S505000X0003F7", std::nullopt},
        {"S1051000AABB85", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(S5CountValue(c.line), c.value);
    }
}

TEST(RecordCounter, WarnsOnlyOnMismatchAtEndRecord) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        bool checkOff;
        bool warning;
    };
    // The count covers data records since the last S0, so an S0 after a data record restarts it at
    // zero. A warning needs a readable S5, comes at the S9 or S8, and checkOff suppresses it.
    const Case cases[] = {
        {"match",
         {"S0030000FC", "S1041000AA41", "S1041001BB2F", "S5030002FA", "S9030000FC"},
         false,
         false},
        {"mismatch", {"S1041000AA41", "S5030003F9", "S9030000FC"}, false, true},
        {"check off", {"S1041000AA41", "S5030003F9", "S9030000FC"}, true, false},
        {"no S5", {"S1041000AA41", "S9030000FC"}, false, false},
        {"S0 resets count",
         {"S1041000AA41", "S0030000FC", "S5030000FC", "S9030000FC"},
         false,
         false},
        {"short S5 unreadable", {"S1041000AA41", "S503", "S9030000FC"}, false, false},
        {"four-byte S5 at S8", {"S1041000AA41", "S50500000002F8", "S804000000FB"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordCounter counter(c.checkOff);
        bool warned = false;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const bool w = counter.Feed(c.lines[i]);
            // Only the last line, which is an end record in each case, may return true.
            if (i + 1 < c.lines.size()) {
                EXPECT_FALSE(w) << "before the end record";
            }
            warned |= w;
        }
        EXPECT_EQ(warned, c.warning);
    }
}

// Two files in the field: only the last file's end record goes out, and
// only as its last line.
TEST(IsSentLine, EndRecordsOfATwoFileList) {
    const auto files = SplitFileList("a.mhx,b.mhx");
    ASSERT_EQ(files, (std::vector<std::string>{"a.mhx", "b.mhx"}));
    const std::vector<std::string> lines = {"S0030000FC", "S1041000AA41", "S5030001FB",
                                            "S9030000FC"};
    std::vector<std::string> sent;
    for (size_t f = 0; f < files.size(); ++f) {
        for (size_t i = 0; i < lines.size(); ++i) {
            // The header and S5 lines are not sent and data records are. An end record goes out
            // only as the last line of the last file.
            if (IsSentLine(lines[i], f + 1 == files.size(), i + 1 == lines.size()))
                sent.push_back(files[f] + ":" + lines[i]);
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"a.mhx:S1041000AA41", "b.mhx:S1041000AA41",
                                              "b.mhx:S9030000FC"}));
    // An end record that is not the last line of the last file stays back.
    EXPECT_FALSE(IsSentLine("S9030000FC", true, false));
    EXPECT_TRUE(IsSentLine("S804000000FB", true, true));
    EXPECT_TRUE(IsSentLine("S30712345678FF00E5", false, false));
    EXPECT_FALSE(IsSentLine("S5030001FB", true, true));
    // A lower-case s is no record and is not sent.
    EXPECT_FALSE(IsSentLine("s9030000FC", true, true));
}

TEST(SplitFileList, SkipsEmptyNames) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // Empty names from leading, doubled or trailing commas drop out; blanks inside a name stay.
    const Case cases[] = {
        {"", {}},
        {"one.mhx", {"one.mhx"}},
        {",a,,b,", {"a", "b"}},
        {"dir with blank/x.mhx,y.mhx", {"dir with blank/x.mhx", "y.mhx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitFileList(c.text), c.names);
    }
}

}  // namespace
}  // namespace chipwright
