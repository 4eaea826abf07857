#pragma once

#include "platform/status.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

namespace sim::dmm {

// Every command line the multimeter received, as text (control bytes as
// "<13>"), the latest kMaxEntries in memory and, when a file is set, each
// appended to it as it comes.
class CommandLog {
public:
    // A simulator left running for days must not grow without end.
    static constexpr size_t kMaxEntries = 100000;

    CommandLog() = default;
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    ~CommandLog();

    platform::Status appendToFile(const std::string& path);
    void record(const std::string& line);
    const std::deque<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    static std::string readable(const std::string& raw);

private:
    std::deque<std::string> lines_;
    std::FILE* file_ = nullptr;
};

}  // namespace sim::dmm
