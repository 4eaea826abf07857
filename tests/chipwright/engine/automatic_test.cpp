// The unattended command-line run without a window: the sequencer's start-up,
// connection and result codes against the chip simulator on virtual time.
#include "chipwright/core/automatic.h"
#include "chip_fixture.h"

#include <gtest/gtest.h>
#include <QDir>

#include <fstream>
#include <ostream>

namespace chipwright::test {
namespace {

// The sequencer over the engine of a ChipBench, every event recorded.
class SequencerRun {
public:
    // The sequencer drives the bench's link and engine, and every event it emits is appended to
    // events. The port describer returns fixed text per COM number, so a message box can be
    // compared exactly.
    explicit SequencerRun(const sim::ChipOptions& options)
        : b(options), sequencer(*b.bench.link, b.engine, [this](const SequencerEvent& e) {
              events.push_back(e);
          }) {
        sequencer.setPortDescriber([](int com) {
            return "COM" + std::to_string(com) + " is /dev/test" + std::to_string(com);
        });
    }

    void start(std::vector<std::string> args) {
        // Every "<dir>" in an argument becomes the bench's temporary directory, so result files
        // land there. The loop repeats until no marker is left.
        for (std::string& a : args)
            for (size_t at; (at = a.find("<dir>")) != std::string::npos;)
                a.replace(at, 5, b.dir.path().toStdString());
        sequencer.Startup(args, {});
    }

    template <class E>
    std::vector<E> all() const {
        std::vector<E> found;
        for (const SequencerEvent& e : events)
            if (const E* x = std::get_if<E>(&e)) found.push_back(*x);
        return found;
    }
    // The sequencer's own lines or the engine's (through the link's log sink).
    bool logged(const std::string& prefix) const {
        for (const event::Log& l : all<event::Log>())
            if (l.line.rfind(prefix, 0) == 0) return true;
        return b.loggedStartingWith(prefix);
    }
    std::string resultFile() const {
        // A missing file reads as empty text, which the cases treat as "no file written".
        std::ifstream in(b.path("res.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ChipBench b;
    Sequencer sequencer;
    std::vector<SequencerEvent> events;
};

enum class Chip { Answering, Silent };

struct UnattendedCase {
    const char* name;
    std::vector<std::string> args;
    Chip chip;
    std::string resultFile;  // expected content; empty: no file
    bool quits;
    std::vector<std::string> logged;  // prefixes
    std::string box;                  // prefix of the one box shown; empty: none
};

void PrintTo(const UnattendedCase& c, std::ostream* os) {
    *os << c.name;
}

const UnattendedCase kUnattended[] = {
    {"AnsweringChipConnectsAndIdentifies",
     {"3", "-D8", "-E<dir>/res.txt", "-Q"},
     Chip::Answering,
     "",
     false,
     {"Log file : ", "opening port", "COM 3 open", "Connection OK.", "Reading ChipID...", "0x"},
     ""},
    {"SilentChipRecordsSixAndQuits",
     {"3", "-D8", "-E<dir>/res.txt", "-Q"},
     Chip::Silent,
     "code=6\n",
     true,
     {"There was no reply !"},
     ""},
    {"MissingPortEndsTheRunWithFour",
     {"5", "-D8", "-E<dir>/res.txt", "-Q"},
     Chip::Answering,
     "code=4\n",
     true,
     {"opening port"},
     "COM-Port does not exist !\nCOM5 is /dev/test5"},
    {"IllegalExtensionRecordsOneWithoutConnecting",
     {"3", "-D8", "-E<dir>/res.txt", "-Q", "<dir>/prog.hex"},
     Chip::Answering,
     "code=1\n",
     true,
     {"ERROR : Filename has illegal extension"},
     ""},
    {"UnknownDeviceCodeIsRefused",
     {"-E<dir>/res.txt", "3", "-D99", "-Q"},
     Chip::Answering,
     "code=4\n",
     true,
     {"Log file : "},
     "'99' is not a device code"},
    {"FailedSpeedUpRecordsEightAndQuits",
     {"3", "-D8", "-F", "-SPEED", "-E<dir>/res.txt", "-Q"},
     Chip::Silent,
     "code=8\n",
     true,
     {"Connection OK.", "\"write byte\" aborted - reset MCU and retry !"},
     ""},
};

class UnattendedRun : public ::testing::TestWithParam<UnattendedCase> {};

TEST_P(UnattendedRun, EndsWithItsResultCode) {
    const UnattendedCase& c = GetParam();
    // Every case uses device code 8; only the silent fault differs.
    sim::ChipOptions options = ChipOf(8);
    options.faults.silent = c.chip == Chip::Silent;
    SequencerRun run(options);
    run.start(c.args);

    EXPECT_EQ(run.resultFile(), c.resultFile);
    EXPECT_EQ(run.sequencer.quitDone(), c.quits);
    EXPECT_EQ(run.all<event::Quit>().size(), c.quits ? 1u : 0u);
    for (const std::string& line : c.logged) EXPECT_TRUE(run.logged(line)) << line;
    const auto boxes = run.all<event::Message>();
    if (c.box.empty()) {
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only when boxes is not empty.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        // rfind at position 0 returns 0 only when the text starts with the expected prefix.
        EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u) << boxes[0].text;
    }
    if (c.quits) {
        EXPECT_FALSE(run.b.bench.port->isOpen()) << "Quit closes the port";
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UnattendedRun, ::testing::ValuesIn(kUnattended),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sequencer, ConnectAndIdentifyWithoutAWindow) {
    SequencerRun run(ChipOf(8));
    run.b.engine.SelectDevice(8);
    ConnectRequest request;
    request.comNumber = LinkBench::kCom;
    run.sequencer.setAutoMode(true);
    // Connects directly, without Startup, so no command-line arguments are involved.
    const ConnectResult r = run.sequencer.Connect(request);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(run.b.state().connected);
    EXPECT_EQ(r.chip.kind, ChipIdResult::Kind::Identifier);
    EXPECT_FALSE(r.chip.identifier.empty());
    EXPECT_TRUE(run.logged("0x" + r.chip.identifier + ": "));
    // Automatic mode shows the finished step.
    const auto images = run.all<event::StepImage>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].step, AutoStep::Connect);
    EXPECT_TRUE(images[0].visible);
    // Connecting alone records no result code.
    EXPECT_TRUE(run.all<event::Result>().empty());
}

TEST(Sequencer, AutomaticStepsTurnRedAndBackAroundTheLoaderWrite) {
    SequencerRun run(ChipOf(8));
    run.sequencer.setAutoMode(true);
    // In automatic mode these two calls emit four step labels. Connect goes back to the window
    // colour, and DumpFlashloader and StartFlashloader turn red; label 2 is not checked.
    run.sequencer.WriteFileStarting();
    run.sequencer.CallStarting();
    const auto labels = run.all<event::StepLabel>();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].step, AutoStep::Connect);
    EXPECT_EQ(labels[0].colour, event::StepColour::Window);
    EXPECT_EQ(labels[1].step, AutoStep::DumpFlashloader);
    EXPECT_EQ(labels[1].colour, event::StepColour::Red);
    EXPECT_EQ(labels[3].step, AutoStep::StartFlashloader);
    EXPECT_EQ(labels[3].colour, event::StepColour::Red);

