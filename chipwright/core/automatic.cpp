/*
 * Turns command-line start-up, connect results and the boot-ROM steps of automatic mode into
 * events for an optional sink (beeps, message boxes, status texts, step labels and images, result
 * codes, quit), and records result codes along the way. Startup parses the arguments, applies
 * options and the file argument, then hands over to the automatic hook, the connect hook or
 * Connect, in that order of preference. The members autoMode_, portGiven_, unattended_, result_
 * and quitDone_ are shared across all steps. Any RecordResult may end in Quit, and quitDone_ makes
 * every later Quit a no-op.
 */
#include "chipwright/core/automatic.h"

#include "chipwright/core/text_utils.h"
#include "platform/text_format.h"

#include <filesystem>
#include <system_error>

namespace chipwright {

namespace {

// Uses the error_code overload, so a failure yields an empty string rather than an exception.
std::string CurrentDirectory() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

}  // namespace

Sequencer::Sequencer(Link& link, BootRomEngine& engine, SequencerSink sink)
    : link_(link), engine_(engine), sink_(std::move(sink)) {}

// Without a sink every event is dropped.
void Sequencer::Emit(const SequencerEvent& e) const {
    if (sink_) sink_(e);
}

void Sequencer::FailureBox(std::string text) const {
    Emit(event::Beep{});
    Emit(event::Message{"Connect", std::move(text)});
}

// Stays empty unless describePort_ is set; otherwise it gives a newline and the port's
// description, which is appended to a failure box's text.
std::string Sequencer::PortText(int comNumber) const {
    std::string text;
    if (describePort_) text.append("\n").append(describePort_(comNumber));
    return text;
}

// ---- start-up --------------------------------------------------------------------------

void Sequencer::ApplyOptions(const CommandLine& cl) {
    // The OR keeps a port given earlier; only an illegal file extension clears it.
    portGiven_ = portGiven_ || cl.portGiven;
    result_.quitAfterResult = cl.quitAfterResult;
    result_.fileName = cl.resultLogFile;
    result_.pending = cl.resultLogPending;
    for (const std::string& line : cl.logLines) Log(line);
}

void Sequencer::ApplyFileArgument(const FileArgument& arg) {
    if (arg.kind == FileArgument::Kind::None) return;
    Log(arg.logLine);
    if (arg.kind == FileArgument::Kind::HexFile) autoMode_ = true;
    // Clearing portGiven_ stops Startup from connecting; the recorded code is the argument's own,
    // or kResultIllegalExtension, and may quit.
    if (arg.kind == FileArgument::Kind::IllegalExtension) {
        portGiven_ = false;
        RecordResult(arg.resultCode.value_or(kResultIllegalExtension));
    }
}

void Sequencer::Startup(const std::vector<std::string>& args, const StartupHooks& hooks,
                        ConnectRequest request) {
    const CommandLine cl = ParseCommandLine(args);
    unattended_ = WantsUnattendedRun(args);
    ApplyOptions(cl);
    // A hook that applies options takes over device selection, so deviceCode is used only without
    // one.
    if (hooks.applyOptions)
        hooks.applyOptions(cl);
    else if (cl.deviceCode)
        engine_.SelectDevice(*cl.deviceCode);
    if (cl.fatalError) {
        Emit(event::Message{kCaption, *cl.fatalError});
        // Nobody is there to correct the command line.
        if (unattended_) Quit();
        return;
    }
    if (hooks.showStartPages) hooks.showStartPages();
    const FileArgument arg = ClassifyFileArgument(args);
    ApplyFileArgument(arg);
    if (hooks.applyFileArgument) hooks.applyFileArgument(arg);
    // A result recorded for the file argument may already have quit, so start-up stops here.
    if (quitDone_) return;

    if (autoMode_) {
        if (hooks.automatic) hooks.automatic();
        return;
    }
    // A port on the command line connects at once.
    if (!portGiven_) return;
    Log("opening port");
    if (hooks.connect) {
        hooks.connect();
        return;
    }
    // An unparsable port or attempt count becomes 0.
    if (cl.comPort) request.comNumber = static_cast<int>(platform::parseIntOr(*cl.comPort, 0));
    if (cl.attempts) request.attempts = static_cast<int>(platform::parseIntOr(*cl.attempts, 0));
    if (cl.uclk) request.uclk = *cl.uclk;
    request.skipHandshake = cl.noHandshake;
    request.speedUp = cl.speed;
    Connect(request);
}

// ---- connecting ------------------------------------------------------------------------

ConnectResult Sequencer::Connect(const ConnectRequest& request) {
    ConnectResult r = engine_.Connect(request);
    ReportConnect(request, r);
    return r;
}

// Reports a refusal as BadInput without calling the engine; the request is default-built because
// BadInput's box does not name a port.
ConnectResult Sequencer::RefuseConnect(const std::string& reason) {
    ConnectResult r;
    r.status = BootRomStatus::BadInput;
    r.detail = reason;
    ReportConnect({}, r);
    return r;
}

// Shows the box for the failed status first, then decides: a NoReply leaves automatic mode and
// records kResultNoReply, while any other failure quits only an unattended run.
void Sequencer::ReportConnect(const ConnectRequest& request, const ConnectResult& r) {
    switch (r.status) {
        case BootRomStatus::NoSuchPort:
            FailureBox("COM-Port does not exist !" + PortText(request.comNumber));
            Emit(event::Status{0, "COM-Port does not exist !"});
            break;
        case BootRomStatus::PortOpenFailed:
            FailureBox(r.detail + PortText(request.comNumber));
            Emit(event::Status{0, "COM-Port already open !"});
            break;
        case BootRomStatus::BadInput:
            FailureBox(r.detail);
            Emit(event::Status{0, r.detail});
            break;
        default:
            break;
    }
    // Shown whatever the outcome, so a failed connect in echo mode still says so.
    if (link_.state().echoMode) Emit(event::Status{1, "K-line mode"});
    if (!link_.state().connected || !r.ok()) {
        Emit(event::StepLabel{AutoStep::Connect, event::StepColour::Window});
        if (r.status == BootRomStatus::NoReply) {
            Emit(event::Beep{});
            autoMode_ = false;
            RecordResult(kResultNoReply);
        } else if (unattended()) {
            Quit();  // no code of its own: Quit leaves code 4
        }
        return;
    }
    // The speed-up is a reporting write: its failure records as Write Byte's does.
    if (r.speedUp) RecordCodes(BootRomOp::ZxkWrite, *r.speedUp);
    // The Connect step is ticked only while automatic mode is still running and nothing has quit.
    if (autoMode_ && !quitDone_) Emit(event::StepImage{AutoStep::Connect, true});
}

// ---- the boot-ROM steps of automatic mode ----------------------------------------------

void Sequencer::WriteFileStarting() {
    if (!autoMode_) return;
    Emit(event::StepLabel{AutoStep::Connect, event::StepColour::Window});
    Emit(event::StepLabel{AutoStep::DumpFlashloader, event::StepColour::Red});
}

// Records the codes first; it quits only when all four conditions hold, for example a
// TransferFailed with link error 5 in a quit-after-result run.
void Sequencer::WriteFileDone(const BootRomResult& r) {
    RecordCodes(BootRomOp::WriteFile, r);
    // A failed loader transfer ends an unattended run even with nothing pending.
    if (r.status == BootRomStatus::TransferFailed && r.linkError != 0 && result_.quitAfterResult &&
        !quitDone_)
        Quit();
}

void Sequencer::CallStarting() {
    if (!autoMode_) return;
    Emit(event::StepLabel{AutoStep::DumpFlashloader, event::StepColour::Window});
    Emit(event::StepLabel{AutoStep::StartFlashloader, event::StepColour::Red});
}

void Sequencer::CallDone(const BootRomResult& r) {
    // The boot ROM has handed over to the loader; automatic mode goes on with it.
    RecordCodes(BootRomOp::Call, r);
}

// Any code ends automatic mode; an empty list leaves it running.
void Sequencer::RecordCodes(BootRomOp op, const BootRomResult& r) {
    const std::vector<int> codes = ResultCodesFor(op, r);
    if (!codes.empty()) autoMode_ = false;
    for (int code : codes) RecordResult(code);
}

// ---- the status page -------------------------------------------------------------------

void Sequencer::StepLabel(AutoStep step, event::StepColour colour) const {
    Emit(event::StepLabel{step, colour});
}

void Sequencer::StepDone(AutoStep step) const {
    Emit(event::StepImage{step, true});
}

// Clears the image and resets the label of each step from 0 to kAutoStepCount - 1.
void Sequencer::ResetSteps() const {
    for (int i = 0; i < kAutoStepCount; ++i) {
        const auto step = static_cast<AutoStep>(i);
        Emit(event::StepImage{step, false});
        Emit(event::StepLabel{step, event::StepColour::Window});
    }
}

void Sequencer::Box(std::string caption, std::string text) const {
    Emit(event::Message{std::move(caption), std::move(text)});
}

// The start time is read from the link's clock, the same clock TimeForAutomaticMode measures
// against.
void Sequencer::BeginRun() {
    autoMode_ = true;
    autoModeStartMs_ = link_.TimeOfDayMs();
}

std::string Sequencer::TimeForAutomaticMode() const {
    return "Time for Automatic Mode : " +
           FormatElapsed(ElapsedSinceMs(autoModeStartMs_, link_.TimeOfDayMs())) + " !";
}

void Sequencer::StopRun() {
    autoMode_ = false;
    if (unattended_ && !quitDone_) Quit();
}

// ---- result codes and quitting ---------------------------------------------------------

void Sequencer::WriteResultLine(const std::string& line) const {
    // The path is resolved against the current directory, or an empty one if that cannot be read;
    // a write failure is only logged.
    const std::string path = ResolveResultPath(result_.fileName, CurrentDirectory());
    if (const platform::Status written = WriteResultFile(path, line); !written)
        Log(written.reason());
}

// The line is written before Result is emitted, and Quit comes last, so the file already holds the
// code when the run ends.
void Sequencer::RecordResult(int code, ResultForm form) {
    const ResultAction a = chipwright::RecordResult(result_, code, form);
    if (a.line) WriteResultLine(*a.line);
    Emit(event::Result{code});
    if (a.quit) Quit();
}

// Guarded so that a second call writes no second quit line and emits no second Quit; the port is
// aborted and closed only if it is open.
void Sequencer::Quit() {
    if (quitDone_) return;
    quitDone_ = true;
    if (link_.port().isOpen()) {
        link_.requestAbort();
        link_.ClosePortQuietly();
    }
    if (const ResultAction a = ResultOnQuit(result_); a.line) WriteResultLine(*a.line);
    Emit(event::Quit{});
}

}  // namespace chipwright
