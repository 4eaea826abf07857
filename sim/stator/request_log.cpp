/*
 * Keeps a bounded in-memory history of received events and, once a file is set, writes each new
 * event to it as it arrives. The readable text is built from the raw bytes only when a line is
 * asked for or written.
 */
#include "request_log.h"

#include "protocol.h"

#include <cerrno>
#include <cstring>

namespace sim::stator {

RequestLog::~RequestLog() {
    if (file_) std::fclose(file_);
}

platform::Status RequestLog::appendToFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return platform::Status::failed("cannot open " + path + ": " + std::strerror(errno));
    // The old file is closed only after the new one has opened. A failed open keeps the current
    // file in use.
    if (file_) std::fclose(file_);
    file_ = f;
    return platform::Status::done();
}

void RequestLog::record(int64_t atMs, Kind kind, std::string raw) {
    entries_.push_back(Entry{atMs, kind, std::move(raw)});
    // Only memory is capped: the oldest entry goes, but the file keeps every line.
    if (entries_.size() > kMaxEntries) entries_.pop_front();
    if (file_) {
        // back() is still the entry just added, even after pop_front.
        const std::string text = line(entries_.back()) + "\n";
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);  // readers (tests, a tail -f) see each line at once
    }
}

std::vector<std::string> RequestLog::lines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(line(e));
    return out;
}

std::vector<std::string> RequestLog::requests() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.kind == Kind::Request) out.push_back(line(e));
    return out;
}

std::string RequestLog::line(const Entry& entry) {
    const std::string text = renderBytes(entry.raw);
    return entry.kind == Kind::Dropped ? text + " <dropped>" : text;
}

}  // namespace sim::stator
