/*
 * Turns the fault settings into a reply's delay, the padding width of its value, and the bytes
 * that actually leave.
 */
#include "faults.h"

namespace sim::stator {

int replyDelayMs(const Faults& faults) {
    return faults.slowMs > 0 ? faults.slowMs : kReplyLatencyMs;
}

int replyValueWidth(const Faults& faults) {
    return faults.shortReplies ? 0 : kValueWidth;
}

std::string shapeReply(const Faults& faults, const std::string& reply) {
    std::string out = faults.leadingGarbage + reply;
    // The cut counts the leading garbage too: garbage "xx" with truncateAfter 3 leaves only one
    // byte of the reply itself.
    if (faults.truncateAfter > 0 && out.size() > static_cast<size_t>(faults.truncateAfter))
        out.resize(static_cast<size_t>(faults.truncateAfter));
    return out;
}

}  // namespace sim::stator
