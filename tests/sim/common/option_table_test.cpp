/*
 * Builds a demo OptionTable whose rows write into a Values struct, then checks sim::parseOptions
 * and sim::helpText against it. Each test makes a fresh Values and a fresh table over it; the rows
 * hold v by reference or through lambda captures, so the table must not outlive v. Parsing yields
 * Run or Help on success and a reason text on refusal.
 */
#include "sim/common/option_table.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Fields start at defaults that a parse leaves untouched when the option is absent; count stays 3.
struct Values {
    std::string port;
    bool fast = false;
    long long count = 3;
    uint32_t address = 0;
    std::string mode;
};

// Rows: a required text option, a flag, an integer bounded 1 to 9, a heading, a hex address and a
// text checked by the caller's lambda, whose failure message becomes the parse's reason.
sim::OptionTable table(Values& v) {
    return sim::OptionTable{
        "demo --port PATH [options]",
        "Shows how a table reads a command line.",
        {
            sim::requiredOption(sim::text("--port", "PATH", "where", v.port)),
            sim::flag("--fast", "go fast", v.fast),
            sim::integer("--count", "N", "how many", 1, 9, [&v](long long n) { v.count = n; }),
            sim::heading("more:"),
            sim::hex32("--at", "HEX", "an address", [&v](uint32_t a) { v.address = a; }),
            sim::checkedText("--mode", "M", "a or b",
                             [&v](const std::string& m) {
                                 // Any value but a or b fails with a Status whose text
                                 // parseOptions passes out unchanged; v.mode is written only after
                                 // the check.
                                 if (m != "a" && m != "b")
                                     return platform::Status::failed("--mode: a or b, not " + m);
                                 v.mode = m;
                                 return platform::Status::done();
                             }),
        }};
}

struct RefusedCase {
    std::vector<std::string> args;
    std::string reason;
};

// gtest prints a case as its arguments separated by spaces.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const std::string& a : c.args) *os << a << ' ';
}

class RefusedLine : public ::testing::TestWithParam<RefusedCase> {};

}  // namespace

TEST(OptionTable, ValuesReachTheirTargetsInAnyOrder) {
    Values v;
    const auto parsed = sim::parseOptions(
        table(v), {"--count", "7", "--at", "bff4", "--port", "/tmp/p", "--fast", "--mode", "b"});
    ASSERT_TRUE(parsed) << parsed.reason();
    EXPECT_EQ(*parsed, sim::Parsed::Run);
    EXPECT_EQ(v.port, "/tmp/p");
    EXPECT_TRUE(v.fast);
    EXPECT_EQ(v.count, 7);
    EXPECT_EQ(v.address, 0xBFF4u);
    EXPECT_EQ(v.mode, "b");

    Values defaults;
    // Only the required option: fast and count keep their defaults.
    ASSERT_TRUE(sim::parseOptions(table(defaults), {"--port", "p"}));
    EXPECT_FALSE(defaults.fast);
    EXPECT_EQ(defaults.count, 3);
}

TEST(OptionTable, HelpAnywhereEndsParsingWithoutTheRequiredOnes) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--count", "2", "--help", "--bogus"}}) {
        Values v;
        const auto parsed = sim::parseOptions(table(v), args);
        ASSERT_TRUE(parsed) << parsed.reason();
        EXPECT_EQ(*parsed, sim::Parsed::Help);
    }
}

TEST_P(RefusedLine, SaysWhy) {
    Values v;
    const auto parsed = sim::parseOptions(table(v), GetParam().args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.reason(), GetParam().reason);
}

// Refusals cover a missing required option, an option without its value, unknown words with or
// without dashes, integers out of range, fractional or empty, and hex values with a 0x prefix,
// empty or nine digits long; the reason quotes the bad value.
INSTANTIATE_TEST_SUITE_P(
    OptionTable, RefusedLine,
    ::testing::Values(
        RefusedCase{{}, "--port PATH is required"},
        RefusedCase{{"--fast"}, "--port PATH is required"},
        RefusedCase{{"--port"}, "--port needs a value (PATH)"},
        RefusedCase{{"--port", "p", "--slow"}, "unknown option \"--slow\""},
        RefusedCase{{"--port", "p", "fast"}, "unknown option \"fast\""},
        RefusedCase{{"--port", "p", "--count", "0"},
                    "--count needs a whole number from 1 to 9, not \"0\""},
        RefusedCase{{"--port", "p", "--count", "2.5"},
                    "--count needs a whole number from 1 to 9, not \"2.5\""},
        RefusedCase{{"--port", "p", "--count", ""},
                    "--count needs a whole number from 1 to 9, not \"\""},
        RefusedCase{{"--port", "p", "--at", "0x10"}, "--at needs up to 8 hex digits, not \"0x10\""},
        RefusedCase{{"--port", "p", "--at", ""}, "--at needs up to 8 hex digits, not \"\""},
        RefusedCase{{"--port", "p", "--at", "100000000"},
                    "--at needs up to 8 hex digits, not \"100000000\""},
        RefusedCase{{"--port", "p", "--mode", "c"}, "--mode: a or b, not c"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        // Cases are named case0, case1 and so on by position.
        return "case" + std::to_string(info.index);
    });

TEST(OptionTable, HelpTextListsRowsAlignedUnderTheirHeadings) {
    // Each row pads option and argument name to 18 characters after two spaces, headings stand
    // flush left, and a --help row comes last though the table does not list one.
    Values v;
    EXPECT_EQ(sim::helpText(table(v)),
              "usage: demo --port PATH [options]\n"
              "Shows how a table reads a command line.\n"
              "  --port PATH       where\n"
              "  --fast            go fast\n"
              "  --count N         how many\n"
              "more:\n"
              "  --at HEX          an address\n"
              "  --mode M          a or b\n"
              "  --help            this text\n");
}
