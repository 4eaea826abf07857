/*
 * Sends parameter requests to the stator through the connection's get_seriell. request() detects a
 * missing reply with a sentinel code, and read() also requires the reply to echo the code it asked
 * for. TimerPause is scoped: its constructor stops the polling timers and its destructor restarts
 * one.
 */
#include "parameter_link.h"

#include "torvexconfig/link/parameter_protocol.h"

#include <cmath>
#include <limits>

namespace torvex {

std::optional<double> ParameterLink::read(int code) {
    const auto reply = request(readRequest(code));
    // A reply that echoes a different code counts the same as no reply.
    if (!reply || reply->code != code) return std::nullopt;
    return reply->value;
}

std::optional<EchoedReply> ParameterLink::write(int code, const std::string& valueText) {
    return request(writeRequest(code, valueText));
}

std::optional<EchoedReply> ParameterLink::request(const std::string& text) {
    // get_seriell leaves both untouched when nothing came: a code no
    // request uses tells that apart from any reply.
    constexpr int kNoReply = -1000;
    int code = kNoReply;
    // The value starts as NaN rather than a number that could look like a real reading.
    double value = std::numeric_limits<double>::quiet_NaN();
    connection_.get_seriell(text, value, code);
    if (code == kNoReply) return std::nullopt;
    return EchoedReply{code, value};
}

ParameterLink::TimerPause::TimerPause(StatorConnection& connection) : connection_(connection) {
    // TimerMessen is stopped only when Display1 is set, but Timer_status is always stopped.
    if (connection_.Display1) connection_.TimerMessen->stop();
    connection_.Timer_status->stop();
}

ParameterLink::TimerPause::~TimerPause() {
    // Display1 is read again here, so the timer restarted is the one for the mode current at the
    // end of the pause. Only one of the two timers is restarted.
    if (connection_.Display1) {
        connection_.TimerMessen->start();
    } else {
        connection_.Timer_status->start();
    }
}

}  // namespace torvex
