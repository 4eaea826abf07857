#pragma once

#include "multimeter_reply.h"

#include "torvexconfig/link/stator_connection.h"

#include <functional>
#include <string>

namespace torvex {

// One exchange with the bench multimeter on the second ("COM-Test") port:
// get_seriell2. Only "read?" waits for a reply; every other command is sent
// and whatever came back by then is dropped.
class MultimeterLink {
public:
    static constexpr const char* kRead = "read?";
    // The meter reads in about 40 ms; the reply is not looked at before this.
    static constexpr int kReadDelayMs = 200;
    // Watch ticks (100 ms) a "read?" may take in all: 5 s.
    static constexpr int kReplyTicks = 50;
    // The meter, like the stator, takes its command one character at a time.
    static constexpr int kCharacterPauseMs = 10;
    // Receive queue is 2048 bytes; one is kept for the terminator.
    static constexpr int kMaxReadBytes = 2047;

    explicit MultimeterLink(StatorConnection& connection) : connection_(connection) {}

    // With the port closed it returns at once and value and tag keep what
    // they held. Any other command leaves value 0; "read?" sets both from the
    // reply (0 when nothing or no number came).
    void get_seriell2(const std::string& command, double& value, int& tag);

    // Why the last "read?" gave 0, or done.
    const platform::Status& lastStatus() const { return lastStatus_; }

    // Every read's bytes as text, for the debug memo.
    std::function<void(const std::string&)> onRawText;

private:
    std::string readWaiting(platform::SerialPort& port);

    StatorConnection& connection_;
    platform::Status lastStatus_ = platform::Status::done();
};

}  // namespace torvex