    // Outside automatic mode nothing is marked.
    run.events.clear();
    run.sequencer.setAutoMode(false);
    run.sequencer.WriteFileStarting();
    EXPECT_TRUE(run.all<event::StepLabel>().empty());
}

TEST(Sequencer, AFailedLoaderTransferQuitsEvenWithNothingPending) {
    SequencerRun run(ChipOf(8));
    // Only -Q is given, with no result file, so nothing is pending when the transfer fails.
    run.start({"-Q"});
    BootRomResult failed;
    failed.status = BootRomStatus::TransferFailed;
    failed.linkError = 1;
    // A failed transfer quits the run and leaves automatic mode, even with no result to write.
    run.sequencer.WriteFileDone(failed);
    EXPECT_TRUE(run.sequencer.quitDone());
    EXPECT_FALSE(run.sequencer.autoMode());
}

TEST(Sequencer, AResultFileThatCannotBeWrittenIsLogged) {
    SequencerRun run(ChipOf(8));
    run.start({"-E" + run.b.path("missing/res.txt")});
    // The result is spent even though its file could not be written, and the failure is logged
    // instead.
    run.sequencer.RecordResult(kResultNoReply);
    EXPECT_TRUE(
        run.logged("Result file " + run.b.path("missing/res.txt") + " could not be written"));
    EXPECT_FALSE(run.sequencer.result().pending) << "the first outcome was spent";
}

}  // namespace
}  // namespace chipwright::test
