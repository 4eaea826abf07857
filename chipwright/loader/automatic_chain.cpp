/*
 * Runs automatic mode as a chain in which each step calls the next on success and returns the
 * ChainEnd of the rest of the run. Boot-ROM steps and programming are ChainOps hooks, loader steps
 * are LoaderEngine calls, and each step colours its label red while it runs, then marks it done
 * and sets it back to the window colour. Failed clears auto mode on the sequencer and in the
 * loader settings, records a code when the result has one and stops the run; Finish clears it too
 * and records success.
 */
#include "automatic_chain.h"

namespace chipwright {

namespace {
using event::StepColour;

// Only spaces are removed: " 8000 " gives "8000", and a text of blanks gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

AutomaticChain::AutomaticChain(Sequencer& sequencer, LoaderEngine& loader)
    : sequencer_(sequencer), loader_(loader) {}

void AutomaticChain::Operation(const ChainOps& ops, bool running) const {
    if (ops.loaderOperation) ops.loaderOperation(running);
    // Runs after the hook on both sides of every loader operation, so the loader settings carry
    // the sequencer's current auto mode.
    loader_.settings().autoMode = sequencer_.autoMode();
}

ChainEnd AutomaticChain::Failed(const LoaderResult& r) {
    sequencer_.setAutoMode(false);
    loader_.settings().autoMode = false;
    if (r.code) sequencer_.RecordResult(r.code->code, r.code->form);
    sequencer_.StopRun();
    return ChainEnd::Failed;
}

ChainEnd AutomaticChain::Run(const ChainOps& ops) {
    sequencer_.BeginRun();
    sequencer_.StepLabel(AutoStep::Connect, StepColour::Red);
    // Each boot-ROM step records its own code; a step that did not succeed ends the run.
    const auto stop = [this] {
        sequencer_.StopRun();
        return ChainEnd::Failed;
    };
    // Auto mode is tested after each boot step too, so a run whose auto mode went off during a
    // step ends even when the step succeeded; stop leaves auto mode as it is and records no code.
    if (!ops.connect() || !sequencer_.autoMode()) return stop();
    if (!ops.writeFile() || !sequencer_.autoMode()) return stop();
    sequencer_.StepDone(AutoStep::DumpFlashloader);
    sequencer_.Say("Sending Baudrate Information:");
    if (!ops.writeByte() || !sequencer_.autoMode()) return stop();
    sequencer_.Say("Baudrate set (write byte) finished.");
    // Without a bootCallAddress hook the log line ends at "0x".
    sequencer_.Say("calling address 0x" + (ops.bootCallAddress ? ops.bootCallAddress() : ""));
    if (!ops.bootCall() || !sequencer_.autoMode()) return stop();
    sequencer_.StepDone(AutoStep::StartFlashloader);
    return RunLoader(ops);
}

ChainEnd AutomaticChain::RunLoader(const ChainOps& ops) {
    // Reached from Run, auto mode is still on because Run tested it after each step, so BeginRun
    // is not called again; called alone with auto mode off, it begins a run.
    if (!sequencer_.autoMode()) sequencer_.BeginRun();
    return Initialize(ops);
}

ChainEnd AutomaticChain::RunFromProgram(const ChainOps& ops) {
    return Program(ops);
}

ChainEnd AutomaticChain::Initialize(const ChainOps& ops) {
    sequencer_.StepLabel(AutoStep::StartFlashloader, StepColour::Window);
    sequencer_.StepLabel(AutoStep::InitFlashmode, StepColour::Red);
    Operation(ops, true);
    const InitializeResult r =
        loader_.Initialize(ops.initializeRequest ? ops.initializeRequest() : InitializeRequest{});
    Operation(ops, false);
    if (!r.ok()) {
        if (r.failureBox)
            sequencer_.Box(loader_text::kInitFailedCaption, loader_text::kInitFailedBox);
        return Failed(r);
    }
    if (ops.initialized) ops.initialized(r);
    sequencer_.StepDone(AutoStep::InitFlashmode);
    // ChipErase resets only the BlankCheck label, so the InitFlashmode label is reset here; the
    // blank check is skipped.
    if (r.next == LoaderNext::ChipErase) {
        sequencer_.StepLabel(AutoStep::InitFlashmode, StepColour::Window);
        return ChipErase(ops);
    }
    return BlankCheck(ops);
}

ChainEnd AutomaticChain::BlankCheck(const ChainOps& ops) {
    sequencer_.StepLabel(AutoStep::InitFlashmode, StepColour::Window);
    sequencer_.StepLabel(AutoStep::BlankCheck, StepColour::Red);
    Operation(ops, true);
    const BlankCheckResult r = loader_.BlankCheck();
    Operation(ops, false);
    // A result that did not come in time stops the run without a code.
    if (!r.ok()) return Failed(r);
    sequencer_.StepDone(AutoStep::BlankCheck);
    switch (r.next) {
        case LoaderNext::ChipErase:
            return ChipErase(ops);
        case LoaderNext::SectorErase:
            return SectorErase(ops, r.decision.sectorList);
        default:
            break;
    }
    // Any other next value goes on to programming, after erasing the external flash when the
    // decision asks for it; that erase's result is not checked.
    if (r.decision.externalErase) ExternalErase(ops);
    return Program(ops);
}

ChainEnd AutomaticChain::ChipErase(const ChainOps& ops) {
    sequencer_.StepLabel(AutoStep::BlankCheck, StepColour::Window);
    sequencer_.StepLabel(AutoStep::FlashErase, StepColour::Red);
    Operation(ops, true);
    const EraseResult r = loader_.ChipErase();
    Operation(ops, false);
    if (!r.ok()) return Failed(r);
    sequencer_.StepDone(AutoStep::FlashErase);
    return Program(ops);
}

// The flash on the external bus; its failure does not stop the run.
void AutomaticChain::ExternalErase(const ChainOps& ops) {
    sequencer_.StepLabel(AutoStep::BlankCheck, StepColour::Window);
    sequencer_.StepLabel(AutoStep::FlashErase, StepColour::Red);
    Operation(ops, true);
    loader_.ExternalChipErase();
    Operation(ops, false);
    sequencer_.StepDone(AutoStep::FlashErase);
}

ChainEnd AutomaticChain::SectorErase(const ChainOps& ops, const std::string& list) {
    sequencer_.StepLabel(AutoStep::BlankCheck, StepColour::Window);
    sequencer_.StepLabel(AutoStep::FlashErase, StepColour::Red);
    if (ops.sectorList) ops.sectorList(list);
    Operation(ops, true);
    const SectorEraseResult r = loader_.SectorErase(list);
    Operation(ops, false);
    // A sector that answered without "OK" does not stop the run; a stop does.
    if (r.code || r.endsAutoMode) return Failed(r);
    sequencer_.StepDone(AutoStep::FlashErase);
    return Program(ops);
}

ChainEnd AutomaticChain::Program(const ChainOps& ops) {
    sequencer_.StepLabel(AutoStep::BlankCheck, StepColour::Window);
    sequencer_.StepLabel(AutoStep::FlashErase, StepColour::Window);
    sequencer_.StepLabel(AutoStep::ProgramFlash, StepColour::Red);
    // Without a programFile hook the default ProgramStep is not completed, so the run fails here.
    const ProgramStep p = ops.programFile ? ops.programFile() : ProgramStep{};
    if (!p.completed) {
        // Built as a failed result so that Failed records p.code when programming gave one.
        LoaderResult r;
        r.status = LoaderStatus::Failed;
        r.code = p.code;
        return Failed(r);
    }
    sequencer_.StepDone(AutoStep::ProgramFlash);
    sequencer_.StepLabel(AutoStep::ProgramFlash, StepColour::Window);
    const std::string address = ops.callAddress ? Trim(ops.callAddress()) : std::string();
    // A blank call address, or no callAddress hook, ends the run here with success.
    if (!address.empty()) {
        sequencer_.Say("Launching application");
        return CallApplication(ops, address);
    }
    sequencer_.Say("Automode finished.");
    return Finish(ops);
}

ChainEnd AutomaticChain::CallApplication(const ChainOps& ops, const std::string& address) {
    sequencer_.StepLabel(AutoStep::ProgramFlash, StepColour::Window);
    sequencer_.StepLabel(AutoStep::CallApplication, StepColour::Red);
    Operation(ops, true);
    const CallResult r = loader_.Call(address);
    Operation(ops, false);
    // No prompt or no ":": the application did not start, and the run stops without a code.
    if (!r.called) return Failed(r);
    sequencer_.StepDone(AutoStep::CallApplication);
    sequencer_.StepLabel(AutoStep::CallApplication, StepColour::Window);
    return Finish(ops);
}

// Code 0: the run is over; the link closes with its reset pulse before the program quits.
ChainEnd AutomaticChain::Finish(const ChainOps& ops) {
    sequencer_.setAutoMode(false);
    loader_.settings().autoMode = false;
    // The disconnect hook runs before the success code is recorded.
    if (ops.disconnect) ops.disconnect();
    sequencer_.RecordResult(kResultSuccess, ResultForm::AndQuit);
    return ChainEnd::Finished;
}

}  // namespace chipwright
