// Stators of several builds, read and written as the configuration program
// does: each must answer every code of its read-all and hold a parameter set
// that fits the program's field filling for its hardware code.

#include "stator_fixture.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace sim::stator;

namespace {

// What the program shows for an output source value (codes 196, 197).
const std::map<int, std::string> kSourceText = {
    {0, "Speed B"},  {1, "Torque 1 Filter A"},  {3, "Torque 2 Filter A"},
    {11, "Speed A"}, {12, "Torque 1 Filter B"}, {13, "Torque 2 Filter B"},
};
// Message periods the program's rate boxes can show (ms; 0 is "OFF").
const std::vector<int> kSampleRates = {1, 2, 3, 4, 10, 20, 50, 100, 500, 1000, 0};

// Read-all in its order, then the codes the field filling reads for
// temperature messages.
const std::vector<int> kReadAllCodes = {
    101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 191, 190, 193, 192, 120,
    121, 122, 123, 124, 125, 130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170,
    133, 137, 141, 145, 149, 153, 157, 161, 165, 173, 169, 99,  98,  180, 181, 182,
    183, 195, 194, 196, 197, 198, 200, 201, 203, 202, 204, 205, 355, 356, 351, 352,
};

const std::vector<std::string> kAll = {"Torque 1 Filter A", "Torque 1 Filter B", "Speed A",
                                       "Torque 2 Filter A", "Torque 2 Filter B", "Speed B"};

struct Build {
    const char* code;
    // The program's entry list for output 1 and 2; empty: only "N.C.".
    std::vector<std::string> output1;
    std::vector<std::string> output2;
    bool twoRanges;
    bool currentOutput;
    bool output1RangeSelectable;
    int speedSensor;     // code 204
    bool message3Temps;  // codes 355, 356 in use
    bool message4Temps;  // codes 351, 352 in use
};

void PrintTo(const Build& b, std::ostream* os) {
    *os << b.code;
}

const Build kBuilds[] = {
    {"1000001", {"Torque 1 Filter A", "Speed A"}, {}, false, false, false, 1, false, false},
    {"2011112", kAll, kAll, true, true, true, 2, false, false},
    {"1000021", {"Torque 1 Filter A", "Speed A"}, {}, false, false, false, 1, true, true},
    {"1002002", kAll, {}, true, false, false, 2, true, false},
    {"0000000", {}, {}, false, false, false, 0, false, false},
    {"2010100",
     {"Torque 1 Filter A", "Torque 1 Filter B", "Speed B"},
     {"Torque 1 Filter A", "Torque 1 Filter B", "Speed B"},
     false,
     true,
     true,
     0,
     false,
     false},
    {"1212222", kAll, {}, true, true, false, 2, true, true},
};

bool listed(const std::vector<std::string>& list, double value) {
    const auto it = kSourceText.find(static_cast<int>(value));
    return it != kSourceText.end() && std::count(list.begin(), list.end(), it->second) == 1;
}

}  // namespace

class StatorBuild : public StatorOnLine, public ::testing::WithParamInterface<Build> {
protected:
    void SetUp() override {
        Options o;
        o.hardware = GetParam().code;
        start(o);
    }

    // The value a write is answered with, NaN when no reply came.
    double write(int code, const std::string& valueText) {
        char head[8];
        std::snprintf(head, sizeof head, "$%03d", code);
        const std::string reply = exchange(head + valueText + "\r");
        if (reply.size() != 14 || reply.compare(1, 3, head + 1) != 0) return std::nan("");
        return platform::parseDouble(reply.substr(4, 9)).value_or(std::nan(""));
    }
};

TEST_P(StatorBuild, AnswersEveryCodeOfItsReadAll) {
    for (const int code : kReadAllCodes) {
        const std::string reply = read(code);
        char head[8];
        std::snprintf(head, sizeof head, "&%03d", code);
        ASSERT_EQ(reply.size(), 14u) << code << ": " << reply;
        EXPECT_EQ(reply.substr(0, 4), head);
        EXPECT_EQ(reply.back(), '\r');
        EXPECT_TRUE(platform::parseDouble(reply.substr(4, 9))) << reply;
    }
    // A number like every value: leading zeros of the code do not travel.
    EXPECT_EQ(readNumber(99), platform::parseDouble(GetParam().code));
}

TEST_P(StatorBuild, OutputSourcesAreOnesTheProgramLists) {
    const Build& b = GetParam();
    const std::vector<std::string>* lists[] = {&b.output1, &b.output2};
    for (int k = 0; k < 2; ++k) {
        const int code = 196 + k;
        const std::vector<std::string>& list = *lists[k];
        double held = readNumber(code);
        if (list.empty())
            EXPECT_EQ(kSourceText.count(static_cast<int>(held)), 0u) << code << " shows N.C.";
        else
            EXPECT_TRUE(listed(list, held)) << code << " holds " << held;
        // A source the program does not list for this build is refused.
        for (const auto& [value, text] : kSourceText) {
            const double expected = listed(list, value) ? value : held;
            EXPECT_EQ(write(code, std::to_string(value)), expected) << code << " " << text;
            held = expected;
        }
    }
    // Output 3 offers "Temperature Stator" (3) and "Status" (4).
    EXPECT_EQ(readNumber(198), b.message3Temps ? 3 : 4);
}

