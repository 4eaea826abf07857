/*
 * Keeps the received command lines in readable form, at most kMaxEntries in memory, and once a
 * file is set appends each new line to it and flushes at once.
 */
#include "command_log.h"

#include "platform/text_format.h"

#include <cerrno>
#include <cstring>

namespace sim::dmm {

CommandLog::~CommandLog() {
    if (file_) std::fclose(file_);
}

// The new file is opened before the old one is closed, so a failed open leaves the current file in
// use; mode "a" keeps lines from earlier runs.
platform::Status CommandLog::appendToFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return platform::Status::failed("cannot open " + path + ": " + std::strerror(errno));
    if (file_) std::fclose(file_);
    file_ = f;
    return platform::Status::done();
}

void CommandLog::record(const std::string& line) {
    lines_.push_back(readable(line));
    // The oldest entry goes as soon as the count passes kMaxEntries.
    if (lines_.size() > kMaxEntries) lines_.pop_front();
    if (file_) {
        const std::string text = lines_.back() + "\n";
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);  // a tail -f sees each line at once
    }
}

std::string CommandLog::readable(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw) {
        // Printable ASCII passes through; any other byte is written as formatHex of its value, two
        // digits, between angle brackets.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += '<';
            out += platform::formatHex(c, 2);
            out += '>';
        }
    }
    return out;
}

}  // namespace sim::dmm
