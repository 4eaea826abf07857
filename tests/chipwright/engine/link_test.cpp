/*
 * Tests Link on its own against a ScriptedDevice, which records line changes, opens, closes and
 * received bytes, and can echo bytes or answer each one. The tests cover the control lines and how
 * signals map to them, reset timing, opening and closing, echo-checked sends, command
 * acknowledgements, input reads, packed hex lines, Timer1 and the trace sink. Every wait is on
 * virtual time, so a test advances the runtime to let bytes cross the line and measures delays
 * with nowMs or nowUs.
 */
#include "link_fixture.h"
#include "scripted_device.h"

#include <gtest/gtest.h>

namespace chipwright::test {
namespace {

// ---- the port and its lines --------------------------------------------------------------

class LinkTest : public ::testing::Test {
protected:
    ScriptedDevice device;
    LinkBench bench{device};
    Link& link = *bench.link;
    platform::VirtualRuntime& rt = bench.runtime;
};

// Each line change appends an entry to device.lines, so the last entry shows the current DTR and
// RTS state.
TEST_F(LinkTest, ControlLinesFollowSignalAndLevel) {
    ASSERT_TRUE(bench.open());
    const auto last = [&] { return device.lines.back(); };
    link.SetOnlineLine(true);  // ONLINE on DTR, active low: asserted
    EXPECT_TRUE(last().dtr);
    link.SetResetLine(true);  // RESET on RTS
    EXPECT_TRUE(last().rts);
    link.SetResetLine(false);
    EXPECT_FALSE(last().rts);
    // With onlineLevelHigh set, asserting ONLINE leaves DTR low, which reverses the active-low
    // default.
    link.signalConfig().onlineLevelHigh = true;
    link.SetOnlineLine(true);
    EXPECT_FALSE(last().dtr);

    const size_t before = device.lines.size();
    link.signalConfig().lines.online = kLineNone;
    link.SetOnlineLine(false);
    EXPECT_EQ(device.lines.size(), before) << "a signal on no line drives nothing";
    link.port().close();
    link.SetResetLine(true);
    EXPECT_EQ(device.lines.size(), before) << "a closed port has no lines to drive";
}

// Moving ONLINE to RTS takes RTS away from RESET, so RESET drives nothing until it is given a free
// line.
TEST_F(LinkTest, SignalChoicesDecideWhichLineMoves) {
    SignalLines& lines = link.signalConfig().lines;
    SetOnlineState(lines, kLineRts);  // as from -ONLINE=RTS: RESET loses RTS
    ASSERT_TRUE(bench.open());
    const size_t opened = device.lines.size();
    link.SetOnlineLine(true);
    ASSERT_EQ(device.lines.size(), opened + 1);
    EXPECT_TRUE(device.lines.back().rts);
    link.SetResetLine(true);
    EXPECT_EQ(device.lines.size(), opened + 1) << "RESET is on no line now";

    // Choosing a line already used by another signal is refused, and RESET stays on no line.
    EXPECT_EQ(PickResetLine(lines, kLineRts).reason(), "Signal already in use!");
    link.SetResetLine(true);
    EXPECT_EQ(device.lines.size(), opened + 1);
    EXPECT_TRUE(PickResetLine(lines, kLineDtr).ok());
    link.SetResetLine(true);
    ASSERT_EQ(device.lines.size(), opened + 2);
    EXPECT_TRUE(device.lines.back().dtr);
    EXPECT_TRUE(device.lines.back().rts) << "ONLINE still asserted";
}

// Waits resetTimeMs, not a fixed 10 ms: 25 ms is expected to within 1 ms.
TEST_F(LinkTest, Wait10msLastsTheResetTime) {
    link.signalConfig().resetTimeMs = 25;
    const int64_t start = rt.nowUs();
    link.Wait10ms();
    EXPECT_NEAR(double(rt.nowUs() - start), 25000.0, 1000.0);
}

// Both a zero and a negative reset time must return within 2 ms instead of waiting or looping.
TEST_F(LinkTest, Wait10msEndsEvenWithoutAResetTime) {
    for (int ms : {0, -5}) {
        link.signalConfig().resetTimeMs = ms;
        const int64_t start = rt.nowUs();
        link.Wait10ms();
        EXPECT_LE(rt.nowUs() - start, 2000) << ms;
    }
}

// Port 7 has no attached device, so opening it fails as NoSuchPort. A busy port fails as
// OpenFailed with text, stays closed and logs nothing.
TEST_F(LinkTest, OpenReportsMissingAndBusyPorts) {
    EXPECT_EQ(link.OpenLink(7, 9600).error, OpenError::NoSuchPort);
    bench.system.setBusy(LinkBench::kCom, true);
    const OpenResult busy = link.OpenLink(LinkBench::kCom, 9600);
    EXPECT_EQ(busy.error, OpenError::OpenFailed);
    EXPECT_FALSE(busy.errorText.empty());
    EXPECT_FALSE(link.state().portOpen);
    EXPECT_TRUE(bench.log.empty());

    bench.system.setBusy(LinkBench::kCom, false);
    ASSERT_TRUE(link.OpenLink(LinkBench::kCom, 9600).ok());
    EXPECT_TRUE(link.state().portOpen);
    EXPECT_TRUE(bench.logged("COM 3 open"));
    // Every connection opens the port afresh.
    ASSERT_TRUE(link.OpenLink(LinkBench::kCom, 2400).ok());
    EXPECT_EQ(device.closes, 1);
    EXPECT_EQ(device.opens, 2);
    EXPECT_EQ(link.port().lineSettings().baud, 2400);
}

// CloseLink asserts RESET and waits resetTimeMs before closing. The Close trace event therefore
// comes about 20000 us after the last line change.
TEST_F(LinkTest, CloseLinkPulsesResetBeforeClosing) {
    ASSERT_TRUE(bench.open());
    link.signalConfig().resetTimeMs = 20;
    int64_t closedAt = -1;
    link.setTraceSink([&](TraceEvent e, const uint8_t*, size_t) {
        if (e == TraceEvent::Close) closedAt = rt.nowUs();
    });
    link.CloseLink();
    EXPECT_FALSE(link.state().portOpen);
    EXPECT_FALSE(link.port().isOpen());
    ASSERT_FALSE(device.lines.empty());
    const auto& pulse = device.lines.back();
    EXPECT_TRUE(pulse.rts) << "RESET (RTS, active low) asserted when the port closes";
    EXPECT_FALSE(pulse.dtr) << "ONLINE inactive";
    EXPECT_NEAR(double(closedAt - pulse.timeUs), 20000.0, 1000.0);
}

// ---- sending and receiving -------------------------------------------------------------

TEST_F(LinkTest, WithoutEchoModeSendsSucceedOnASilentLine) {
    // Without echo mode nothing is read back, so sends succeed even though the device stays
    // silent. The 10 ms advance lets the bytes reach it.
    ASSERT_TRUE(bench.open());
    EXPECT_TRUE(link.SendText("AB"));
    EXPECT_TRUE(link.SendByte(0x7E));
    rt.advance(10);
    EXPECT_EQ(device.receivedText(), "AB~");
}

// In echo mode each byte must come back unchanged within kEchoWaitMs. The first byte without an
// echo ends SendText, so only "a" of "ab" is sent. A reply of b ^ 1 counts as a wrong echo.
TEST_F(LinkTest, EchoModeComparesEveryEcho) {
    ASSERT_TRUE(bench.open());
    link.setEchoMode(true);

    int64_t start = rt.nowMs();
    EXPECT_FALSE(link.SendByte('x')) << "no echo";
    EXPECT_GE(rt.nowMs() - start, Link::kEchoWaitMs);
    EXPECT_FALSE(link.SendText("ab"));
    EXPECT_EQ(device.receivedText(), "xa") << "the first missing echo ends the text";

    device.echo = true;
    EXPECT_TRUE(link.SendText("hello"));
    EXPECT_TRUE(link.SendByte(0x55));

    device.echo = false;
    device.respond = [](uint8_t b) { return std::string(1, char(b ^ 1)); };
    EXPECT_FALSE(link.SendByte(0x40)) << "a wrong echo";
}

// With no answer, SendCommandByte gives up after 1000 to 1100 ms. A correct answer returns within
// 20 ms, and the "?" reply to 0x02 fails as the wrong acknowledgement.
TEST_F(LinkTest, SendCommandByteWaitsAboutASecondForItsAnswer) {
    ASSERT_TRUE(bench.open());
    int64_t start = rt.nowMs();
    EXPECT_FALSE(link.SendCommandByte(0x01, 0xF1));
    const int64_t silent = rt.nowMs() - start;
    EXPECT_GE(silent, 1000);
    EXPECT_LE(silent, 1100);

    device.respond = [](uint8_t b) { return b == 0x01 ? std::string("\xF1") : std::string("?"); };
    start = rt.nowMs();
    EXPECT_TRUE(link.SendCommandByte(0x01, 0xF1));
    EXPECT_LT(rt.nowMs() - start, 20);
    EXPECT_FALSE(link.SendCommandByte(0x02, 0x82)) << "a wrong acknowledgement";
}

// "OXK" fails at X, and the K that follows stays unread for ReadCharWait.
TEST_F(LinkTest, ExpectTextStopsAtTheFirstMismatch) {
    ASSERT_TRUE(bench.open());
    device.push("OK");
    EXPECT_TRUE(link.ExpectText("OK"));
    device.push("OXK");
    EXPECT_FALSE(link.ExpectText("OK"));
    EXPECT_EQ(link.ReadCharWait(10), std::optional<uint8_t>('K'));
    EXPECT_FALSE(link.ExpectText("Z")) << "nothing came";
}

// FlushInput drops the unread "RS", so nothing is left to poll or read.
TEST_F(LinkTest, PollFlushAndLookAhead) {
    ASSERT_TRUE(bench.open());
    EXPECT_FALSE(link.PollChar());
    device.push("QRS");
    rt.advance(10);
    ASSERT_TRUE(link.PollChar());
    EXPECT_EQ(link.GetChar(), 'Q');
    link.FlushInput();
    EXPECT_FALSE(link.PollChar());
    EXPECT_FALSE(link.ReadCharWait(50).has_value());
}

// "S3" is sent as text, and then each hex pair becomes one byte, in either case.
// "S30900001000a1B2C3F" gives 2 + 8 = 10 bytes with the lone F dropped, and "zz" becomes one zero
// byte. With echo mode, echoOk reports whether every byte came back.
TEST_F(LinkTest, SendPackedLineConvertsHexPairsAfterTheType) {
    ASSERT_TRUE(bench.open());
    EXPECT_EQ(link.SendPackedLine("S30900001000a1B2C3F"), 10);  // odd last digit left out
    EXPECT_EQ(link.SendPackedLine("S1zz"), 3);                  // no hex digit: sent as 0
    rt.advance(20);
    const std::string want = std::string("S3") + '\x09' + '\x00' + '\x00' + '\x10' + '\x00' +
                             '\xA1' + '\xB2' + '\xC3' + "S1" + '\x00';
    EXPECT_EQ(device.receivedText(), want);

    link.setEchoMode(true);
    device.echo = true;
    bool echoOk = false;
    EXPECT_EQ(link.SendPackedLine("S1030000FC", &echoOk), 6);
    EXPECT_TRUE(echoOk);
    device.echo = false;
    EXPECT_EQ(link.SendPackedLine("S1030000FC", &echoOk), 6);
    EXPECT_FALSE(echoOk);
}

// Timer1 set for 50 ms has not fired at 49 ms but has set linkError by 51 ms. Once it is stopped
// and the error cleared, it no longer fires.
TEST_F(LinkTest, Timer1SetsLinkErrorWhenItRunsOut) {
    link.ClearErrorAndAbort();
    link.StartTimer1(50);
    rt.advance(49);
    EXPECT_EQ(link.state().linkError, 0);
    rt.advance(2);
    EXPECT_EQ(link.state().linkError, 1);
    link.StopTimer1();
    link.ClearErrorAndAbort();
    rt.advance(200);
    EXPECT_EQ(link.state().linkError, 0);
}

// Exactly four events are recorded. The device answers "F" to "V", and FlushInput reads it as an
// In event. ClosePortQuietly adds only the Close event.
TEST_F(LinkTest, TraceSeesOpenTrafficAndClose) {
    std::vector<std::pair<TraceEvent, std::string>> events;
    link.setTraceSink([&](TraceEvent e, const uint8_t* data, size_t size) {
        events.emplace_back(e, std::string(reinterpret_cast<const char*>(data), size));
    });
    device.respond = [](uint8_t) { return std::string("F"); };
    ASSERT_TRUE(bench.open());
    link.SendText("V");
    rt.advance(10);
    link.FlushInput();
    link.ClosePortQuietly();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, TraceEvent::Open);
    EXPECT_EQ(events[1], std::make_pair(TraceEvent::Out, std::string("V")));
    EXPECT_EQ(events[2], std::make_pair(TraceEvent::In, std::string("F")));
    EXPECT_EQ(events[3].first, TraceEvent::Close);
}

// Closing the port underneath the link must make sends and reads fail at once; FlushInput must
// also return.
TEST_F(LinkTest, APortThatIsGoneFailsSendsInsteadOfHanging) {
    ASSERT_TRUE(bench.open());
    link.port().close();
    EXPECT_FALSE(link.SendText("abc"));
    EXPECT_FALSE(link.SendByte(1));
    EXPECT_FALSE(link.ReadCharWait(100).has_value());
    link.FlushInput();
}

}  // namespace
}  // namespace chipwright::test
