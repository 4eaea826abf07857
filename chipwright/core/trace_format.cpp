/*
 * Turns serial traffic into trace lines. TraceSinkFor hands each transfer to a TraceFormatter,
 * which emits a direction marker on each change, collects bytes into lines of kTraceBytesPerLine
 * and passes finished lines to its sink. TraceFile owns the formatter and a stream, and its sink
 * writes lines only while the stream is open.
 */
#include "chipwright/core/trace_format.h"

#include "platform/text_format.h"

namespace chipwright {

std::string FormatTraceDataLine(const uint8_t* data, size_t size) {
    if (size > kTraceBytesPerLine) size = kTraceBytesPerLine;
    std::string line;
    // Every line has the same width whatever size is: 16 times two digits and a separator, three
    // blanks and 16 characters make 67 columns.
    for (size_t i = 0; i < kTraceBytesPerLine; ++i) {
        line += i < size ? platform::formatHex(data[i], 2) : "  ";
        line += (i == 7 && size >= 8) ? '-' : ' ';
    }
    line += "   ";
    for (size_t i = 0; i < kTraceBytesPerLine; ++i) {
        if (i >= size) {
            line += ' ';
        } else {
            const uint8_t b = data[i];
            line += (b < 32 || b >= 128) ? '.' : static_cast<char>(b);
        }
    }
    return line;
}

void TraceFormatter::flush() {
    if (pending_.empty()) return;
    sink_(FormatTraceDataLine(pending_.data(), pending_.size()));
    pending_.clear();
}

void TraceFormatter::reset() {
    pending_.clear();
    haveDirection_ = false;
}

void TraceFormatter::marker(const char* text) {
    flush();
    sink_(text);
}

void TraceFormatter::portOpened() {
    marker("*** OPEN ***");
    haveDirection_ = false;  // the first transfer after opening names its direction
}

void TraceFormatter::portClosing() {
    marker("*** CLOSE ***");
    haveDirection_ = false;
}

void TraceFormatter::bytes(TraceDir dir, const uint8_t* data, size_t size) {
    if (size == 0) return;
    if (!haveDirection_ || dir != direction_) {
        // marker flushes pending bytes first, so no data line mixes written and read bytes.
        marker(dir == TraceDir::Write ? "WRITE:" : "READ:");
        haveDirection_ = true;
        direction_ = dir;
    }
    for (size_t i = 0; i < size; ++i) {
        // A full line is passed on only when the next byte arrives, so exactly 16 bytes stay
        // pending until more data, a marker or flush.
        if (pending_.size() == kTraceBytesPerLine) flush();
        pending_.push_back(data[i]);
    }
}

platform::TraceSink TraceSinkFor(TraceFormatter& formatter) {
    // The lambda holds a reference, so the formatter must outlive every port holding this sink.
    return [&formatter](platform::TraceDirection dir, const uint8_t* data, size_t size) {
        formatter.bytes(dir == platform::TraceDirection::Out ? TraceDir::Write : TraceDir::Read,
                        data, size);
    };
}

TraceFile::TraceFile()
    : formatter_([this](const std::string& line) {
          if (out_.is_open()) out_ << line << '\n' << std::flush;
      }) {}

TraceFile::~TraceFile() {
    stop();
}

platform::Status TraceFile::start(const std::string& path) {
    // stop writes the old file's pending line before closing; reset then makes the new file's
    // first transfer name its direction.
    stop();
    formatter_.reset();
    out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_.is_open())
        return platform::Status::failed("unable to create trace file " + path + " !");
    return platform::Status::done();
}

void TraceFile::stop() {
    if (!out_.is_open()) return;
    formatter_.flush();
    out_.close();
}

}  // namespace chipwright
