// Automatic mode from the loader's start to the end of the run, against the
// simulated loader and flash on virtual time: which branch the run takes,
// what the status page shows, and each failure's code and quitting form.

#include "chipwright/loader/automatic_chain.h"
#include "loader_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace chipwright {
namespace {

using event::StepColour;
using test::LoaderBench;
using test::LoaderChip;

// The loader bench with a sequencer and the chain; the programming step is a
// double that notes when it ran and answers as told.
class ChainRun {
public:
    // Each run gets its own bench, boot engine and sequencer on the bench's link, and the
    // sequencer's events are collected in order in events. The ops are wired here but stay fields,
    // so a test can replace any of them, or program, before run().
    ChainRun(const sim::ChipOptions& options, const std::vector<std::string>& extraArgs)
        : b(options),
          boot(*b.bench.link),
          sequencer(*b.bench.link, boot, [this](const auto& e) { events.push_back(e); }) {
        // -E names res.txt on the bench, the file that resultFile reads back; the cases' extra
        // arguments follow these two.
        std::vector<std::string> args = {"-D" + std::to_string(options.deviceCode),
                                         "-E" + b.path("res.txt")};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        sequencer.Startup(args, {});
        ops.initializeRequest = [] {
            InitializeRequest r;
            r.connected = true;
            r.portRate = LoaderBench::kRate;
            return r;
        };
        // Records everything sent up to the moment programming starts. The optional being set is
        // the only proof that programming ran, and the branch test asserts it before checking
        // anything else.
        ops.programFile = [this] {
            programmedAfter = b.sent;
            return program;
        };
        ops.disconnect = [this] { ++disconnects; };
        ops.sectorList = [this](const std::string& list) { sectorField = list; };
    }

    // A fresh chain over the same sequencer and engine each time, entered at the loader step
    // through RunLoader. The boot-ROM steps are covered separately through Run.
    ChainEnd run() { return AutomaticChain(sequencer, b.engine).RunLoader(ops); }

