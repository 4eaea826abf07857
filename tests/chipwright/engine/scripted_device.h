#pragma once

// A small device for link tests: records what it receives and when, the
// control lines it sees, and answers through a script.

#include "platform/serial_device.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace chipwright::test {

class ScriptedDevice : public platform::SerialDevice {
public:
    struct Received {
        int64_t timeUs;
        uint8_t byte;
    };
    struct Lines {
        int64_t timeUs;
        bool rts;
        bool dtr;
    };

    // Bytes to send back for a received byte; delayUs before they leave.
    std::function<std::string(uint8_t)> respond;
    int64_t delayUs = 200;
    bool echo = false;

    std::vector<Received> received;
    std::vector<Lines> lines;
    int opens = 0;
    int closes = 0;

    void receive(uint8_t byte) override {
        received.push_back({line_->runtime().nowUs(), byte});
        if (echo) line_->send(&byte, 1);
        if (!respond) return;
        const std::string reply = respond(byte);
        if (reply.empty()) return;
        line_->runtime().callAfterUs(delayUs, [this, reply] { line_->send(reply); });
    }
    void hostOpened() override { ++opens; }
    void hostClosed() override { ++closes; }
    void controlLines(bool rts, bool dtr) override {
        if (line_) lines.push_back({line_->runtime().nowUs(), rts, dtr});
    }

    // Sends bytes towards the host now (they arrive at line rate).
    void push(const std::string& bytes) { line_->send(bytes); }

    std::string receivedText() const {
        std::string s;
        for (const auto& r : received) s.push_back(static_cast<char>(r.byte));
        return s;
    }
};

}  // namespace chipwright::test
