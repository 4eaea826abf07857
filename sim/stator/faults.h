#pragma once

#include <string>

namespace sim::stator {

// Ways the stator can misbehave, switchable at any time.
struct Faults {
    bool silent = false;         // receives and logs, never answers
    int slowMs = 0;              // > 0: answers this many ms after the request instead of at once
    std::string leadingGarbage;  // bytes sent before each reply's "&"
    int noiseOneIn = 0;          // > 0: about one reply byte in n is corrupted
    bool shortReplies = false;   // value without padding, so replies stay under 14 bytes
    int truncateAfter = 0;       // > 0: only the first N bytes of each reply leave
    // The rotor's data fail their check: a transfer ends with "Cannot read
    // parameter" (status bit 14).
    bool rotorUnreadable = false;
    // The rotor takes the transfer request but never answers: the stator
    // waits for it (no status reply) until it gives up with bit 14.
    bool rotorSilent = false;
};

// Normal delay between a request's last byte and the reply's first: the
// firmware answers from its main loop, which runs every few milliseconds.
constexpr int kReplyLatencyMs = 3;
// Width of the value in a normal reply: "&" + code + 9 + CR = 14 bytes, the
// count the configuration program waits for.
constexpr int kValueWidth = 9;

int replyDelayMs(const Faults& faults);
int replyValueWidth(const Faults& faults);
// Adds the leading garbage and cuts the reply as the faults say; the line
// noise is the simulator's, as it needs a running sequence.
std::string shapeReply(const Faults& faults, const std::string& reply);

}  // namespace sim::stator
