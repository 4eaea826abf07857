// Blank check, chip erase, external erase and sector erase against the
// simulated loader and flash, on virtual time.

#include "loader_fixture.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

using test::LoaderBench;
using test::LoaderChip;

TEST(BlankCheck, ErasedChipIsBlank) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    const BlankCheckResult r = b.engine.BlankCheck();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.lines.allBlank);
    EXPECT_EQ(b.engine.panel().summary, "Flash is blank");
    // Device 8: sectors 1 and 2 lie outside its flash.
    const auto& colour = b.engine.panel().colour;
    EXPECT_EQ(colour[0], SectorColour::White);
    EXPECT_EQ(colour[1], SectorColour::White);
    // After ready() nothing has been programmed, so every shape from Sec3 to Sec7 must be green.
    for (int i = 2; i < 7; ++i) EXPECT_EQ(colour[static_cast<size_t>(i)], SectorColour::Green);
    EXPECT_EQ(r.sectorEraseText, "1");  // nothing to erase: the field offers "1"
    EXPECT_TRUE(b.logged("Blank Check finished"));
    // A successful check records no result code.
    EXPECT_FALSE(r.code);
}

TEST(BlankCheck, NotBlankSectorsGoRedAndIntoTheEraseField) {
    struct Case {
        const char* name;
        int device;
        std::vector<int> dirty;
        std::string field;
        std::vector<int> redShapes;  // 1-based
    };
    // Sector numbers go into the field in hex, so sector 10 appears as "A" and 16 as "10". Device
    // 13's sectors start at 0, so each shape is its sector plus one. On device 16 the shape
    // numbers do not follow the sector numbers: dirty sectors 0 and 16 must turn Sec13 and Sec9
    // red.
    const Case cases[] = {
        {"device 8, sector 4", 8, {4}, "4", {4}},
        {"first sector 0: sectors 3 and 10", 13, {3, 10}, "3,A", {4, 11}},
        {"device 16: line 1 paints Sec13", 16, {0, 16}, "0,10", {13, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(c.device));
        for (int s : c.dirty) b.dirty(s);
        b.ready();
        const BlankCheckResult r = b.engine.BlankCheck();
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.lines.allBlank);
        EXPECT_EQ(r.sectorEraseText, c.field);
        EXPECT_EQ(b.engine.panel().summary, "Flash NOT blank !");
        // Every shape is checked, so a shape painted red by mistake fails as well as one that
        // should be red but isn't.
        for (int shape = 1; shape <= kShapes; ++shape) {
            const bool red = std::count(c.redShapes.begin(), c.redShapes.end(), shape) > 0;
            EXPECT_EQ(b.engine.panel().colour[static_cast<size_t>(shape - 1)] == SectorColour::Red,
                      red)
                << "Sec" << shape;
        }
    }
}

TEST(BlankCheck, LoaderMessageReachesTheLog) {
    sim::ChipOptions o = LoaderChip(8);
    // The simulated loader sends this text during the check, and the engine must copy it into the
    // log.
    o.faults.loaderMessage = "flash voltage low";
    LoaderBench b(o);
    b.ready();
    EXPECT_TRUE(b.engine.BlankCheck().ok());
    EXPECT_TRUE(b.logged("flash voltage low"));
}

TEST(BlankCheck, FailuresAndTheirCodes) {
    struct Case {
        const char* name;
        bool noPrompt;
        bool abortAt500ms;
        LoaderStatus status;
        std::optional<int> code;
        const char* line;
        int beeps;
    };
    // A missing prompt gives code 7 and one beep. A stalled reply gives Timeout with no code and
    // no beep. An abort after 500 ms gives code 4 and one beep.
    const Case cases[] = {
        {"no prompt", true, false, LoaderStatus::NoPrompt, 7,
         "flashloader not responding (no prompt received) !", 1},
        {"result stalls", false, false, LoaderStatus::Timeout, std::nullopt,
         "Blank Check aborted - timeout", 0},
        {"aborted", false, true, LoaderStatus::Aborted, 4, "Blank Check aborted", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(8));
        b.ready();
        sim::ChipFaults f;
        f.noPrompt = c.noPrompt;
        // The simulator stalls its reply to the "b" command. In the no-prompt case this is left
        // empty, so the missing prompt is the only fault.
        f.stalledCommands = c.noPrompt ? "" : "b";
        b.chip.setFaults(f);
        // On virtual time, this abort request fires 500 ms into the blank check.
        if (c.abortAt500ms) b.bench.runtime.callAfter(500, [&] { b.bench.link->requestAbort(); });
        const int64_t start = b.nowMs();
        const BlankCheckResult r = b.engine.BlankCheck();
        EXPECT_EQ(r.status, c.status);
        // Only the numeric code is compared, with an absent code mapped to nullopt.
        EXPECT_EQ(r.code ? std::optional<int>(r.code->code) : std::nullopt, c.code);
        EXPECT_TRUE(b.logged(c.line));
        EXPECT_EQ(b.beeps, c.beeps);
        // Each of the three failures must end within 4 s of virtual time.
        EXPECT_LT(b.nowMs() - start, 4000);
    }
}

