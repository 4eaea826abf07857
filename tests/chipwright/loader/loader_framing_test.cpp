// The loader's command framing against a scripted device on virtual time:
// every wait ends, failures are reported once, parameters go out padded.

#include "chipwright/loader/loader_framing.h"
#include "../engine/link_fixture.h"
#include "../engine/scripted_device.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

using test::LinkBench;
using test::ScriptedDevice;

// Runs the framing on a link to a scripted device. Only the beep is set on the display, so the
// tests can count reports.
struct FramingBench {
    FramingBench() : bench(device), framing(*bench.link) {
        bench.open();
        // Clearing the log after open lets count() see only the lines a test produces.
        bench.log.clear();
        LoaderDisplay d;
        d.beep = [this] { ++beeps; };
        framing.setDisplay(d);
    }
    int64_t nowMs() { return bench.runtime.nowMs(); }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(bench.log.begin(), bench.log.end(), line));
    }

    ScriptedDevice device;
    LinkBench bench;
    LoaderFraming framing;
    int beeps = 0;
};

TEST(ReplyLine, CollectsPrintableBytesAndEndsAtCarriageReturnOrLeadingPrompt) {
    using K = ReplyLine::Kind;
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        K last;
    };
    // A carriage return ends the line and keeps its blanks. A line feed is dropped. Bytes 0x01,
    // 0x7F and 0xFF are ignored. '>' is a prompt only as the first byte; after other text it is
    // kept as plain text, so a dump line showing '>' does not end early.
    const Case cases[] = {
        {"status word", " OK \r", " OK ", K::LineEnd},
        {"line feed ignored", "\nOK", "OK", K::Text},
        {"control bytes ignored", std::string("A\x01\x7F\xFF", 4), "A", K::Ignored},
        {"prompt at line start", ">", "", K::Prompt},
        {"prompt inside a dump line", "0C0000: 3E |>", "0C0000: 3E |>", K::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyLine line;
        K last = K::Ignored;
        for (char ch : c.bytes) last = line.Add(static_cast<uint8_t>(ch));
        EXPECT_EQ(line.text(), c.text);
        EXPECT_EQ(last, c.last);
    }
    ReplyLine blanks;
    for (char ch : std::string("  OK  ")) blanks.Add(static_cast<uint8_t>(ch));
    // Trimmed drops the blanks at both ends, which text() keeps.
    EXPECT_EQ(blanks.Trimmed(), "OK");
}

TEST(PromptHandshake, EndsAtThePromptAfterRetries) {
    FramingBench f;
    int crs = 0;
    // Only the third carriage return is answered; the others get a stray byte.
    f.device.respond = [&](uint8_t b) -> std::string {
        if (b != '\r') return "";
        return ++crs == 3 ? ">" : "x";
    };
    EXPECT_TRUE(f.framing.PromptHandshake(5000));
    EXPECT_TRUE(f.framing.promptSeen());
    // Exactly three carriage returns are sent: the handshake stops sending once '>' arrives.
    EXPECT_EQ(f.device.receivedText(), "\r\r\r");
    // After success, timer1 must be left disabled.
    EXPECT_FALSE(f.bench.link->timer1().enabled());
    EXPECT_EQ(f.beeps, 0);
}

TEST(PromptHandshake, SilentLoaderFailsAtTheLimitWithOneReport) {
    FramingBench f;
    const int64_t start = f.nowMs();
    // A 3000 ms limit must end after at least 3 s and before 5 s, with the no-prompt text logged
    // once and a single beep.
    EXPECT_FALSE(f.framing.PromptHandshake(3000));
    EXPECT_FALSE(f.framing.promptSeen());
    EXPECT_GE(f.nowMs() - start, 3000);
    EXPECT_LT(f.nowMs() - start, 5000);
    EXPECT_EQ(f.framing.End(), WaitEnd::Timeout);
    EXPECT_EQ(f.count(loader_text::kNoPrompt), 1);
    EXPECT_EQ(f.beeps, 1);
}

TEST(PromptHandshake, AbortEndsItEarly) {
    FramingBench f;
    f.bench.runtime.callAfter(1500, [&] { f.bench.link->requestAbort(); });
    const int64_t start = f.nowMs();
    // An abort at 1.5 s must end a 60 s handshake within 3 s.
    EXPECT_FALSE(f.framing.PromptHandshake(60000));
    EXPECT_LT(f.nowMs() - start, 3000);
    EXPECT_EQ(f.framing.End(), WaitEnd::Aborted);
}

