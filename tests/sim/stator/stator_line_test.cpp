// The stator's parameter protocol seen from a host port on virtual time.

#include "stator_fixture.h"

#include "sim/stator/parameter_table.h"

#include <QTemporaryDir>

#include <cstring>
#include <fstream>

using namespace sim::stator;

TEST_F(StatorOnLine, AnswersReadsWithFourteenByteReplies) {
    Options o;
    o.serialNo = 4711;
    o.hardware = "2110121";
    o.firmware = 134;
    start(o);
    EXPECT_EQ(read(110), "&110     4711\r");
    EXPECT_EQ(read(99), "&099  2110121\r");
    EXPECT_EQ(read(98), "&098      134\r");
    EXPECT_EQ(read(101), "&101  99.8734\r");
    EXPECT_EQ(read(103), "&103    200.0\r");
}

// The table's default, unless the standard build's factory set-up says otherwise.
TEST_F(StatorOnLine, EveryParameterOfTheTableAnswersItsDefault) {
    start();
    const std::vector<FactorySetting> factory = factorySettings(profileOf(kDefaultHardware));
    for (const ParameterRow& row : parameterTable()) {
        const std::string reply = read(row.code);
        char head[8];
        std::snprintf(head, sizeof head, "&%03d", row.code);
        ASSERT_EQ(reply.substr(0, 4), head) << row.code;
        double expected = row.defaultValue;
        for (const FactorySetting& f : factory)
            if (f.code == row.code) expected = f.value;
        EXPECT_DOUBLE_EQ(readNumber(row.code), expected) << row.code;
    }
}

TEST_F(StatorOnLine, WritesAreStoredAndReadBack) {
    start();
    struct Case {
        int code;
        const char* written;
        const char* answered;  // value text of the reply, also what a later read gives
    };
    const Case cases[] = {
        {107, "60", "       60"},   {191, "-10", "      -10"},       {101, "10.5", "  10.5000"},
        {103, "12.5", "     12.5"}, {109, " 6000 ", "     6000"},  // blanks around the value text
        {107, "59.6", "       60"},                                // whole-number codes round
        {121, "250", "      250"},  {123, "29", "       29"},        {133, "0", "        0"},
        {173, "3", "        3"},    {122, "536870911", "536870911"}, {205, "1", "        1"},
    };
    for (const Case& c : cases) {
        char req[40];
        std::snprintf(req, sizeof req, "$%03d%s\r", c.code, c.written);
        char want[40];
        std::snprintf(want, sizeof want, "&%03d%s\r", c.code, c.answered);
        EXPECT_EQ(exchange(req), want) << req;
        EXPECT_EQ(read(c.code), want) << "read back " << c.code;
    }
}

TEST_F(StatorOnLine, RefusedWritesAnswerTheValueThatStays) {
    start();
    struct Case {
        const char* request;
        const char* reply;
    };
    const Case cases[] = {
        {"$11012345\r", "&110    10001\r"},    // rotor serial: read-only
        {"$0991111111\r", "&099  1000001\r"},  // hardware: read-only
        {"$121300\r", "&121      500\r"},      // not a bus speed
        {"$196 2\r", "&196        1\r"},       // not an output source
        {"$107abc\r", "&107      360\r"},      // not a number (107 holds 360 here)
        {"$200\r", "&200        0\r"},         // empty value text ("n/a" entry)
        {"$1071e9\r", "&107      360\r"},      // out of range
        {"$0011\r", "&001"},                   // live value: answered, not changed
    };
    stator->parameters().set(107, 360);
    for (const Case& c : cases) {
        const std::string reply = exchange(c.request);
        EXPECT_EQ(reply.substr(0, std::strlen(c.reply)), c.reply) << c.request;
    }
}

// Value texts are decimal numbers or nothing: anything else leaves the value.
TEST_F(StatorOnLine, ValueTextsAreParsedStrictly) {
    start();
    struct Case {
        const char* text;
        const char* reply;  // "" : refused, the value that stays
    };
    const Case cases[] = {
        {"10.5", "&101  10.5000\r"},
        {"+7.25", "&101   7.2500\r"},
        {"1e1", "&101  10.0000\r"},
        {"1,5", ""},
        {"0x10", ""},
        {"12abc", ""},
        {"1.2.3", ""},
        {"10 5", ""},
        {"-", ""},
        {"--5", ""},
        {"+-5", ""},
        {"nan", ""},
        {"inf", ""},
        {"1e999", ""},
        {" ", ""},
    };
    for (const Case& c : cases) {
        const std::string before = read(101);
        const std::string reply = exchange(std::string("$101") + c.text + "\r");
        EXPECT_EQ(reply, *c.reply ? c.reply : before.c_str()) << '"' << c.text << '"';
        EXPECT_EQ(read(101), reply) << "read back after \"" << c.text << '"';
    }
}