TEST_P(StatorBuild, FittedFeaturesTakeWritesTheOthersStayFixed) {
    const Build& b = GetParam();
    for (const int code : {104, 105, 106}) {
        if (b.twoRanges) {
            EXPECT_GT(readNumber(code), 0) << code;
        } else {
            EXPECT_EQ(readNumber(code), 0) << code;
            EXPECT_EQ(write(code, "10"), 0) << code;
        }
    }
    if (b.twoRanges) {
        EXPECT_GT(readNumber(192), readNumber(193));
    } else {
        EXPECT_EQ(readNumber(6), 0) << "no rotor signal of range 2";
    }
    EXPECT_EQ(write(200, "3"), b.output1RangeSelectable ? 3 : 0);
    EXPECT_EQ(write(201, "2"), b.output2.empty() ? 0 : 2);
    EXPECT_EQ(write(203, "1"), b.currentOutput ? 1 : 0);
    EXPECT_EQ(readNumber(204), b.speedSensor);
    EXPECT_EQ(write(204, "2"), b.speedSensor == 2 ? 2 : b.speedSensor) << "both sensors";
}

TEST_P(StatorBuild, TemperatureMessagesCarrySensibleSettings) {
    const Build& b = GetParam();
    std::vector<double> transmitIds;
    for (int code = 130; code <= 170; code += 4) transmitIds.push_back(readNumber(code));
    struct Message {
        bool temps;
        int idCode;
        int periodCode;
    };
    for (const Message& m :
         {Message{b.message3Temps, 355, 356}, Message{b.message4Temps, 351, 352}}) {
        const double id = readNumber(m.idCode);
        const int period = static_cast<int>(readNumber(m.periodCode));
        EXPECT_GT(id, 0) << m.idCode;
        EXPECT_LE(id, 0x7FF) << m.idCode << " fits the default 11-bit identifiers";
        EXPECT_EQ(std::count(transmitIds.begin(), transmitIds.end(), id), 0) << m.idCode;
        EXPECT_EQ(std::count(kSampleRates.begin(), kSampleRates.end(), period), 1) << period;
        EXPECT_EQ(period != 0, m.temps) << m.periodCode << ": running only when in use";
    }
}

// Send All right after read-all writes back what was read: the set stays as
// it is, every write answered with its own code and the value sent. Entries
// the program cannot express ("N.C.", " n/a") go out as empty value texts.
TEST_P(StatorBuild, SendAllOfWhatWasReadChangesNothing) {
    const Build& b = GetParam();
    const char* code = b.code;
    const bool message3Temps = code[3] == '2' || code[5] == '2';
    const bool message4Temps = code[5] == '2';
    auto substituted = [&](int c) {
        if (message3Temps && (c == 138 || c == 141)) return c == 138 ? 355 : 356;
        if (message4Temps && (c == 142 || c == 145)) return c == 142 ? 351 : 352;
        return c;
    };
    std::vector<int> sendAll = {103, 101, 102, 107, 109, 122, 191, 190, 193,
                                192, 195, 194, 120, 121, 123, 124, 125};
    for (int k = 1; k <= 11; ++k) sendAll.push_back(substituted(126 + 4 * k));
    for (int k = 1; k <= 10; ++k) sendAll.push_back(substituted(129 + 4 * k));
    sendAll.push_back(173);
    for (const int c : {196, 197, 198, 200, 201, 180, 181, 182, 183}) sendAll.push_back(c);
    ASSERT_EQ(sendAll.size(), 48u);

    std::map<int, std::string> before;
    for (const int c : sendAll) before[c] = platform::trim(readValue(c));
    const bool empty196 = b.output1.empty();
    const bool empty197 = b.output2.empty();
    const bool empty200 = !b.output1RangeSelectable;
    const bool empty201 = b.output2.empty();
    stator->log().clear();
    for (const int c : sendAll) {
        const bool empty = (c == 196 && empty196) || (c == 197 && empty197) ||
                           (c == 200 && empty200) || (c == 201 && empty201);
        const std::string sent = empty ? "" : before[c];
        EXPECT_EQ(write(c, sent), platform::parseDouble(before[c]).value_or(-1))
            << c << " sent \"" << sent << "\"";
    }
    for (const int c : sendAll) EXPECT_EQ(platform::trim(readValue(c)), before[c]) << c;
    EXPECT_EQ(stator->log().requests().size(), 2 * sendAll.size());
}

INSTANTIATE_TEST_SUITE_P(Builds, StatorBuild, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string("hw") + info.param.code; });
