/*
 * A process starter for tests that only records. Every startDetached call appends its program and
 * arguments to started, even when fail is set. It then reports failure if fail is set and success
 * otherwise.
 */
#pragma once

#include "platform/process.h"

#include <string>
#include <vector>

// Records what would have been started and starts nothing.
struct RecordingStarter : platform::ProcessStarter {
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> started;
    bool fail = false;

    platform::Status startDetached(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        if (fail) return platform::Status::failed(program + " could not be run");
        return platform::Status::done();
    }
};
