#include "torvexconfig/link/parameter_protocol.h"

#include <gtest/gtest.h>

using namespace torvex;

TEST(ParameterRequest, ReadAndWriteForms) {
    EXPECT_EQ(readRequest(101), std::string("$101\x1b"));
    EXPECT_EQ(readRequest(53), std::string("$053\x1b"));
    EXPECT_EQ(writeRequest(107, "60"), std::string("$10760\r"));
    EXPECT_EQ(writeRequest(333, "-10"), std::string("$333-10\r"));
}

TEST(ReplyParser, ScansCodeAndValue) {
    struct Case {
        const char* bytes;
        const char* code;
        const char* value;
    } cases[] = {
        {"&101 1.23456\r", "101", " 1.23456"},
        {"xx&110 4711\r", "110", " 4711"},  // leading noise skipped
        {"&1", "1", ""},                    // partial reply
        {"&101 1\r&102 2\r", "102",
         " 1& 2"},  // a second reply restarts the code, "&" joins the value
        {"no ampersand", "", ""},
        {"&&&&110 5\r", "110", " 5"},  // "&" restarts in any state
    };
    for (const auto& c : cases) {
        ReplyParser p;
        p.feed(std::string(c.bytes));
        EXPECT_EQ(p.codeText(), c.code) << c.bytes;
        EXPECT_EQ(p.valueText(), c.value) << c.bytes;
    }
}

TEST(ReplyParser, ConversionRejectsMalformedTexts) {
    const auto ok = convertReply("101", " 1.23456");
    EXPECT_EQ(ok.code, 101);
    EXPECT_DOUBLE_EQ(ok.value, 1.23456);
    EXPECT_EQ(convertReply("110", " 4711").value, 4711);
    // A code or value that is not a number matches no request.
    EXPECT_EQ(convertReply("1x0", "5").code, -1);
    EXPECT_EQ(convertReply("110", "").code, -1);
    EXPECT_EQ(convertReply("102", " 1& 2").code, -1);
}
