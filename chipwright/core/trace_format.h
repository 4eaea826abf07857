#pragma once

#include "platform/serial_port.h"
#include "platform/status.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace chipwright {

constexpr const char* kTraceFileName = "Chipwright.trc";
constexpr size_t kTraceBytesPerLine = 16;

enum class TraceDir { Write, Read };

// One data line of up to 16 bytes: per position two upper-case hex digits (two
// blanks beyond the data) and a separator ("-" after the eighth when the line
// holds at least eight bytes, else a blank), three blanks, then the bytes as
// characters ("." below 32 and from 128 up, blanks beyond the data).
std::string FormatTraceDataLine(const uint8_t* data, size_t size);

// Turns the traffic of the port into the lines of the trace file. Lines go to
// the sink as they are complete; the formatter itself does no I/O.
class TraceFormatter {
public:
    using LineSink = std::function<void(const std::string&)>;
    explicit TraceFormatter(LineSink sink) : sink_(std::move(sink)) {}

    void portOpened();   // "*** OPEN ***"
    void portClosing();  // "*** CLOSE ***"
    void bytes(TraceDir dir, const uint8_t* data, size_t size);
    // Writes a partly filled data line (tracing stops).
    void flush();
    // Forgets the direction and drops pending bytes (a new file).
    void reset();

private:
    void marker(const char* text);

    LineSink sink_;
    bool haveDirection_ = false;
    TraceDir direction_ = TraceDir::Write;
    std::vector<uint8_t> pending_;
};

// A sink for SerialPort::setTraceSink that feeds the formatter.
platform::TraceSink TraceSinkFor(TraceFormatter& formatter);

// The trace file: created anew when tracing starts, closed (after writing what
// is pending) when it stops.
class TraceFile {
public:
    TraceFile();
    ~TraceFile();
    // Fails when the file cannot be created.
    platform::Status start(const std::string& path);
    void stop();
    bool active() const { return out_.is_open(); }
    TraceFormatter& formatter() { return formatter_; }

private:
    std::ofstream out_;
    TraceFormatter formatter_;
};

}  // namespace chipwright
