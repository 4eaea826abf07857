#pragma once

#include "platform/runtime.h"
#include "platform/serial_port.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace torvex {

constexpr char kEsc = 27;
constexpr char kCr = 13;

// "$", three digits, ESC: a read, or a command without argument.
std::string readRequest(int code);
// "$", three digits, the value text, CR: a write.
std::string writeRequest(int code, const std::string& valueText);

// The four-state reply scanner: the code is the three characters after the
// last "&", the value text everything after them except CR.
class ReplyParser {
public:
    void feed(uint8_t byte);
    void feed(const std::string& bytes);
    const std::string& codeText() const { return code_; }
    const std::string& valueText() const { return value_; }

private:
    int state_ = 0;
    std::string code_;
    std::string value_;
};

struct ParameterReply {
    int code = 0;
    double value = 0.0;
};

// The texts turned into a reply. A code that is not a number, or a value text
// that is not a number, gives code -1, which matches no request.
ParameterReply convertReply(const std::string& codeText, const std::string& valueText);

// One request/reply exchange on an open port. The wait counts ticks of a
// 100 ms clock given by the caller (the main window's watch tick or the start
// dialog's own), and keeps the user interface alive meanwhile.
class ParameterExchange {
public:
    // A reply of this many bytes ends the wait at once.
    static constexpr int kReplyThreshold = 14;
    // Ticks of the caller's 100 ms clock to wait: 200 to 300 ms.
    static constexpr int kReplyTicks = 3;
    // Pause before each request character; the stator reads them one by one.
    static constexpr int kCharacterPauseMs = 10;
    // Receive queue is 2048 bytes; one is kept for the terminator.
    static constexpr int kMaxReplyBytes = 2047;

    struct Result {
        std::string raw;                      // bytes received, as text
        std::optional<ParameterReply> reply;  // none when nothing at all came
    };

    ParameterExchange(platform::Runtime& runtime, std::function<int()> tick)
        : runtime_(runtime), tick_(std::move(tick)) {}

    Result run(platform::SerialPort& port, const std::string& request);

private:
    platform::Runtime& runtime_;
    std::function<int()> tick_;
};

}  // namespace torvex
