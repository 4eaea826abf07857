/*
 * Cuts the host's byte stream into requests with a three-state machine (Idle, Code, Value) and
 * builds the reply and log text. A "$" restarts the machine from any state, and any frame still
 * pending is reported as dropped first. Both complete and drop reset the framer before calling
 * back, so a callback that feeds more bytes finds it idle. formatReply and renderBytes keep no
 * state.
 */
#include "protocol.h"

#include "platform/text_format.h"

#include <cmath>
#include <cstdio>

namespace sim::stator {

void RequestFramer::feed(uint8_t byte) {
    // Checked before the state switch, so a "$" inside a value still opens a new frame, and the
    // broken one goes to onDropped.
    if (byte == '$') {
        if (state_ != State::Idle) dropPending();
        raw_.assign(1, '$');
        value_.clear();
        code_ = 0;
        digits_ = 0;
        state_ = State::Code;
        return;
    }
    switch (state_) {
        case State::Idle:
            if (onStray) onStray(byte);
            return;
        case State::Code:
            if (byte < '0' || byte > '9') return drop(byte);
            raw_ += static_cast<char>(byte);
            code_ = code_ * 10 + (byte - '0');
            // Exactly three digits: "$", "1", "0", "1" gives code 101 and moves on to Value. An
            // ESC or CR after only two digits is not a digit, so the frame is dropped.
            if (++digits_ == 3) state_ = State::Value;
            return;
        case State::Value:
            if (byte == kEsc) return complete(Request::Form::Read);
            if (byte == kCr) return complete(Request::Form::Write);
            // The 25th value character drops the frame, and that byte is included in the dropped
            // text.
            if (byte < 0x20 || byte > 0x7E || value_.size() >= kMaxValueChars) return drop(byte);
            raw_ += static_cast<char>(byte);
            value_ += static_cast<char>(byte);
            return;
    }
}

void RequestFramer::reset() {
    state_ = State::Idle;
    raw_.clear();
    value_.clear();
}

void RequestFramer::drop(uint8_t offending) {
    raw_ += static_cast<char>(offending);
    dropPending();
}

void RequestFramer::dropPending() {
    // Copied first because reset clears raw_ before onDropped runs.
    const std::string raw = raw_;
    reset();
    if (onDropped) onDropped(raw);
}

void RequestFramer::complete(Request::Form form) {
    Request r;
    r.code = code_;
    r.form = form;
    r.valueText = value_;
    // feed never adds the terminator to raw_, so it is appended here to make the logged request
    // complete.
    r.raw = raw_ + static_cast<char>(form == Request::Form::Read ? kEsc : kCr);
    reset();
    if (onRequest) onRequest(r);
}

std::string formatReply(int code, double value, int decimals, int width) {
    // No "-0.00": a value that shows as zero is zero.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
    char head[8];
    std::snprintf(head, sizeof head, "&%03d", code % 1000);
    return head + platform::formatFixed(value, decimals, width) + static_cast<char>(kCr);
}

std::string renderBytes(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (b == kEsc) {
            out += "<ESC>";
        } else if (b == kCr) {
            out += "<CR>";
        } else if (b == '\n') {
            out += "<LF>";
        } else if (b >= 0x20 && b <= 0x7E) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        }
    }
    return out;
}

}  // namespace sim::stator
