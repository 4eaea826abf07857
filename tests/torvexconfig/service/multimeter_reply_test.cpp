// The multimeter reply of the production test: collecting the reads of one
// "read?" and taking the reply apart into value and tag.

#include "torvexconfig/service/multimeter_reply.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

struct ReplyCase {
    const char* name;
    std::string reply;
    double value;
    int tag;
    bool ok;
};

// Prints the raw reply, so a failing case shows the exact characters.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << "\"" << c.reply << "\"";
}

class MultimeterReplyParse : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(MultimeterReplyParse, GivesValueTagAndStatus) {
    const ReplyCase& c = GetParam();
    const torvex::MultimeterReading r = torvex::parseMultimeterReply(c.reply);
    EXPECT_DOUBLE_EQ(r.value, c.value);
    EXPECT_EQ(r.tag, c.tag);
    EXPECT_EQ(r.status.ok(), c.ok) << r.status.reason();
}

// The value is the leading number, blanks and exponent included, and "#" is never part of it. A
// tag is up to three digits right after a letter, and a later letter starts it over.
// "+1.0E+00V12345" gives tag 123, "+1.0E+00V999A42" gives 42, and ",101" after the letters gives
// 0. An empty, non-numeric, infinite, NaN or run-together number fails with value and tag 0.
const ReplyCase kReplies[] = {
    {"DcVolts", "+4.98765432E+00VDC", 4.98765432, 0, true},
    {"DcVoltsWithEnd", "+4.98765432E+00VDC#", 4.98765432, 0, true},
    {"Negative", "-9.99620000E+00VDC#", -9.9962, 0, true},
    {"SmallExponent", "+1.20000000E-02ADC#", 0.012, 0, true},
    {"AcVolts", "+2.00000000E-03VAC#", 0.002, 0, true},
    {"NoLetterWholeNumber", "12.5", 12.5, 0, true},
    {"NoLetterEndMarkNotInNumber", "12.5#", 12.5, 0, true},
    {"TagThreeDigitsAfterLetter", "+1.0E+00V123", 1.0, 123, true},
    {"TagOnlyThreeCharacters", "+1.0E+00V12345", 1.0, 123, true},
    {"EachLetterRestartsTag", "+1.0E+00V999A42", 1.0, 42, true},
    {"TagNotNumeric", "+1.0E+00VDC,101", 1.0, 0, true},
    {"NumberBeforeFirstLetterOnly", "7H8V9", 7.0, 9, true},
    {"BlanksAroundNumber", " +3.5E+00 VDC#", 3.5, 0, true},
    {"EmptyReply", "", 0.0, 0, false},
    {"OnlyEndMark", "#", 0.0, 0, false},
    {"GarbageNumber", "?~*%!@VDC#", 0.0, 0, false},
    {"LetterFirst", "VDC#", 0.0, 0, false},
    {"InfinityRefused", "1E999VDC#", 0.0, 0, false},
    {"NotANumberRefused", "nanVDC#", 0.0, 0, false},
    {"TwoNumbersRunTogether", "+1.0E+00+2.0E+00VDC#", 0.0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MultimeterReplyParse, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultimeterReplyParse, ReasonShowsControlBytesReadably) {
    // A control byte shows in the reason as its hex value in angle brackets, so 0x01 appears as
    // "<01>".
    const auto r = torvex::parseMultimeterReply(std::string("\x01?VDC#"));
    ASSERT_FALSE(r.status.ok());
    EXPECT_NE(r.status.reason().find("<01>?VDC#"), std::string::npos) << r.status.reason();
}

struct CollectCase {
    const char* name;
    std::vector<std::string> reads;
    std::string reply;
    bool ended;
};

void PrintTo(const CollectCase& c, std::ostream* os) {
    *os << c.name;
}

class MultimeterReplyCollect : public ::testing::TestWithParam<CollectCase> {};

TEST_P(MultimeterReplyCollect, KeepsAllButXoffUntilTheEnd) {
    const CollectCase& c = GetParam();
    torvex::MultimeterReplyCollector collector;
    for (const std::string& read : c.reads) collector.addRead(read);
    EXPECT_EQ(collector.reply(), c.reply);
    EXPECT_EQ(collector.ended(), c.ended);
}

// Reads are joined in order. XOFF (0x13) is dropped wherever it falls, XON (0x11) is kept, and
// ended turns true as soon as a read contains "#".
const CollectCase kCollects[] = {
    {"OneRead", {"+4.98765432E+00VDC#"}, "+4.98765432E+00VDC#", true},
    {"XoffDropped", {"\x13+4.9E+00VDC#\x11"}, "+4.9E+00VDC#\x11", true},
    {"SplitOverReads", {"\x13", "+4.9E+", "00VDC", "#"}, "+4.9E+00VDC#", true},
    {"NoEndYet", {"+4.9E+00", "VDC"}, "+4.9E+00VDC", false},
    {"NothingArrived", {"", ""}, "", false},
    {"OnlyXoff", {"\x13\x13"}, "", false},
    // The read that brings "#" is kept whole, what follows it included.
    {"RestOfEndingReadKept", {"+1.0E+00VDC#+2"}, "+1.0E+00VDC#+2", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MultimeterReplyCollect, ::testing::ValuesIn(kCollects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultimeterReplyCollect, CollectedReplyParses) {
    torvex::MultimeterReplyCollector collector;
    // addRead returns whether this read brought the end mark: false before "#", true with it. The
    // XOFF is gone, so the joined reply parses to -10.004.
    EXPECT_FALSE(collector.addRead("\x13-1.00040000E+01V"));
    EXPECT_TRUE(collector.addRead("DC#"));
    EXPECT_DOUBLE_EQ(torvex::parseMultimeterReply(collector.reply()).value, -10.004);
}

}  // namespace