TEST(BlankCheck, AutomaticRunDecidesTheErase) {
    LoaderBench b(LoaderChip(8));
    b.dirty(5);
    b.engine.settings().autoMode = true;
    // Of the listed sectors 2 and 5, only 5 is dirty, so the decision keeps just "5". The erase
    // that follows then hands on to programming the file.
    b.engine.settings().autoSectorList = "2,5";
    b.ready();
    const BlankCheckResult r = b.engine.BlankCheck();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.next, LoaderNext::SectorErase);
    EXPECT_EQ(r.decision.sectorList, "5");
    const SectorEraseResult e = b.engine.SectorErase(r.decision.sectorList);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.next, LoaderNext::ProgFile);
    EXPECT_TRUE(b.sectorErased(5));
}

TEST(ChipErase, ErasesEndsAfterOkWithoutWaitingForThePrompt) {
    LoaderBench b(LoaderChip(8));
    b.dirty(4);
    b.dirty(7);
    b.ready();
    const EraseResult r = b.engine.ChipErase();
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(b.logged("Chip-erase successful"));
    EXPECT_TRUE(b.sectorErased(4));
    EXPECT_TRUE(b.sectorErased(7));
    // " OK ", its carriage return, then one more byte; the ">" is still waiting.
    EXPECT_EQ(b.bench.link->ReadCharWait(100), '>');
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b.engine.panel().colour[static_cast<size_t>(i)], SectorColour::Green);
    EXPECT_EQ(b.engine.panel().summary, "Flash is blank");
    EXPECT_EQ(b.status1.back(), "");  // the countdown's panel is cleared
    // In interactive mode a chip erase suggests no next step.
    EXPECT_EQ(r.next, LoaderNext::None);
}

TEST(ChipErase, ShowTimingsLogsTheDuration) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    b.engine.settings().showTimings = true;
    ASSERT_TRUE(b.engine.ChipErase().ok());
    // The simulated chip erase takes 6 s.
    const auto line = std::find_if(b.log().begin(), b.log().end(), [](const std::string& l) {
        return l.rfind("Time for erasing : ", 0) == 0;
    });
    ASSERT_NE(line, b.log().end());
    // Only the "6." and the closing "s !" are checked, so the fraction digits may be anything.
    EXPECT_EQ(line->substr(0, 21), "Time for erasing : 6.");
    EXPECT_EQ(line->substr(line->size() - 3), "s !");
}

TEST(ChipErase, CountdownFromFortyNineEndsWithTimeoutAndCodeTwo) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    sim::ChipFaults f;
    f.stalledCommands = "c";
    b.chip.setFaults(f);
    // A 50 s limit shows "timeout in 49sec" down to "timeout in 0sec", which is 50 texts with the
    // 0 s text at index 49. A 51st text clears the panel.
    b.engine.settings().chipEraseTimeoutS = 50;
    const int64_t start = b.nowMs();
    const EraseResult r = b.engine.ChipErase();
    EXPECT_EQ(r.status, LoaderStatus::Timeout);
    ASSERT_TRUE(r.code);
    // Code 2 is the time-out's result code.
    EXPECT_EQ(r.code->code, 2);
    ASSERT_EQ(b.status1.size(), 51u);  // 50 ticks and the cleared panel
    EXPECT_EQ(b.status1.front(), "timeout in 49sec");
    EXPECT_EQ(b.status1[49], "timeout in 0sec");
    // The countdown must run its full 50 s of virtual time and end less than 2 s later.
    EXPECT_GE(b.nowMs() - start, 50000);
    EXPECT_LT(b.nowMs() - start, 52000);
    EXPECT_TRUE(b.logged("Aborted - Timeout"));
    EXPECT_TRUE(b.logged("Chip-erase FAILED !"));
}

TEST(ChipErase, AbortEndsTheCountdown) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    sim::ChipFaults f;
    f.stalledCommands = "c";
    b.chip.setFaults(f);
    b.bench.runtime.callAfter(3000, [&] { b.bench.link->requestAbort(); });
    const EraseResult r = b.engine.ChipErase();
    EXPECT_EQ(r.status, LoaderStatus::Aborted);
    EXPECT_TRUE(b.logged("Aborted by user"));
    // An abort during the countdown is reported as the user's abort only, never also as a
    // time-out.
    EXPECT_FALSE(b.logged("Aborted - Timeout"));
    // The clock is read from the bench's start, so this bounds set-up, the 3 s until the abort,
    // and the end of the erase together.
    EXPECT_LT(b.nowMs(), 10000);
}

