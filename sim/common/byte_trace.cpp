/*
 * Sits as the device on the real line and as the line of the wrapped device. Bytes and events from
 * the line are written first and then passed to the device; the device's sends are written and
 * then passed to the line. byte groups bytes into bursts, event writes whole lines, and lineOpen_
 * keeps at most one line unterminated. Nothing is written until appendToFile has opened a file,
 * and times count from attach.
 */
#include "byte_trace.h"

#include "platform/text_format.h"

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// Width of the time column: ms with three decimals, up to days of running.
constexpr int kStampWidth = 12;

}  // namespace

ByteTrace::ByteTrace(platform::SerialDevice& device) : device_(device) {
    // Makes this the device's line, so every send of the device passes through here.
    device_.attach(*this);
}

ByteTrace::~ByteTrace() {
    if (!file_) return;
    // Ends a burst line that has no newline yet.
    if (lineOpen_) write("\n");
    std::fclose(file_);
}

platform::Status ByteTrace::appendToFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return platform::Status::failed("cannot open " + path + ": " + std::strerror(errno));
    // The old file is closed only after the new one opened, so a failed open keeps tracing to the
    // old file.
    if (file_) std::fclose(file_);
    file_ = f;
    return platform::Status::done();
}

void ByteTrace::attach(platform::DeviceLine& line) {
    SerialDevice::attach(line);
    // Time zero of every stamp.
    startUs_ = line.runtime().nowUs();
}

void ByteTrace::receive(uint8_t value) {
    byte(Direction::In, value);
    // Written before the device sees the byte, so any reply is logged after it.
    device_.receive(value);
}

void ByteTrace::hostOpened() {
    event("opened");
    device_.hostOpened();
}

void ByteTrace::hostClosed() {
    event("closed");
    device_.hostClosed();
}

void ByteTrace::controlLines(bool rts, bool dtr) {
    event(std::string("RTS ") + (rts ? "on" : "off") + ", DTR " + (dtr ? "on" : "off"));
    device_.controlLines(rts, dtr);
}

void ByteTrace::send(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) byte(Direction::Out, data[i]);
    line_->send(data, size);
}

void ByteTrace::byte(Direction direction, uint8_t value) {
    if (!file_) return;
    const int64_t now = line_->runtime().nowUs();
    // A byte extends the current line only if it goes the same way, comes within the gap and the
    // line is not full. Bytes 1 ms apart fill a line with 16 and start a new one at the 17th.
    const bool sameBurst =
        direction == burst_ && now - lastByteUs_ <= kBurstGapUs && burstBytes_ < kBytesPerLine;
    // Updated for each byte, so the gap is measured between neighbouring bytes, not from the start
    // of the burst.
    lastByteUs_ = now;
    std::string text;
    if (sameBurst) {
        ++burstBytes_;
    } else {
        burst_ = direction;
        burstBytes_ = 1;
        text = newLine();
        // "out" has one fewer space than " in ", so the hex columns of both directions line up.
        text += direction == Direction::In ? " in " : " out";
        lineOpen_ = true;
    }
    text += ' ';
    text += platform::formatHex(value, 2);
    write(text);
}

void ByteTrace::event(const std::string& what) {
    if (!file_) return;
    std::string text = newLine();
    text += ' ';
    text += what;
    text += '\n';
    write(text);
    lineOpen_ = false;
    // Forces the next byte onto a new line whatever its direction.
    burst_ = Direction::None;
}

// Ends an open line and starts the next with its time.
std::string ByteTrace::newLine() const {
    std::string text = lineOpen_ ? "\n" : "";
    text += stamp();
    return text;
}

std::string ByteTrace::stamp() const {
    // Microseconds to milliseconds: 12310 µs prints as 12.310, right-aligned in 12 columns.
    const int64_t us = line_->runtime().nowUs() - startUs_;
    return platform::formatFixed(static_cast<double>(us) / 1000.0, 3, kStampWidth);
}

void ByteTrace::write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);  // a reader (a test, tail -f) sees each byte at once
}

}  // namespace sim
