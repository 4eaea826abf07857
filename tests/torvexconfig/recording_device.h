#pragma once

#include "platform/serial_device.h"

#include <string>
#include <vector>

// A device that records what reaches it and when, and answers from a script.
class RecordingDevice : public platform::SerialDevice {
public:
    struct Arrival {
        uint8_t byte;
        int64_t us;
    };
    void receive(uint8_t byte) override {
        arrivals.push_back({byte, line_->runtime().nowUs()});
        if (byte == answerAfter && !answer.empty()) {
            const std::string text = answer;
            line_->runtime().callAfter(replyDelayMs, [this, text] { line_->send(text); });
        }
    }
    std::string received() const {
        std::string s;
        for (const auto& a : arrivals) s += static_cast<char>(a.byte);
        return s;
    }
    uint8_t answerAfter = 27;  // ESC ends a read request
    std::string answer;
    int replyDelayMs = 3;
    std::vector<Arrival> arrivals;
};