// The program sends an empty value text for entries it has no value for
// (" n/a", "N.C."): the stator stores nothing and answers what it holds.
TEST_F(StatorOnLine, EmptyValueTextAnswersTheValueHeld) {
    Options o;
    o.hardware = "2011112";
    start(o);
    EXPECT_EQ(exchange("$2002\r"), "&200        2\r");
    struct Case {
        const char* request;
        const char* reply;
    };
    const Case cases[] =
        {
            {"$200\r", "&200        2\r"}, {"$196\r", "&196        1\r"},
            {"$201\r", "&201        0\r"}, {"$101\r", "&101  99.8734\r"},
            {"$112\r", "&112        0\r"},  // range switch: stays on range 1
        };
    for (const Case& c : cases) {
        EXPECT_EQ(exchange(c.request), c.reply) << c.request;
        EXPECT_EQ(exchange(c.request), c.reply) << "again " << c.request;
    }
    rt.advance(500);
    EXPECT_EQ(stator->state().activeRange, 0);
}

// Code 098 as the program reads it: above 99 the version times 100, else
// the version itself.
TEST(StatorFirmware, VersionAsTheProgramReadsIt) {
    struct Case {
        double firmware;
        const char* reply;
        const char* version;  // the program's 2-decimal text
    };
    const Case cases[] = {
        {134, "&098      134\r", "1.34"},  {135, "&098      135\r", "1.35"},
        {243, "&098      243\r", "2.43"},  {100, "&098      100\r", "1.00"},
        {99, "&098       99\r", "99.00"},  {2, "&098        2\r", "2.00"},
        {1.25, "&098     1.25\r", "1.25"},  // an early firmware's own version
    };
    constexpr int kReplyWaitMs = 50;
    for (const Case& c : cases) {
        platform::VirtualRuntime rt;
        Options o;
        o.firmware = c.firmware;
        StatorSim stator(rt, o);
        platform::SimSerialSystem system(rt);
        system.attach(1, stator);
        auto port = system.createPort();
        ASSERT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
        auto exchange = [&](const std::string& request) {
            port->write(request);
            rt.advance(kReplyWaitMs);
            std::string reply(static_cast<size_t>(port->bytesReceived()), '\0');
            port->read(reinterpret_cast<uint8_t*>(reply.data()), static_cast<int>(reply.size()));
            return reply;
        };
        const std::string reply = exchange("$098\x1b");
        EXPECT_EQ(reply, c.reply) << c.firmware;
        const double v = platform::parseDouble(reply.substr(4, 9)).value_or(-1);
        EXPECT_EQ(platform::formatFixed(v > 99 ? v / 100 : v, 2), c.version) << c.firmware;
        EXPECT_EQ(exchange("$098100\r"), c.reply) << "not written";
    }
}

TEST_F(StatorOnLine, UnknownAndMalformedRequestsGetNoAnswer) {
    start();
    const char* requests[] = {
        "$067\x1b",  // unused rotor code
        "$999\x1b",  // no such code
        "$000\x1b",
        "$10160\x1b",  // read form with a value
        "$050\r",      // a command in write form
        "$1\x1b",      // code cut short
    };
    for (const char* r : requests) EXPECT_EQ(exchange(r, 500), "") << r;
    // The stator is still in step afterwards.
    EXPECT_EQ(read(110), "&110    10001\r");
}

TEST_F(StatorOnLine, RequestPacedLikeTheProgramIsAnsweredOnceAfterItsLastByte) {
    start();
    const std::string request = "$110\x1b";
    int64_t lastByteAt = 0;
    for (const char c : request) {
        rt.advance(10);  // the program waits 10 ms before each character
        port->write(std::string(1, c));
        lastByteAt = rt.nowUs();
        EXPECT_EQ(port->bytesReceived(), 0);
    }
    ASSERT_TRUE(rt.runUntil([&] { return port->bytesReceived() > 0; }, 100));
    // The ESC needs its line time (~0.5 ms at 19200 baud), then the firmware latency.
    EXPECT_GE(rt.nowUs() - lastByteAt, kReplyLatencyMs * 1000);
    EXPECT_LT(rt.nowUs() - lastByteAt, (kReplyLatencyMs + 3) * 1000);
    rt.advance(20);
    EXPECT_EQ(received(), "&110    10001\r");
}

TEST_F(StatorOnLine, GarbageBeforeARequestIsSkipped) {
    start();
    EXPECT_EQ(exchange("xx\xff$1$110\x1b"), "&110    10001\r");
    EXPECT_EQ(exchange("*"), "");
    EXPECT_EQ(exchange("$10$107\x1b"), "&107       60\r");
}

TEST_F(StatorOnLine, ReopeningThePortForgetsAHalfRequest) {
    start();
    port->write("$11");
    rt.advance(10);
    port->close();
    ASSERT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
    EXPECT_EQ(exchange("0\x1b", 300), "");
    EXPECT_EQ(read(110), "&110    10001\r");
}