TEST(ExternalChipErase, RunsAfterTheChipEraseOnlyWhenEnabled) {
    struct Case {
        const char* name;
        bool shown;
        bool enabled;
        std::string csErase;
        bool sendsE;
    };
    // The external erase 'e' follows only when the page is shown and enabled, and it is sent even
    // when csErase marks no chip select.
    const Case cases[] = {
        {"enabled, CS0 marked", true, true, "01", true},
        {"enabled, no chip select: still sent", true, true, "00", true},
        {"not enabled", true, false, "01", false},
        {"page not shown", false, true, "01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(13));
        b.ready();
        LoaderSettings& s = b.engine.settings();
        s.externalFlashShown = c.shown;
        s.externalFlashEnabled = c.enabled;
        s.csErase = c.csErase;
        const EraseResult r = b.engine.ChipErase();
        ASSERT_TRUE(r.ok());
        // The sent text gathers every byte written since ready(), so this finds 'e' anywhere in
        // the chip erase exchange.
        EXPECT_EQ(b.sent.find('e') != std::string::npos, c.sendsE);
        EXPECT_EQ(r.externalErased, c.sendsE);
        EXPECT_EQ(b.logged("External Chip-erase successful"), c.sendsE);
    }
}

TEST(SectorErase, SendsEachNumberAsTheDeviceNeedsIt) {
    struct Case {
        const char* name;
        int device;
        std::string list;
        std::string sent;
        std::vector<bool> ok;
    };
    // Device 16 gets two digits, so 7 goes out as "07" while "12" goes out as typed. Device 8 uses
    // one digit. A ";" separates sectors as well as ",". A sector the loader refuses, reported as
    // not ok, still lets "s4" follow.
    const Case cases[] = {
        {"device 16: 7 as 07, 12 as typed", 16, "7,12", "s07s12", {true, true}},
        {"device 8: one digit", 8, "3", "s3", {true}},
        {"a sector the loader refuses does not stop the list", 8, "1;4", "s1s4", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b(LoaderChip(c.device));
        b.ready();
        const SectorEraseResult r = b.engine.SectorErase(c.list);
        EXPECT_EQ(b.sent, c.sent);
        ASSERT_EQ(r.sectors.size(), c.ok.size());
        for (size_t i = 0; i < c.ok.size(); ++i) EXPECT_EQ(r.sectors[i].ok, c.ok[i]) << i;
        EXPECT_EQ(r.next, LoaderNext::BlankCheck);  // interactive
    }
}

TEST(SectorErase, StalledEraseInAutomaticModeRecordsCodeTwo) {
    LoaderBench b(LoaderChip(8));
    b.ready();
    b.engine.settings().autoMode = true;
    // With a 5 s limit and every "s" reply stalled, the first sector times out and the second is
    // never sent, so the result holds one entry with code 2 and leaves automatic mode.
    b.engine.settings().sectorEraseTimeoutS = 5;
    sim::ChipFaults f;
    f.stalledCommands = "s";
    b.chip.setFaults(f);
    const SectorEraseResult r = b.engine.SectorErase("3,4");
    EXPECT_EQ(r.status, LoaderStatus::Timeout);
    EXPECT_EQ(r.sectors.size(), 1u);  // the list stops at the time-out
    ASSERT_TRUE(r.code);
    EXPECT_EQ(r.code->code, 2);
    EXPECT_TRUE(r.endsAutoMode);
    EXPECT_TRUE(b.logged("Sector-erase FAILED !"));
}

}  // namespace
}  // namespace chipwright

namespace chipwright {
namespace {

// A single-wire line echoes every byte: each operation still finds its replies.
TEST(EchoLine, InitializeBlankCheckEraseAndReadWork) {
    sim::ChipOptions o = test::LoaderChip(8);
    o.echo = true;
    test::LoaderBench b(o);
    // The simulator and the link are both put into echo mode, so every byte sent comes back before
    // the real reply.
    b.bench.link->setEchoMode(true);
    b.dirty(5);
    b.ready();
    const BlankCheckResult check = b.engine.BlankCheck();
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.sectorEraseText, "5");
    const SectorEraseResult erase = b.engine.SectorErase("5");
    ASSERT_EQ(erase.sectors.size(), 1u);
    EXPECT_TRUE(erase.sectors[0].ok);
    EXPECT_TRUE(b.sectorErased(5));
    // The length "20" is expected to give two dump lines.
    const ReadResult read = b.engine.Read("0C0000", "20", "");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.lines.size(), 2u);
}

// A noisy line may spoil replies but never hangs an operation.
TEST(NoisyLine, EveryOperationEnds) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        sim::ChipOptions o = test::LoaderChip(8);
        // Each seed spoils a different set of bytes. At one byte in five, some replies fail, and
        // the results are ignored: only that each call returns is checked.
        o.noiseSeed = seed;
        test::LoaderBench b(o);
        b.ready();
        sim::ChipFaults f;
        f.noiseOneIn = 5;
        b.chip.setFaults(f);
        // The shortened erase limits keep the five operations together under the 60 s bound below.
        b.engine.settings().sectorEraseTimeoutS = 5;
        b.engine.settings().chipEraseTimeoutS = 10;
        const int64_t start = b.nowMs();
        b.engine.BlankCheck();
        b.engine.SectorErase("3,4");
        b.engine.ChipErase();
        b.engine.Read("0C0000", "40", "");
        b.engine.Autodetect();
        // Each operation's limits add up to well under a minute.
        EXPECT_LT(b.nowMs() - start, 60000);
    }
}

}  // namespace
}  // namespace chipwright