    // A missing file leaves the stream failed and reads as an empty string, which is what the
    // cases expecting "" rely on.
    std::string resultFile() const {
        std::ifstream in(b.path("res.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Keeps only the events holding alternative E, in the order they arrived, so repeats stay in.
    template <class E>
    std::vector<E> all() const {
        std::vector<E> found;
        for (const SequencerEvent& e : events)
            if (const E* x = std::get_if<E>(&e)) found.push_back(*x);
        return found;
    }
    // The sequencer's own lines or the engine's.
    bool logged(const std::string& line) const {
        for (const auto& l : all<event::Log>())
            if (l.line == line) return true;
        return b.logged(line);
    }
    // True once any StepImage event for the step was visible, even if a later event hid it.
    bool imageShown(AutoStep step) const {
        for (const auto& i : all<event::StepImage>())
            if (i.step == step && i.visible) return true;
        return false;
    }
    // The steps whose labels turned red, in order.
    std::vector<AutoStep> redSteps() const {
        std::vector<AutoStep> out;
        for (const auto& l : all<event::StepLabel>())
            if (l.colour == StepColour::Red) out.push_back(l.step);
        return out;
    }

    LoaderBench b;
    BootRomEngine boot;
    Sequencer sequencer;
    std::vector<SequencerEvent> events;
    ChainOps ops;
    // By default programming succeeds and records no code of its own.
    ProgramStep program{true, std::nullopt};
    std::optional<std::string> programmedAfter;  // what went out before programming
    std::string sectorField;
    int disconnects = 0;
};

// ---- the branches of a successful run ------------------------------------------------------

struct BranchCase {
    const char* name;
    int device;
    std::vector<int> dirty;           // sectors programmed before the run
    std::vector<std::string> args;    // besides -D and -E
    std::string autoSectorList;       // -ASE=
    bool external = false;            // the "External Flash" page in use
    std::vector<AutoStep> red;        // labels that turned red, in order
    std::vector<std::string> erased;  // chip-log prefixes of the erases that ran
    std::string sectorField;          // FFSectorErase_NoEdit
    std::vector<int> blankAfter;      // sectors blank before programming
};

void PrintTo(const BranchCase& c, std::ostream* os) {
    *os << c.name;
}

using S = AutoStep;
// Worked example, SectorListErasesOnlyItsNotBlankSectors: sectors 5 and 6 are dirty and the list
// is "2,5". Only sector 5 is both listed and not blank, so only its erase is logged, the field
// shows "5" and sector 5 ends blank. Sector 6 stays dirty because it is not listed.
const BranchCase kBranches[] = {
    {"BlankFlashGoesStraightToProgramming",
     8,
     {},
     {},
     "",
     false,
     {S::InitFlashmode, S::BlankCheck, S::ProgramFlash},
     {},
     "",
     {}},
    {"DeviceEighteenErasesTheChipWithoutBlankCheck",
     18,
     {},
     {},
     "",
     false,
     {S::InitFlashmode, S::FlashErase, S::ProgramFlash},
     {"loader: chip erased"},
     "",
     {}},
    {"NotBlankWithoutSectorListErasesTheChip",
     8,
     {4},
     {},
     "",
     false,
     {S::InitFlashmode, S::BlankCheck, S::FlashErase, S::ProgramFlash},
     {"loader: chip erased"},
     "",
     {4}},
    {"SectorListErasesOnlyItsNotBlankSectors",
     8,
     {5, 6},
     {},
     "2,5",
     false,
     {S::InitFlashmode, S::BlankCheck, S::FlashErase, S::ProgramFlash},
     {"loader: sector 5 erased"},
     "5",
     {5}},
    {"SectorListWithNothingToEraseProgramsAtOnce",
     8,
     {4},
     {},
     "2,5",
     false,
     {S::InitFlashmode, S::BlankCheck, S::ProgramFlash},
     {},
     "",
     {}},
    {"IgnoreBlankResultProgramsWithoutErasing",
     8,
     {4},
     {"-ICE"},
     "",
     false,
     {S::InitFlashmode, S::BlankCheck, S::ProgramFlash},
     {},
     "",
     {}},
    {"BlankExternalBusDeviceErasesTheExternalFlash",
     13,
     {},
     {},
     "",
     true,
     {S::InitFlashmode, S::BlankCheck, S::FlashErase, S::ProgramFlash},
     {"loader: no chip select marked for erase"},
     "",
     {}},
};

class ChainBranch : public ::testing::TestWithParam<BranchCase> {};

TEST_P(ChainBranch, TakesItsBranchAndEndsWithCodeZero) {
    const BranchCase& c = GetParam();
    std::vector<std::string> args = c.args;
    // With -Q a finished run quits, which the quitDone check at the end expects.
    args.push_back("-Q");
    ChainRun run(LoaderChip(c.device), args);
    for (int s : c.dirty) run.b.dirty(s);
    LoaderSettings& s = run.b.engine.settings();
    s.autoSectorList = c.autoSectorList;
    // Only the -ICE case carries extra arguments, so the setting follows the command line here.
    s.ignoreBlankResult = !c.args.empty();
    s.externalFlashShown = s.externalFlashEnabled = c.external;
    // Clears the chip log after dirtying, so the erase checks below see only lines the run itself
    // produced.
    run.b.chip.clearLog();

    EXPECT_EQ(run.run(), ChainEnd::Finished);
    EXPECT_EQ(run.redSteps(), c.red);
    ASSERT_TRUE(run.programmedAfter) << "programming did not run";
    for (const std::string& erase : c.erased) EXPECT_TRUE(run.b.chipLogged(erase)) << erase;
    // With no erase expected, neither a chip erase nor any line starting "loader: sector" may
    // appear, because chipLogged is given prefixes here.
    if (c.erased.empty()) {
        EXPECT_FALSE(run.b.chipLogged("loader: chip erased"));
        EXPECT_FALSE(run.b.chipLogged("loader: sector"));
    }
    EXPECT_EQ(run.sectorField, c.sectorField);
    for (int sector : c.blankAfter) EXPECT_TRUE(run.b.sectorErased(sector)) << sector;
    // Every dirty sector missing from blankAfter must still hold data, for example sector 6 in the
    // sector-list case and sector 4 in the -ICE case.
    for (int sector : c.dirty) {
        if (std::count(c.blankAfter.begin(), c.blankAfter.end(), sector) == 0) {
            EXPECT_FALSE(run.b.sectorErased(sector)) << "sector " << sector << " was erased";
        }
    }
    for (AutoStep step : c.red) EXPECT_TRUE(run.imageShown(step)) << static_cast<int>(step);
    EXPECT_EQ(run.resultFile(), "code=0\n");
    EXPECT_TRUE(run.logged("Automode finished."));
    // A finished run disconnects exactly once; the failure cases expect none.
    EXPECT_EQ(run.disconnects, 1);
    EXPECT_TRUE(run.sequencer.quitDone());
    EXPECT_FALSE(run.sequencer.autoMode());
}

INSTANTIATE_TEST_SUITE_P(Branches, ChainBranch, ::testing::ValuesIn(kBranches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Chain, CallAddressStartsTheApplicationAfterProgramming) {
    ChainRun run(LoaderChip(8), {});
    // Spaces around the address must not reach the wire: the sent text must hold "Q1f4000", the
    // address trimmed after the command letter.
    run.ops.callAddress = [] { return std::string(" 1f4000 "); };
    EXPECT_EQ(run.run(), ChainEnd::Finished);
    EXPECT_NE(run.b.sent.find("Q1f4000"), std::string::npos);
    run.b.bench.runtime.sleep(200);  // the loader takes a field that stops coming as complete
    EXPECT_TRUE(run.b.chipLogged("loader: application called at 1F4000"));
    EXPECT_TRUE(run.logged("Launching application"));
    EXPECT_TRUE(run.logged("call initiated"));
    EXPECT_TRUE(run.imageShown(S::CallApplication));
    EXPECT_EQ(run.redSteps().back(), S::CallApplication);
    EXPECT_EQ(run.resultFile(), "code=0\n");
    EXPECT_EQ(run.disconnects, 1);
    // Without -Q the window stays open at the end.
    EXPECT_FALSE(run.sequencer.quitDone());
}

// ---- the boot-ROM steps before the loader -----------------------------------------------

// The boot-ROM steps are the window's; here they only answer. The loader is
// already called, so a run whose steps all succeed goes on with it.
TEST(Chain, BootRomStepsRunInOrderAndAFailedOneEndsTheRun) {
    // Case is local to the test and is walked by the loop below under SCOPED_TRACE, so a failing
    // case names itself.
    struct Case {
        const char* name;
        int failingStep;  // 0..3: connect, write file, write byte, call; -1: none
        std::string result;
        std::vector<AutoStep> images;
    };
    const Case cases[] = {
        {"all succeed",
         -1,
         "code=0\n",
         {S::DumpFlashloader, S::StartFlashloader, S::InitFlashmode, S::BlankCheck,
          S::ProgramFlash}},
        {"write byte fails without a code", 2, "code=4\n", {S::DumpFlashloader}},
        {"connect fails without a code", 0, "code=4\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainRun run(LoaderChip(8), {"-Q"});
        std::vector<int> ran;
        // Builds op n. It records its own index and fails only when n is the case's failingStep; n
        // is captured by value, ran and c by reference.
        const auto step = [&ran, &c](int n) {
            return [&ran, &c, n] {
                ran.push_back(n);
                return n != c.failingStep;
            };
        };
        run.ops.connect = step(0);
        run.ops.writeFile = step(1);
        run.ops.writeByte = step(2);
        run.ops.bootCall = step(3);
        run.ops.bootCallAddress = [] { return std::string("042000"); };

        // Run, unlike RunLoader, starts with the four boot-ROM ops.
        AutomaticChain(run.sequencer, run.b.engine).Run(run.ops);
        // Example: failingStep 2 expects ran to be {0,1,2}, because the chain stops after the
        // failed write byte and bootCall never runs. With no failure all four, 0 to 3, must run.
        const int last = c.failingStep < 0 ? 3 : c.failingStep;
        std::vector<int> expected;
        for (int n = 0; n <= last; ++n) expected.push_back(n);
        EXPECT_EQ(ran, expected);
        EXPECT_EQ(run.resultFile(), c.result);
        EXPECT_TRUE(run.sequencer.quitDone());
        std::vector<AutoStep> images;
        for (const auto& i : run.all<event::StepImage>())
            if (i.visible) images.push_back(i.step);
        EXPECT_EQ(images, c.images);
        // The call address is logged only when every step succeeded, and the baud rate information
        // only once connect has succeeded.
        EXPECT_EQ(run.logged("calling address 0x042000"), c.failingStep < 0);
        EXPECT_EQ(run.logged("Sending Baudrate Information:"), c.failingStep != 0);
    }
}

TEST(Chain, TimeForAutomaticModeCountsFromTheStartOfTheRun) {
    ChainRun run(LoaderChip(8), {});
    // BeginRun sets the start the time counts from. 12345 ms of virtual time then reads as
    // "12.345s".
    run.sequencer.BeginRun();
    run.b.bench.runtime.sleep(12345);
    EXPECT_EQ(run.sequencer.TimeForAutomaticMode(), "Time for Automatic Mode : 12.345s !");
}

// ---- failures: code and quitting form ------------------------------------------------------

enum class Fault {
    LoaderNoPrompt,
    BlankCheckStalls,
    ChipEraseStalls,
    ProgramRefused,
    SilentAtCall
};

struct FailureCase {
    const char* name;
    Fault fault;
    bool q;              // -Q given
    std::string result;  // content of the result file
    bool quits;
    std::string box;  // caption of the box shown, empty: none
    std::string logged;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Each failure sets its fault, whether -Q was given, the expected result file, whether the
// sequencer quit, the caption of at most one box, and one log line (empty means not checked).
const FailureCase kFailures[] = {
    {"LoaderWithoutPromptRecordsSevenAndQuits", Fault::LoaderNoPrompt, true, "code=7\n", true,
     "Automode Error", "Cannot find flashloader (no prompt received) !"},
    {"LoaderWithoutPromptStaysOpenWithoutQ", Fault::LoaderNoPrompt, false, "code=7\n", false,
     "Automode Error", "Cannot find flashloader (no prompt received) !"},
    // No code of its own: the unattended run quits and Quit leaves code 4.
    {"BlankCheckTimeoutEndsAnUnattendedRunWithFour", Fault::BlankCheckStalls, true, "code=4\n",
     true, "", "Blank Check aborted - timeout"},
    {"BlankCheckTimeoutLeavesNoCodeWithoutQ", Fault::BlankCheckStalls, false, "", false, "",
     "Blank Check aborted - timeout"},
    {"ChipEraseTimeoutRecordsTwo", Fault::ChipEraseStalls, true, "code=2\n", true, "",
     "Chip-erase FAILED !"},
    // Code 3's form never quits, but an unattended run that stopped ends.
    {"RefusedProgrammingRecordsThreeAndEndsAnUnattendedRun", Fault::ProgramRefused, true,
     "code=3\n", true, "", ""},
    {"RefusedProgrammingDoesNotQuitWithoutQ", Fault::ProgramRefused, false, "code=3\n", false, "",
     ""},
    {"SilentLoaderAtTheApplicationCallStopsWithoutCode", Fault::SilentAtCall, false, "", false, "",
     "flashloader not responding (no prompt received) !"},
};

class ChainFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ChainFailure, RecordsItsCodeInItsForm) {
    const FailureCase& c = GetParam();
    sim::ChipOptions chip = LoaderChip(8);
    ChainRun run(chip, c.q ? std::vector<std::string>{"-Q"} : std::vector<std::string>{});
    sim::ChipFaults faults;
    switch (c.fault) {
        case Fault::LoaderNoPrompt:
            faults.noPrompt = true;
            break;
        case Fault::BlankCheckStalls:
            faults.stalledCommands = "b";
            break;
        case Fault::ChipEraseStalls:
            faults.stalledCommands = "c";
            // A dirty sector makes the blank check fail, so the run reaches the chip erase that is
            // set to stall.
            run.b.dirty(4);
            run.b.engine.settings().chipEraseTimeoutS = 3;
            break;
        case Fault::ProgramRefused:
            // A failed programming step that brings its own code, kResultProgramFailed, in the
            // form that does not quit; the cases expect it as code=3.
            run.program = {false, RecordedCode{kResultProgramFailed, ResultForm::WithoutQuitting}};
            break;
        case Fault::SilentAtCall:
            run.ops.callAddress = [] { return std::string("1f4000"); };
            run.program = {true, std::nullopt};
            // The loader goes silent once programming is done.
            run.ops.programFile = [&run] {
                sim::ChipFaults silent;
                silent.silent = true;
                run.b.chip.setFaults(silent);
                return ProgramStep{true, std::nullopt};
            };
            break;
    }
    // Applied after the switch. For SilentAtCall the fault set is empty here, and silence comes
    // later from inside programFile.
    run.b.chip.setFaults(faults);

    EXPECT_EQ(run.run(), ChainEnd::Failed);
    EXPECT_EQ(run.resultFile(), c.result);
    EXPECT_EQ(run.sequencer.quitDone(), c.quits);
    EXPECT_FALSE(run.sequencer.autoMode());
    EXPECT_FALSE(run.b.engine.settings().autoMode);
    const auto boxes = run.all<event::Message>();
    // No caption means no Message event at all; otherwise exactly one, with that caption.
    if (c.box.empty()) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.box);
    }
    if (!c.logged.empty()) {
        EXPECT_TRUE(run.logged(c.logged)) << c.logged;
    }
    EXPECT_FALSE(run.logged("Automode finished."));
    // A failing run never reaches the disconnect.
    EXPECT_EQ(run.disconnects, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, ChainFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chipwright