TEST_F(StatorOnLine, LogShowsEveryRequestAsOneLine) {
    start();
    exchange("*");
    exchange("$110\x1b");
    exchange("$10760\r");
    exchange("$333-10\r");
    exchange("x$1$067\x1b");
    const std::vector<std::string> expected = {"*", "$110<ESC>",    "$10760<CR>", "$333-10<CR>",
                                               "x", "$1 <dropped>", "$067<ESC>"};
    EXPECT_EQ(stator->log().lines(), expected);
    // Each entry carries the virtual time its last byte arrived.
    EXPECT_GT(stator->log().entries()[2].atMs, stator->log().entries()[1].atMs);
}

// The log file as a reader sees it while the stator runs: the requests in
// the order they came, one line each, however the bytes were paced; bytes
// outside a request on lines of their own.
TEST_F(StatorOnLine, LogFileHoldsTheRequestsInOrderOneLineEach) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("requests.log").toStdString();
    { std::ofstream(path) << "earlier run\n"; }
    start();
    ASSERT_TRUE(stator->log().appendToFile(path));
    auto paced = [&](const std::string& request) {
        for (const char c : request) {
            rt.advance(10);  // the program's spacing between characters
            port->write(std::string(1, c));
        }
        rt.advance(kReplyWaitMs);
    };
    exchange("*");
    paced("$101\x1b");
    paced("$10110.5\r");
    exchange("$200\r");       // empty value text
    exchange("$067\x1b");     // no answer, still received
    exchange("$19$109\x1b");  // broken off by a new "$"
    paced("$1731000\r");
    const std::vector<std::string> expected = {
        "earlier run",   "*",         "$101<ESC>",    "$10110.5<CR>", "$200<CR>", "$067<ESC>",
        "$19 <dropped>", "$109<ESC>", "$1731000<CR>",
    };
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, expected);
    std::vector<std::string> inMemory = stator->log().lines();
    inMemory.insert(inMemory.begin(), "earlier run");
    EXPECT_EQ(inMemory, expected);
}

// Fault switches, each checked on the bytes the host gets.
TEST_F(StatorOnLine, SilentStatorLogsAndActsButNeverAnswers) {
    start();
    stator->faults().silent = true;
    EXPECT_EQ(exchange("$110\x1b", 1000), "");
    EXPECT_EQ(exchange("$10760\r", 1000), "");
    EXPECT_EQ(stator->log().requests(), (std::vector<std::string>{"$110<ESC>", "$10760<CR>"}));
    stator->faults().silent = false;
    EXPECT_EQ(read(107), "&107       60\r");
}

TEST_F(StatorOnLine, SlowStatorAnswersLate) {
    start();
    stator->faults().slowMs = 400;
    EXPECT_EQ(exchange("$110\x1b", 350), "");
    rt.advance(100);
    EXPECT_EQ(received(), "&110    10001\r");
}

TEST_F(StatorOnLine, ShapedReplies) {
    struct Case {
        const char* name;
        Faults faults;
        std::string reply;
    };
    Faults noisy;
    noisy.leadingGarbage = std::string("x\0\xff", 3);
    Faults shortReplies;
    shortReplies.shortReplies = true;
    Faults truncated;
    truncated.truncateAfter = 6;
    Faults all = noisy;
    all.shortReplies = true;
    all.truncateAfter = 7;
    const Case cases[] = {
        {"noisy", noisy, std::string("x\0\xff", 3) + "&110    10001\r"},
        {"short", shortReplies, "&11010001\r"},
        {"truncated", truncated, "&110  "},
        {"all", all, std::string("x\0\xff", 3) + "&110"},
    };
    start();
    for (const Case& c : cases) {
        stator->faults() = c.faults;
        EXPECT_EQ(read(110), c.reply) << c.name;
    }
}

// --noise N: about one reply byte in N changes, the same ones for the same seed.
TEST(StatorLineNoise, CorruptsRepliesRepeatablyPerSeed) {
    constexpr int kReads = 40;
    constexpr int kReplyWaitMs = 50;
    const std::string clean = "&110    10001\r";
    auto run = [](uint64_t seed) {
        platform::VirtualRuntime rt;
        Options o;
        o.noiseSeed = seed;
        o.faults.noiseOneIn = 4;
        StatorSim stator(rt, o);
        platform::SimSerialSystem system(rt);
        system.attach(1, stator);
        auto port = system.createPort();
        EXPECT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
        for (int i = 0; i < kReads; ++i) {
            port->write(std::string("$110\x1b"));
            rt.advance(kReplyWaitMs);
        }
        std::string all(static_cast<size_t>(port->bytesReceived()), '\0');
        port->read(reinterpret_cast<uint8_t*>(all.data()), static_cast<int>(all.size()));
        return all;
    };
    const std::string a = run(7);
    ASSERT_EQ(a.size(), clean.size() * kReads);
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i) changed += a[i] != clean[i % clean.size()];
    EXPECT_GT(changed, 70);  // about 140 of 560
    EXPECT_LT(changed, 210);
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}
