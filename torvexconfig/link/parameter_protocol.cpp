/*
 * Builds the request texts of the parameter protocol, scans replies and runs one timed exchange on
 * a serial port. run drops stale input, sends the request one character at a time and waits on the
 * caller's tick for a reply. It then hands the received bytes to ReplyParser and convertReply to
 * get a code and value.
 */
#include "parameter_protocol.h"

#include "com_ports.h"
#include "platform/text_format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace torvex {

std::string readRequest(int code) {
    char digits[8];
    // Only the last three digits count, zero-padded: code 7 gives "$007" followed by ESC, and code
    // 1234 gives "$234".
    std::snprintf(digits, sizeof digits, "%03d", code % 1000);
    return std::string("$") + digits + kEsc;
}

std::string writeRequest(int code, const std::string& valueText) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code % 1000);
    // Example: code 12 with value text "3.5" gives "$0123.5" followed by CR.
    return std::string("$") + digits + valueText + kCr;
}

// Trace of "&101 5" followed by CR: '&' sets state 1, then "1", "0", "1" build code "101" and
// reach state 4. " 5" goes into the value, and CR is dropped.
void ReplyParser::feed(uint8_t byte) {
    // Order matters: each byte advances the state by one step at most.
    if (state_ == 4 && byte != kCr) value_ += static_cast<char>(byte);
    if (state_ == 3) {
        code_ += static_cast<char>(byte);
        state_ = 4;
    }
    if (state_ == 2) {
        code_ += static_cast<char>(byte);
        state_ = 3;
    }
    if (state_ == 1) {
        code_ = std::string(1, static_cast<char>(byte));
        state_ = 2;
    }
    // Testing '&' last lets the following byte start a new code, which replaces code_.
    if (byte == '&') state_ = 1;
}

void ReplyParser::feed(const std::string& bytes) {
    for (char c : bytes) feed(static_cast<uint8_t>(c));
}

ParameterReply convertReply(const std::string& codeText, const std::string& valueText) {
    const auto code = platform::parseInt(codeText);
    const auto value = platform::parseDouble(valueText);
    // Both texts must parse; if either fails, the result is code -1 and value 0.
    if (!code || !value) return {-1, 0.0};
    return {static_cast<int>(*code), *value};
}

ParameterExchange::Result ParameterExchange::run(platform::SerialPort& port,
                                                 const std::string& request) {
    int received = 0, toSend = 0;
    ComPorts::GetComQueues(&port, received, toSend);
    // Bytes already waiting are read and dropped, so a late reply to an earlier request cannot be
    // taken for this one.
    std::vector<uint8_t> flush(static_cast<size_t>(std::max(received, 0)));
    if (received > 0) port.read(flush.data(), received);

    for (char c : request) {
        runtime_.sleep(kCharacterPauseMs);
        const auto byte = static_cast<uint8_t>(c);
        port.write(&byte, 1);
    }

    ComPorts::GetComQueues(&port, received, toSend);
    const int start = tick_();
    // The wait ends once 14 bytes are queued or the tick has moved on by 3. processMessages keeps
    // the interface running meanwhile.
    while (received < kReplyThreshold && tick_() - start < kReplyTicks) {
        runtime_.processMessages();
        ComPorts::GetComQueues(&port, received, toSend);
    }

    Result result;
    if (received <= 0) return result;
    // At most 2047 bytes are read; anything beyond stays in the queue.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(received, kMaxReplyBytes)));
    const int n = port.read(bytes.data(), static_cast<int>(bytes.size()));
    result.raw.assign(bytes.begin(), bytes.begin() + std::max(n, 0));
    // The text stops at a zero byte, as the reply memo shows it.
    if (auto zero = result.raw.find('\0'); zero != std::string::npos) result.raw.resize(zero);
    ReplyParser parser;
    // The parser gets every byte read, including any after a zero byte that raw has dropped.
    parser.feed(std::string(bytes.begin(), bytes.begin() + std::max(n, 0)));
    if (n > 0) result.reply = convertReply(parser.codeText(), parser.valueText());
    return result;
}

}  // namespace torvex
