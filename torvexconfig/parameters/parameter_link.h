#pragma once

#include "torvexconfig/link/stator_connection.h"

#include <optional>
#include <string>

namespace torvex {

// The stator's answer to one request: the code it echoed and its value.
struct EchoedReply {
    int code = 0;
    double value = 0.0;
};

// Parameter requests through the connection's get_seriell, and the pause
// of the polling timers around writes.
class ParameterLink {
public:
    explicit ParameterLink(StatorConnection& connection) : connection_(connection) {}

    StatorConnection& connection() { return connection_; }
    const std::string& hardwareCode() const { return connection_.HardwareCode; }

    // Reads a code; the value only when the stator echoed that code.
    std::optional<double> read(int code);
    // Sends "$" + code + value text + CR; none when nothing came back.
    std::optional<EchoedReply> write(int code, const std::string& valueText);
    // Any request text; none when nothing came back.
    std::optional<EchoedReply> request(const std::string& text);

    // Stops the poll of the current display mode before a write and starts
    // it again after, so no poll runs between a request and its reply.
    class TimerPause {
    public:
        explicit TimerPause(StatorConnection& connection);
        ~TimerPause();
        TimerPause(const TimerPause&) = delete;
        TimerPause& operator=(const TimerPause&) = delete;

    private:
        StatorConnection& connection_;
    };

private:
    StatorConnection& connection_;
};

}  // namespace torvex
