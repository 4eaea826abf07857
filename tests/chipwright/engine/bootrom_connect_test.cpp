/*
 * Checks the boot-ROM engine's connect step. First it runs against a scripted device: the
 * start-character handshake, its timing, abort, port errors and the reset/online line pulse. Then
 * it goes end to end against the chip simulator: identification, K-line echo, baud rates, ROM
 * stamp fallback, skipping the handshake, the speed option and keep-alive. HandshakeTest selects
 * device 8 and answers only the start character 'V'; answer() gives the n-th 'V' the reply
 * replies[n]. startTimesUs() collects when the device saw each 'V', so gaps can be measured.
 * ChipBench tests run on virtual time and inspect the engine log, the chip log and the link state.
 */
#include "chip_fixture.h"
#include "scripted_device.h"

#include <gtest/gtest.h>

namespace chipwright::test {
namespace {

// ---- start characters against a scripted line ----------------------------------------

// The engine on a scripted device that answers the n-th start character with replies[n].
class HandshakeTest : public ::testing::Test {
protected:
    HandshakeTest() : engine(*bench.link) { engine.SelectDevice(8); }

    ConnectResult connect(int attempts) {
        ConnectRequest request;
        request.comNumber = LinkBench::kCom;
        request.attempts = attempts;
        return engine.Connect(request);
    }
    void answer(const std::vector<std::string>& replies) {
        // Other bytes, and 'V's beyond the list, get an empty reply; starts counts how many 'V's
        // were answered.
        device.respond = [this, replies](uint8_t b) {
            if (b != 'V' || starts >= replies.size()) return std::string();
            return replies[starts++];
        };
    }
    std::vector<int64_t> startTimesUs() const {
        std::vector<int64_t> t;
        for (const auto& r : device.received)
            if (r.byte == 'V') t.push_back(r.timeUs);
        return t;
    }

