#pragma once

// The program logic of a run, without widgets: the command-line start-up,
// connecting, the automatic sequence's status, result codes and quitting. It
// reports what the window shows as typed events; the window adds its fields.

#include "chipwright/core/bootrom.h"
#include "chipwright/core/command_line.h"
#include "chipwright/core/link.h"
#include "chipwright/core/result_file.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace chipwright {

// The eight steps of automatic mode, in order.
enum class AutoStep {
    Connect,
    DumpFlashloader,
    StartFlashloader,
    InitFlashmode,
    BlankCheck,
    FlashErase,
    ProgramFlash,
    CallApplication
};
constexpr int kAutoStepCount = 8;

namespace event {
struct StepImage {  // the step's check image
    AutoStep step;
    bool visible;
};
// The colour of a step's label: red while the step runs.
enum class StepColour { Window, Red };
struct StepLabel {
    AutoStep step;
    StepColour colour;
};
struct Log {
    std::string line;
};
struct Status {  // status bar panel 0 or 1
    int panel;
    std::string text;
};
struct Beep {};
struct Message {  // an error box
    std::string caption;
    std::string text;
};
struct Result {  // an outcome with a code was recorded
    int code;
};
struct Quit {};  // the run is over: the window closes
}  // namespace event

using SequencerEvent = std::variant<event::StepImage, event::StepLabel, event::Log, event::Status,
                                    event::Beep, event::Message, event::Result, event::Quit>;
using SequencerSink = std::function<void(const SequencerEvent&)>;

// Where COMn leads, for messages about a port ("COM3 is /dev/ttyS2 (...)").
using PortDescriber = std::function<std::string(int comNumber)>;

// The window's part of the start-up, called in order; any may be empty.
struct StartupHooks {
    std::function<void(const CommandLine&)> applyOptions;        // fields from the options
    std::function<void()> showStartPages;                        // pages, rates, device row
    std::function<void(const FileArgument&)> applyFileArgument;  // fields from the file argument
    std::function<void()> connect;                               // the Connect button
    std::function<void()> automatic;  // the "Automatic Mode" button, for a program file
};

class Sequencer {
public:
    static constexpr const char* kCaption = "Chipwright";

    Sequencer(Link& link, BootRomEngine& engine, SequencerSink sink);

    void setPortDescriber(PortDescriber describer) { describePort_ = std::move(describer); }

    const ResultState& result() const { return result_; }
    bool autoMode() const { return autoMode_; }
    void setAutoMode(bool on) { autoMode_ = on; }
    // -Q anywhere on the command line: nobody answers a box, and a run that
    // cannot go on ends.
    bool unattended() const { return unattended_; }
    bool quitDone() const { return quitDone_; }
    bool portGiven() const { return portGiven_; }

    // Parses the parameters and runs the start-up: options, start pages, file
    // argument, and the connection when a port was given (outside automatic
    // mode). Without a connect hook it connects with `request` completed from
    // the options.
    void Startup(const std::vector<std::string>& args, const StartupHooks& hooks,
                 ConnectRequest request = {});

    // ConnectButtonClick's program part: connecting, its failure boxes and
    // result codes, the speed-up and the automatic status.
    ConnectResult Connect(const ConnectRequest& request);
    // A connection the window's fields refuse (the reset time): reported as a
    // failed connection, nothing opened.
    ConnectResult RefuseConnect(const std::string& reason);

    // The loader write and Call of automatic mode mark their steps.
    void WriteFileStarting();
    void WriteFileDone(const BootRomResult& r);
    void CallStarting();
    void CallDone(const BootRomResult& r);
    // The codes an outcome records; any code ends automatic mode.
    void RecordCodes(BootRomOp op, const BootRomResult& r);

    // The status page of automatic mode.
    void StepLabel(AutoStep step, event::StepColour colour) const;
    void StepDone(AutoStep step) const;  // its image shows
    void ResetSteps() const;             // images hidden, labels back
    void Say(std::string line) const { Log(std::move(line)); }
    void Box(std::string caption, std::string text) const;
    // Automatic mode starts (AutoModeStart): no outcome of this run has a code yet.
    void BeginRun();
    // "Time for Automatic Mode : " and the time since BeginRun.
    std::string TimeForAutomaticMode() const;
    // A step of automatic mode failed or stopped: the run is over. An
    // unattended run quits whatever the form of its code (a run without a
    // code leaves 4): nobody is there to close it, and a caller waiting for
    // the process would wait for ever.
    void StopRun();

    // The first outcome with a code goes to the result file (-E).
    void RecordResult(int code, ResultForm form = ResultForm::QuitOnlyWhenWritten);
    // Closes the port, writes code 4 when nothing was recorded yet, reports Quit once.
    void Quit();

private:
    void Emit(const SequencerEvent& e) const;
    void Log(std::string line) const { Emit(event::Log{std::move(line)}); }
    void FailureBox(std::string text) const;
    std::string PortText(int comNumber) const;
    void ApplyOptions(const CommandLine& cl);
    void ApplyFileArgument(const FileArgument& arg);
    void ReportConnect(const ConnectRequest& request, const ConnectResult& r);
    void WriteResultLine(const std::string& line) const;

    Link& link_;
    BootRomEngine& engine_;
    SequencerSink sink_;
    PortDescriber describePort_;
    ResultState result_;
    bool autoMode_ = false;
    bool unattended_ = false;
    bool portGiven_ = false;
    bool quitDone_ = false;
    int64_t autoModeStartMs_ = 0;  // AutoModeStart, ms since midnight
};

}  // namespace chipwright
