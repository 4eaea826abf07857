#pragma once

// Automatic mode from the connection to the end of the run: each step starts
// the next on success, a failing step records its code and ends the run. The
// boot-ROM steps and programming come in as calls (they read the window's
// fields); the loader steps run on the loader engine here. The status page
// follows from the sequencer's step events.

#include "chipwright/core/automatic.h"
#include "loader_engine.h"

#include <functional>
#include <optional>
#include <string>

namespace chipwright {

// What the programming step reports back to the chain.
struct ProgramStep {
    bool completed = false;            // every record of every file acknowledged
    std::optional<RecordedCode> code;  // the failure's code, when it has one
};

struct ChainOps {
    // The boot-ROM steps: true when the step succeeded and the run goes on.
    std::function<bool()> connect;
    std::function<bool()> writeFile;
    std::function<bool()> writeByte;
    std::function<bool()> bootCall;
    std::function<std::string()> bootCallAddress;  // BootRomCall_AddrEdit, for the log
    // Initialize's port rate and attempts, read when the loader starts.
    std::function<InitializeRequest()> initializeRequest;
    // Around each loader operation: settings in, buttons and shapes out.
    std::function<void(bool running)> loaderOperation;
    std::function<void(const InitializeResult&)> initialized;  // block transfer fields
    std::function<void(const std::string&)> sectorList;        // FFSectorErase_NoEdit
    // Prog File: the programming hook.
    std::function<ProgramStep()> programFile;
    // Edit17, read after programming: blank ends the run there.
    std::function<std::string()> callAddress;
    // The end of a finished run: Disconnect when "Automatically disconnect" is checked.
    std::function<void()> disconnect;
};

// How a run ended.
enum class ChainEnd { Finished, Failed };

class AutomaticChain {
public:
    AutomaticChain(Sequencer& sequencer, LoaderEngine& loader);

    // Connect, Write File, Write Byte, Call, then the loader's steps.
    ChainEnd Run(const ChainOps& ops);
    // From the loader's start on: Initialize, blank check or chip erase,
    // erase when needed, programming, the call of the application.
    ChainEnd RunLoader(const ChainOps& ops);
    // Prog File started in automatic mode: programming and what follows it.
    ChainEnd RunFromProgram(const ChainOps& ops);

private:
    ChainEnd Initialize(const ChainOps& ops);
    ChainEnd BlankCheck(const ChainOps& ops);
    ChainEnd ChipErase(const ChainOps& ops);
    ChainEnd SectorErase(const ChainOps& ops, const std::string& list);
    void ExternalErase(const ChainOps& ops);
    ChainEnd Program(const ChainOps& ops);
    ChainEnd CallApplication(const ChainOps& ops, const std::string& address);
    ChainEnd Finish(const ChainOps& ops);
    // Records the result's code and ends the run when it says so or failed.
    ChainEnd Failed(const LoaderResult& r);
    void Operation(const ChainOps& ops, bool running) const;

    Sequencer& sequencer_;
    LoaderEngine& loader_;
};

}  // namespace chipwright