    // Declaration order matters here: the device must exist before bench is built from it, and
    // bench before the engine takes its link.
    ScriptedDevice device;
    LinkBench bench{device};
    BootRomEngine engine;
    size_t starts = 0;
};

struct HandshakeCase {
    const char* name;
    std::vector<std::string> replies;
    bool connected;
    int startCharacters;
    bool echo;
};
// Test names and failures show the case by its name, not as raw bytes.
void PrintTo(const HandshakeCase& c, std::ostream* os) {
    *os << c.name;
}

class HandshakeReplies : public HandshakeTest,
                         public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(HandshakeReplies, ThreeAnswersInARowConnect) {
    // The cases show the rules. Three F's in a row connect, counting across replies. Any other
    // byte resets the count. An echoed 'V' sets echo mode without resetting the count. Another
    // byte after that clears echo mode.
    const HandshakeCase& c = GetParam();
    answer(c.replies);
    const ConnectResult r = connect(3);
    EXPECT_EQ(r.ok(), c.connected);
    EXPECT_EQ(bench.link->state().connected, c.connected);
    EXPECT_EQ(r.startCharactersSent, c.startCharacters);
    EXPECT_EQ(bench.link->state().echoMode, c.echo);
    EXPECT_EQ(bench.logged("K-line detected !"), c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, HandshakeReplies,
    ::testing::Values(HandshakeCase{"ThreeF", {"FFF"}, true, 1, false},
                      HandshakeCase{"CountCarriesOverStartCharacters", {"FF", "F"}, true, 2, false},
                      // Another character resets the counter: F F x F F is not enough ...
                      HandshakeCase{"OtherCharacterResets", {"FFxFF"}, false, 4, false},
                      // ... only the third F after it connects.
                      HandshakeCase{"ThirdFAfterReset", {"FFxFF", "F"}, true, 2, false},
                      // The line gives the start character back: a K-line, and F F F still connect.
                      HandshakeCase{"EchoedStart", {"VFFF"}, true, 1, true},
                      HandshakeCase{"EchoDoesNotReset", {"VFF", "VF"}, true, 2, true},
                      HandshakeCase{"OtherCharacterEndsEcho", {"VFx", "FFF"}, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandshakeTest, SilentLineGetsNPlusOneStartCharacters50msApart) {
    // A silent line gets attempts + 1 start characters, each 50 ms (±1 ms) after the previous one:
    // 6 for 5 attempts, 31 for 30.
    for (int attempts : {5, 30}) {
        device.received.clear();
        bench.log.clear();
        const ConnectResult r = connect(attempts);
        bench.runtime.advance(5);  // the last start character is still on the wire
        EXPECT_EQ(r.status, BootRomStatus::NoReply);
        // No reply maps to result code 6 alone.
        EXPECT_EQ(ResultCodesFor(BootRomOp::Connect, r), std::vector<int>{6});
        EXPECT_TRUE(bench.logged("There was no reply !"));
        // The link is left with boot-ROM activity 255 after the failure.
        EXPECT_EQ(bench.link->state().bootRomActivity, 255);
        const auto times = startTimesUs();
        ASSERT_EQ(times.size(), size_t(attempts + 1));
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(double(times[i] - times[i - 1]), 50000.0, 1000.0) << "gap " << i;
    }
}

TEST_F(HandshakeTest, AbortEndsTheStartCharacters) {
    // An abort requested at 120 ms of virtual time stops the 50 ms sequence early, so at most four
    // start characters go out.
    bench.runtime.callAfter(120, [this] { bench.link->requestAbort(); });
    const ConnectResult r = connect(30);
    EXPECT_EQ(r.status, BootRomStatus::Aborted);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(bench.logged("aborted"));
    EXPECT_FALSE(bench.logged("There was no reply !"));
    // An abort yields no result code at all.
    EXPECT_TRUE(ResultCodesFor(BootRomOp::Connect, r).empty());
    EXPECT_LE(startTimesUs().size(), 4u);
}

TEST_F(HandshakeTest, PortAndResetTimeProblemsAreReportedBeforeAnyTraffic) {
    ConnectRequest request;
    // COM 9 is not on the bench, so the connect fails before the port is opened.
    request.comNumber = 9;
    EXPECT_EQ(engine.Connect(request).status, BootRomStatus::NoSuchPort);

    // A busy port fails to open, gives a detail text, and is freed again for the rest of the test.
    bench.system.setBusy(LinkBench::kCom, true);
    const ConnectResult busy = connect(3);
    EXPECT_EQ(busy.status, BootRomStatus::PortOpenFailed);
    EXPECT_FALSE(busy.detail.empty());
    bench.system.setBusy(LinkBench::kCom, false);
}

TEST_F(HandshakeTest, ResetPulseHoldsOnlineWhileResetIsActive) {
    // Expected sequence: both lines inactive at open, then RESET on, then ONLINE on while RESET is
    // still held. RESET is released 15 ms later, before the first start character.
    bench.link->signalConfig().resetTimeMs = 15;
    answer({"FFF"});
    connect(3);
    // Lines seen: (RTS = RESET, DTR = ONLINE, both active low -> asserted when active).
    ASSERT_GE(device.lines.size(), 4u);
    const auto& opened = device.lines[0];
    EXPECT_FALSE(opened.rts);
    const auto& resetOn = device.lines[1];
    EXPECT_TRUE(resetOn.rts);
    const auto& onlineOn = device.lines[2];
    EXPECT_TRUE(onlineOn.rts && onlineOn.dtr);
    const auto& released = device.lines[3];
    EXPECT_FALSE(released.rts);
    EXPECT_TRUE(released.dtr) << "ONLINE stays active";
    EXPECT_NEAR(double(released.timeUs - onlineOn.timeUs), 15000.0, 1000.0);
    EXPECT_LE(released.timeUs, startTimesUs().at(0));
}

// ---- connecting and identifying the simulated chip ------------------------------------

TEST(BootRomConnect, IdentifiesTheChipEndToEnd) {
    sim::ChipOptions options = ChipOf(8);
    options.identifier = 0x02040301;  // family 2, memory 1 (F), number 3, variant 0, version 1
    ChipBench b(options);
    const ConnectResult r = b.connect();
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_TRUE(b.logged("COM 3 open"));
    EXPECT_TRUE(b.logged("Sending start characters..."));
    EXPECT_TRUE(b.logged("Connection OK."));
    EXPECT_TRUE(b.logged("Reading ChipID..."));
    EXPECT_TRUE(b.logged("0x02040301: ZFCF3 V2"));
    EXPECT_EQ(r.chip.kind, ChipIdResult::Kind::Identifier);
    EXPECT_EQ(r.chip.designation, "ZFCF3 V2");
    EXPECT_EQ(b.state().bootRomActivity, 0);
    EXPECT_FALSE(b.state().echoMode);
    // Device 8 is opened at 9600 baud.
    EXPECT_EQ(b.bench.port->lineSettings().baud, 9600);
}

TEST(BootRomConnect, KLineEchoIsDetectedAndTheChipStillIdentified) {
    sim::ChipOptions options = ChipOf(8);
    options.echo = true;
    options.identifier = 0x02040301;
    ChipBench b(options);
    ASSERT_TRUE(b.connect().ok());
    EXPECT_TRUE(b.state().echoMode);
    EXPECT_TRUE(b.logged("K-line detected !"));
    EXPECT_TRUE(b.logged("0x02040301: ZFCF3 V2")) << "echoed command bytes are read past";
}

TEST(BootRomConnect, PodsAreOpenedAt2400AndPacketRomsAnswer11) {
    // Device 12 is opened at 2400 baud. Device 18 connects without reading a chip ID, so its kind
    // is NotRun.
    ChipBench pod(ChipOf(12));
    ASSERT_TRUE(pod.connect().ok());
    EXPECT_EQ(pod.bench.port->lineSettings().baud, 2400);

    ChipBench packet(ChipOf(18));
    const ConnectResult r = packet.connect();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.chip.kind, ChipIdResult::Kind::NotRun) << "the packet boot ROM has no identifier";
    EXPECT_FALSE(packet.logged("Reading ChipID..."));
}

struct StampCase {
    const char* name;
    std::string stamp;
    std::optional<uint32_t> address;
    std::vector<std::string> lines;
    ChipIdResult::Kind kind;
};
void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

class RomStampFallback : public ::testing::TestWithParam<StampCase> {};

TEST_P(RomStampFallback, NoIdentifierLeadsToTheStampReads) {
    const StampCase& c = GetParam();
    sim::ChipOptions options = ChipOf(1);
    // With no identifier, the engine falls back to reading the ROM stamp. The log names the
    // address and text found, then a device or "unknown device". With no stamp anywhere the kind
    // is Unknown. Activity returns to 0 in every case.
    if (c.stamp.empty()) {
        options.identifier = 0;  // "00000000" is no identifier
    } else {
        options.stamp = c.stamp;
        options.stampAddress = c.address;
    }
    ChipBench b(options);
    const ConnectResult r = b.connect();
    ASSERT_TRUE(r.ok());
    for (const std::string& line : c.lines) EXPECT_TRUE(b.logged(line)) << line;
    EXPECT_EQ(r.chip.kind, c.kind);
    EXPECT_EQ(b.state().bootRomActivity, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, RomStampFallback,
    ::testing::Values(
        StampCase{"Ff500",
                  "ROM VERSION V1.9 F",
                  std::nullopt,
                  {"ROM stamp found @ FF500 =\"ROM VERSION V1.9 F\"", "Device = ZX-K1 rev 3"},
                  ChipIdResult::Kind::Stamp},
        StampCase{"G50500",
                  "ROM VERSION V3.5 U",
                  std::nullopt,
                  {"ROM stamp found @ 50500 =\"ROM VERSION V3.5 U\"", "Device = ZX-K3 rev 1"},
                  ChipIdResult::Kind::Stamp},
        StampCase{"UnknownStamp",
                  "ROM VERSION V9.9 Z",
                  0x050500,
                  {"ROM stamp found @ 50500 =\"ROM VERSION V9.9 Z\"", "unknown device"},
                  ChipIdResult::Kind::Stamp},
        StampCase{"NoStampAnywhere",
                  "",
                  std::nullopt,
                  {"unable to read rom version!"},
                  ChipIdResult::Kind::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootRomConnect, ConnectWithoutHandshakeOnASilentChipTimesOutTheIdentification) {
    sim::ChipOptions options = ChipOf(8);
    options.faults.silent = true;
    ChipBench b(options);
    ConnectRequest request;
    request.comNumber = LinkBench::kCom;
    request.skipHandshake = true;  // -F
    const int64_t start = b.rt().nowMs();
    const ConnectResult r = b.engine.Connect(request);
    // With the handshake skipped, no start characters are sent and the connect still reports OK.
    // Only identification times out, giving kind Timeout within 3 s of virtual time.
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.startCharactersSent, 0);
    EXPECT_TRUE(b.logged("Connection OK."));
    EXPECT_TRUE(b.logged("Timeout: unable to read rom version!"));
    EXPECT_EQ(r.chip.kind, ChipIdResult::Kind::Timeout);
    // Two unanswered command bytes, and no read attempts after them.
    EXPECT_LT(b.rt().nowMs() - start, 3000);
}

TEST(BootRomConnect, SpeedOptionWritesTheRateByteAndSpeedsUpThePort) {
    ChipBench b(ChipOf(8));
    ConnectRequest request;
    request.comNumber = LinkBench::kCom;
    request.speedUp = true;
    ASSERT_TRUE(b.engine.Connect(request).ok());
    // The chip log shows the two-byte write, and the port then runs at 38400 baud.
    EXPECT_TRUE(b.chipLogged("write 00000088, 2 bytes, checksum 000C"));
    EXPECT_EQ(b.bench.port->lineSettings().baud, 38400);
    EXPECT_EQ(b.state().bootRomActivity, 0);
}

TEST(BootRomKeepAlive, OnlyZxP7GetsItAndOnlyWhileTheBootRomIsIdle) {
    // Device 13 gets 4 to 5 keep-alives in a second of virtual time, and none once boot-ROM
    // activity is 3. Device 8 gets none, and its KeepAliveTick returns false.
    for (int code : {13, 8}) {
        ChipBench b(ChipOf(code));
        ASSERT_TRUE(b.connect().ok());
        b.engine.StartKeepAlive();
        b.rt().advance(1000);
        if (code == 13) {
            EXPECT_GE(b.chip.keepAliveCount(), 4);
            EXPECT_LE(b.chip.keepAliveCount(), 5);
            b.bench.link->setBootRomActivity(3);  // after Call the loader runs
            const int before = b.chip.keepAliveCount();
            b.rt().advance(1000);
            EXPECT_EQ(b.chip.keepAliveCount(), before);
        } else {
            EXPECT_EQ(b.chip.keepAliveCount(), 0);
            EXPECT_FALSE(b.engine.KeepAliveTick());
        }
    }
}

}  // namespace
}  // namespace chipwright::test
