/*
 * Checks three pieces of the stator's serial side. The first is a framer fed one byte at a time:
 * it turns "$" plus a three-digit code and an optional value into requests, with CR making a write
 * and ESC a read, and it reports bytes outside any frame as strays and broken frames as dropped.
 * The second is the fixed-width reply format. The third is a request log that keeps readable
 * lines, appends them to a file and holds a bounded number of entries. The `frame` helper merges
 * the framer's three callbacks into one ordered list of text lines, so each test compares a single
 * vector.
 */
#include "sim/stator/protocol.h"
#include "sim/stator/request_log.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace sim::stator;

namespace {

// Feeds text to a framer and records what comes out, one readable line each.
std::vector<std::string> frame(const std::string& bytes) {
    std::vector<std::string> out;
    RequestFramer f;
    // Each request becomes "R" or "W", then the code as a plain integer (so "$001" shows as 1),
    // then the value text in brackets, then the raw bytes with control bytes written as names such
    // as <ESC>.
    f.onRequest = [&](const Request& r) {
        out.push_back((r.isRead() ? "R " : "W ") + std::to_string(r.code) + " [" + r.valueText +
                      "] " + renderBytes(r.raw));
    };
    // A stray byte is rendered on its own line, so the order of strays against requests and drops
    // stays visible.
    f.onStray = [&](uint8_t b) { out.push_back("S " + renderBytes(std::string(1, char(b)))); };
    f.onDropped = [&](const std::string& raw) { out.push_back("D " + renderBytes(raw)); };
    // The cast to uint8_t keeps bytes above 0x7F from becoming negative before they reach the
    // framer.
    for (const char c : bytes) f.feed(static_cast<uint8_t>(c));
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

// Only the last byte decides the kind: "$200\r" is a write with an empty value, and a value ended
// by ESC still comes out as a read.
TEST(RequestFramer, TerminatorDecidesReadOrWrite) {
    EXPECT_EQ(frame("$101\x1b"), Lines{"R 101 [] $101<ESC>"});
    EXPECT_EQ(frame("$10760\r"), Lines{"W 107 [60] $10760<CR>"});
    EXPECT_EQ(frame("$333-10\r"), Lines{"W 333 [-10] $333-10<CR>"});
    EXPECT_EQ(frame("$200\r"), Lines{"W 200 [] $200<CR>"});
    // Code 1 is "$001": all three digits belong to the code.
    EXPECT_EQ(frame("$0011\r"), Lines{"W 1 [1] $0011<CR>"});
    // A value ended by ESC is still framed as a read; the stator decides.
    EXPECT_EQ(frame("$10160\x1b"), Lines{"R 101 [60] $10160<ESC>"});
}

// After a broken frame the framer waits for the next "$". The bytes before it that cannot start a
// frame come out one by one as strays.
TEST(RequestFramer, ResynchronisesAtDollar) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    // In "letter in the code", the frame is dropped at the "a" together with it, and the following
    // "0" and ESC are strays because no "$" has opened a new frame. A "$" inside a frame drops
    // what came before it and starts the next frame itself. The NUL case passes the length 8
    // explicitly so the embedded zero byte is not taken as the end of the literal.
    const Case cases[] = {
        {"noise before", "x*$110\x1b", {"S x", "S *", "R 110 [] $110<ESC>"}},
        {"dollar restarts a frame", "$1$110\x1b", {"D $1", "R 110 [] $110<ESC>"}},
        {"letter in the code",
         "$1a0\x1b$110\x1b",
         {"D $1a", "S 0", "S <ESC>", "R 110 [] $110<ESC>"}},
        {"terminator inside the code", "$10\x1b", {"D $10<ESC>"}},
        {"control byte in the value",
         std::string("$1076\x00"
                     "0\r",
                     8),
         {"D $1076<00>", "S 0", "S <CR>"}},
        {"line feed in the value", "$107\n\r", {"D $107<LF>", "S <CR>"}},
        {"dollar inside the value", "$1076$107\x1b", {"D $1076", "R 107 [] $107<ESC>"}},
    };
    // The case name is streamed so that a failure says which input broke.
    for (const Case& c : cases) EXPECT_EQ(frame(c.bytes), c.expected) << c.name;
}

// A value of exactly kMaxValueChars characters still frames as a write. With "12" appended, the
// first surplus "1" drops the frame, and the "2" and CR that follow are strays.
TEST(RequestFramer, OverlongValueIsDropped) {
    const std::string value(RequestFramer::kMaxValueChars, '1');
    EXPECT_EQ(frame("$122" + value + "\r").size(), 1u);
    EXPECT_EQ(frame("$122" + value + "\r")[0].substr(0, 2), "W ");
    const Lines tooLong = frame("$122" + value + "12\r");
    ASSERT_EQ(tooLong.size(), 3u);
    EXPECT_EQ(tooLong[0].substr(0, 2), "D ");
    EXPECT_EQ(tooLong[1], "S 2");
    EXPECT_EQ(tooLong[2], "S <CR>");
}

// reset throws away the pending "$11". The "0" and ESC fed next are therefore not framed, and only
// the complete "$110" frame reaches onRequest.
TEST(RequestFramer, ResetForgetsHalfAFrame) {
    std::vector<int> codes;
    RequestFramer f;
    f.onRequest = [&](const Request& r) { codes.push_back(r.code); };
    for (const char c : std::string("$11")) f.feed(static_cast<uint8_t>(c));
    f.reset();
    for (const char c : std::string("0\x1b$110\x1b")) f.feed(static_cast<uint8_t>(c));
    EXPECT_EQ(codes, std::vector<int>{110});
}

// A reply is "&", the code zero-padded to three digits, the value right-aligned to `width` with
// `decimals` places, then CR. With width 9 that is 1+3+9+1 = 14 bytes. Width 0 adds no padding,
// and a value wider than the field is kept whole rather than cut. A tiny negative value that
// rounds to zero prints without a sign.
TEST(ReplyFormat, PadsToFourteenBytesAndKeepsSign) {
    struct Case {
        int code;
        double value;
        int decimals;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {110, 4711, 0, 9, "&110     4711\r"},
        {101, 99.87344, 4, 9, "&101  99.8734\r"},
        {191, -220, 0, 9, "&191     -220\r"},
        {333, -10, 2, 9, "&333   -10.00\r"},
        {1, -0.00001, 4, 9, "&001   0.0000\r"},  // no "-0.0000"
        {110, 4711, 0, 0, "&1104711\r"},
        {122, 536870911, 0, 9, "&122536870911\r"},
        {5, 123456789.5, 1, 9, "&005123456789.5\r"},  // wider than 9: not cut
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatReply(c.code, c.value, c.decimals, c.width), c.expected) << c.code;
    EXPECT_EQ(formatReply(110, 4711, 0, 9).size(), 14u);
}

// Text already in the file stays ahead of the new lines. A dropped entry gets " <dropped>"
// appended, and byte 0xDC is written as <DC>. requests() returns only the Request entries.
TEST(RequestLog, LinesAreReadableAndAppendedToFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("stator.log").toStdString();
    { std::ofstream(path) << "earlier run\n"; }

    RequestLog log;
    const platform::Status opened = log.appendToFile(path);
    ASSERT_TRUE(opened) << opened.reason();
    // The first argument is the entry's time in milliseconds (read back as atMs).
    log.record(0, RequestLog::Kind::Stray, "*");
    log.record(1, RequestLog::Kind::Request, "$101\x1b");
    log.record(2, RequestLog::Kind::Request, "$10760\r");
    log.record(3, RequestLog::Kind::Dropped, "$1x");
    log.record(4, RequestLog::Kind::Stray, "\xdc");

    const Lines expected = {"*", "$101<ESC>", "$10760<CR>", "$1x <dropped>", "<DC>"};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(log.requests(), (Lines{"$101<ESC>", "$10760<CR>"}));

    // The file must hold the earlier line followed by exactly the lines that lines() returns.
    std::ifstream in(path);
    Lines fileLines;
    for (std::string line; std::getline(in, line);) fileLines.push_back(line);
    Lines withEarlier = {"earlier run"};
    withEarlier.insert(withEarlier.end(), expected.begin(), expected.end());
    EXPECT_EQ(fileLines, withEarlier);
}

// A failed open gives a Status that tests false, and its reason names the path that could not be
// opened.
TEST(RequestLog, UnwritableFileIsRefused) {
    RequestLog log;
    const platform::Status opened = log.appendToFile("/nonexistent-dir/stator.log");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.reason().find("/nonexistent-dir/stator.log"), std::string::npos);
}

// Five more entries than the cap are recorded at times 0, 1, 2 and so on. The five oldest are
// discarded, so the front entry is the one recorded at 5.
TEST(RequestLog, KeepsOnlyTheLatestEntries) {
    RequestLog log;
    for (size_t i = 0; i < RequestLog::kMaxEntries + 5; ++i)
        log.record(static_cast<int64_t>(i), RequestLog::Kind::Stray, "*");
    EXPECT_EQ(log.entries().size(), RequestLog::kMaxEntries);
    EXPECT_EQ(log.entries().front().atMs, 5);
}
