// Initialize and the version query against the simulated flash loader (and a
// scripted line where the simulator has no such fault), on virtual time.

#include "../engine/scripted_device.h"
#include "loader_fixture.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

using test::LoaderBench;
using test::LoaderChip;

struct InitCase {
    const char* name;
    int device;
    bool autoMode;
    bool oldLoader;
    std::string version;  // the simulator's answer to "i"
    std::string expectVersion;
    LoaderNext next;
};

void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.name;
}

class InitializeFinds : public testing::TestWithParam<InitCase> {};

TEST_P(InitializeFinds, TheLoaderAndItsVersion) {
    const InitCase& c = GetParam();
    sim::ChipOptions o = LoaderChip(c.device);
    o.oldLoader = c.oldLoader;
    o.loaderVersion = c.version;
    LoaderBench b(o);
    b.engine.settings().autoMode = c.autoMode;
    const InitializeResult r = b.init();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(b.chipLogged("loader: flash mode"));  // "V" got "F", then "R"
    EXPECT_TRUE(b.logged("Flash mode activated (\">\" received)"));
    EXPECT_EQ(r.version, c.expectVersion);
    EXPECT_TRUE(b.logged("Flashloader version: " + c.expectVersion));
    EXPECT_EQ(r.blockTransfer, !c.oldLoader);
    EXPECT_EQ(r.next, c.next);
    EXPECT_FALSE(r.code);
    EXPECT_EQ(b.beeps, 0);
    EXPECT_EQ(b.abortableOn, 0);  // Initialize cannot be aborted
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitializeFinds,
    testing::Values(
        InitCase{"plain", 8, false, false, "FLASHLOADER V2.3", "FLASHLOADER V2.3",
                 LoaderNext::BlankCheck},
        InitCase{"prompt_before_version", 8, false, false, ">V2.4", "V2.4", LoaderNext::BlankCheck},
        InitCase{"old_loader", 8, false, true, "", "old version", LoaderNext::BlankCheck},
        InitCase{"device_18_interactive", 18, false, false, "V1", "V1", LoaderNext::None},
        InitCase{"device_18_automatic", 18, true, false, "V1", "V1", LoaderNext::ChipErase}),
    [](const testing::TestParamInfo<InitCase>& i) { return std::string(i.param.name); });

TEST(Initialize, LoaderAlreadyInCommandModeIsFoundWithoutTheStartAnswer) {
    LoaderBench b(LoaderChip(8));
    ASSERT_TRUE(b.init().ok());
    b.clear();
    // A second Initialize: "V" is no command any more, the carriage returns find it.
    const InitializeResult r = b.init();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.version, "FLASHLOADER V2.3");
}

TEST(Initialize, PsvSendsVAfterTheVersion) {
    LoaderBench b(LoaderChip(8));
    b.engine.settings().psv = true;
    ASSERT_TRUE(b.init().ok());
    EXPECT_EQ(b.sent.substr(b.sent.size() - 2), "iv");
}

TEST(Initialize, WithoutConnectionRecordsCodeSixAndSendsNothing) {
    LoaderBench b(LoaderChip(8));
    InitializeRequest req;
    req.connected = false;
    const InitializeResult r = b.engine.Initialize(req);
    EXPECT_EQ(r.status, LoaderStatus::NotConnected);
    ASSERT_TRUE(r.code);
    EXPECT_EQ(r.code->code, 6);
    EXPECT_EQ(r.code->form, ResultForm::QuitOnlyWhenWritten);
    EXPECT_TRUE(b.logged("No connection established !"));
    EXPECT_EQ(b.sent, "");
    EXPECT_EQ(b.beeps, 1);
}

