#pragma once

#include "platform/status.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace sim::stator {

// Everything the stator received, one readable line per event:
//   a complete request   "$101<ESC>", "$10760<CR>"
//   a byte outside one   "*"  (start byte, terminal key, noise)
//   a broken-off frame   "$1x <dropped>"
// Kept in memory (the latest kMaxEntries) and, when a file is set, appended
// to it line by line.
class RequestLog {
public:
    // A simulator left running for days must not grow without end.
    static constexpr size_t kMaxEntries = 100000;

    enum class Kind { Request, Stray, Dropped };
    struct Entry {
        int64_t atMs = 0;
        Kind kind = Kind::Request;
        std::string raw;
    };

    RequestLog() = default;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    // Appends to path from now on.
    platform::Status appendToFile(const std::string& path);

    void record(int64_t atMs, Kind kind, std::string raw);
    void clear() { entries_.clear(); }

    const std::deque<Entry>& entries() const { return entries_; }
    std::vector<std::string> lines() const;
    // Only the complete requests, as lines.
    std::vector<std::string> requests() const;

    static std::string line(const Entry& entry);

private:
    std::deque<Entry> entries_;
    std::FILE* file_ = nullptr;
};

}  // namespace sim::stator