TEST(SendParameter, WaitsForTheColonAndPadsTheDigits) {
    FramingBench f;
    // The device answers 's' with junk before the colon. SendParameter must skip the junk, then
    // send "7" padded to two digits.
    f.device.respond = [](uint8_t b) -> std::string { return b == 's' ? "junk:" : ""; };
    ASSERT_TRUE(f.bench.link->SendByte('s'));
    EXPECT_TRUE(f.framing.SendParameter("7", 2));
    // Letting 50 ms of virtual time pass lets the padded digits reach the device before they are
    // checked.
    f.bench.runtime.sleep(50);
    EXPECT_EQ(f.device.receivedText(), "s07");

    EXPECT_EQ(LoaderFraming::PadLeft("1f4000", 6), "1f4000");
    EXPECT_EQ(LoaderFraming::PadLeft("4000", 6), "004000");
    // PadLeft only adds zeros on the left up to the width; a longer text is returned unchanged,
    // not cut.
    EXPECT_EQ(LoaderFraming::PadLeft("123456789", 8), "123456789");
}

TEST(SendParameter, MissingColonIsReportedAndSendsNothing) {
    struct Case {
        const char* name;
        bool abort;
        WaitEnd end;
    };
    for (const Case& c :
         {Case{"time limit", false, WaitEnd::Timeout}, Case{"abort", true, WaitEnd::Aborted}}) {
        SCOPED_TRACE(c.name);
        FramingBench f;
        if (c.abort) f.bench.runtime.callAfter(500, [&] { f.bench.link->requestAbort(); });
        const int64_t start = f.nowMs();
        // The device never answers, so no colon arrives. Both the 4000 ms limit and an abort must
        // end the wait within 5 s, send none of the digits, log kNoColon once and beep once.
        EXPECT_FALSE(f.framing.SendParameter("12", 2, 4000));
        EXPECT_LE(f.nowMs() - start, 5000);
        EXPECT_EQ(f.framing.End(), c.end);
        EXPECT_EQ(f.device.receivedText(), "");
        EXPECT_EQ(f.count(loader_text::kNoColon), 1);
        EXPECT_EQ(f.beeps, 1);
    }
}

TEST(ReadLoaderMessage, LogsInPiecesAtLineFeedsAndPastFiftyCharacters) {
    FramingBench f;
    const std::string longText(60, 'x');
    // '@' ends the message. The line feed closes "first\n" with the feed kept. The next piece is
    // cut after "second " plus 44 x's (51 characters), and the remaining 16 x's form the third
    // piece.
    f.device.push("first\nsecond " + longText + "@after");
    EXPECT_EQ(f.framing.ReadLoaderMessage(MessageLines::Pieces), WaitEnd::Done);
    const std::vector<std::string> expected = {"first\n", "second " + longText.substr(0, 44),
                                               longText.substr(44)};
    EXPECT_EQ(f.bench.log, expected);
    EXPECT_EQ(f.bench.link->ReadCharWait(100), 'a');  // the byte after the mark stays
}

TEST(ReadLoaderMessage, UnclosedMessageEndsAtTheLimitKeepingItsText) {
    FramingBench f;
    f.device.push("half a message");
    const int64_t start = f.nowMs();
    // With no '@', the wait ends at the 2000 ms limit, and the text received so far is still
    // logged as one line.
    EXPECT_EQ(f.framing.ReadLoaderMessage(MessageLines::OneLine, 2000), WaitEnd::Timeout);
    EXPECT_GE(f.nowMs() - start, 2000);
    EXPECT_LT(f.nowMs() - start, 3000);
    EXPECT_EQ(f.bench.log, std::vector<std::string>{"half a message"});
}

TEST(WaitForText, MatchesInOrderWithinItsTolerance) {
    struct Case {
        const char* name;
        std::string arriving;
        int tolerance;
        bool result;
        WaitEnd end;
    };
    // Stray bytes before and between the letters are skipped and count against the tolerance. With
    // only "HEX" arriving, the text never completes, so the wait ends at the 3000 ms limit. The
    // third case expects true and Done once four stray bytes pass a tolerance of 3.
    const Case cases[] = {
        {"exact", "HEXDWL", 40, true, WaitEnd::Done},
        {"noise before and between", "??HE?XDWL", 40, true, WaitEnd::Done},
        {"tolerance used up ends it", "abcd", 3, true, WaitEnd::Done},
        {"never complete", "HEX", 40, false, WaitEnd::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramingBench f;
        f.device.push(c.arriving);
        EXPECT_EQ(f.framing.WaitForText("HEXDWL", c.tolerance, 3000), c.result);
        EXPECT_EQ(f.framing.End(), c.end);
    }
}

}  // namespace
}  // namespace chipwright