TEST(Initialize, SilentLoaderFailsWithCodeSevenAndTheAutomaticBox) {
    sim::ChipOptions o = LoaderChip(8);
    o.faults.noPrompt = true;
    for (bool autoMode : {false, true}) {
        SCOPED_TRACE(autoMode ? "automatic" : "interactive");
        LoaderBench b(o);
        b.engine.settings().autoMode = autoMode;
        const InitializeResult r = b.init();
        EXPECT_EQ(r.status, LoaderStatus::NoPrompt);
        ASSERT_TRUE(r.code);
        EXPECT_EQ(r.code->code, 7);
        EXPECT_TRUE(r.endsAutoMode);
        EXPECT_EQ(r.failureBox, autoMode);
        EXPECT_TRUE(b.logged("Cannot find flashloader (no prompt received) !"));
        EXPECT_EQ(b.beeps, 1);
        // Three phases of 2 s each, then it gives up.
        EXPECT_GE(b.nowMs(), 6000);
        EXPECT_LT(b.nowMs(), 8000);
    }
}

// A line that answers every carriage return with a byte that is no prompt.
TEST(Initialize, AttemptsCountTheBytesWithoutPrompt) {
    struct Case {
        const char* name;
        int attempts;
        bool endsEarly;  // before the prompt phase's 2 s
    };
    for (const Case& c : {Case{"41 bytes, attempts 40", 40, true},
                          Case{"attempts beyond what 2 s carry", 100000, false}}) {
        SCOPED_TRACE(c.name);
        test::ScriptedDevice line;
        line.respond = [](uint8_t b) { return b == '\r' ? std::string("x") : std::string(); };
        test::LinkBench bench(line);
        bench.open(LoaderBench::kRate);
        int beeps = 0;
        LoaderDisplay d;
        d.beep = [&] { ++beeps; };
        LoaderEngine engine(*bench.link, d);
        InitializeRequest req;
        req.connected = true;
        req.portRate = LoaderBench::kRate;
        req.attempts = c.attempts;
        const InitializeResult r = engine.Initialize(req);
        EXPECT_EQ(r.status, LoaderStatus::NoPrompt);
        EXPECT_TRUE(bench.logged("Cannot find flashloader (no prompt received) !"));
        EXPECT_EQ(beeps, 1);
        // The first two phases take 2 s each (no "F", no ">").
        const int64_t promptPhaseMs = bench.runtime.nowMs() - 4000;
        if (c.endsEarly)
            EXPECT_LT(promptPhaseMs, 500);
        else
            EXPECT_GE(promptPhaseMs, 2000);
    }
}

// At a slow rate the prompt phase sends more carriage returns than the first
// ">" needs; their late prompts must not end up in the version.
TEST(Initialize, SlowRateKeepsTheVersionClean) {
    for (int rate : {9600, 19200, 38400}) {
        SCOPED_TRACE(rate);
        LoaderBench b(LoaderChip(8));
        InitializeRequest req;
        req.connected = true;
        req.portRate = rate;
        const InitializeResult r = b.engine.Initialize(req);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.version, "FLASHLOADER V2.3");
        ASSERT_TRUE(b.engine.BlankCheck().ok());
    }
}

TEST(Initialize, SetsTheRateAndTwoStopBits) {
    LoaderBench b(LoaderChip(8));
    ASSERT_TRUE(b.init().ok());
    const platform::LineSettings s = b.bench.port->lineSettings();
    EXPECT_EQ(s.baud, LoaderBench::kRate);
    EXPECT_EQ(s.stopBits, platform::StopBits::Two);
}

TEST(Initialize, PaintsTheShapesWhite) {
    LoaderBench b(LoaderChip(8));
    ASSERT_TRUE(b.init().ok());
    ASSERT_TRUE(b.engine.BlankCheck().ok());
    EXPECT_EQ(b.engine.panel().colour[3], SectorColour::Green);
    ASSERT_TRUE(b.init().ok());
    for (SectorColour c : b.engine.panel().colour) EXPECT_EQ(c, SectorColour::White);
}

}  // namespace
}  // namespace chipwright
