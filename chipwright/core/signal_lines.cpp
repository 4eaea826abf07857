/*
 * Keeps ONLINE and RESET on different serial lines, where "none" never counts as a clash. The Set
 * functions let the new line win and clear the other signal; the Pick functions refuse a taken
 * line and set the picked signal to none. A line outside none..DTR changes nothing in either.
 */
#include "chipwright/core/signal_lines.h"

namespace chipwright {

namespace {

bool ValidLine(int line) {
    return line >= kLineNone && line <= kLineDtr;
}

void SetState(int& target, int& other, int line) {
    if (!ValidLine(line)) return;
    // With online DTR and reset RTS, SetOnlineState(RTS) gives online RTS and reset none.
    if (line != kLineNone && other == line) other = kLineNone;
    target = line;
}

platform::Status Pick(int& target, int other, int line) {
    if (!ValidLine(line)) return platform::Status::done();
    if (line != kLineNone && line == other) {
        target = kLineNone;
        return platform::Status::failed("Signal already in use!");
    }
    target = line;
    return platform::Status::done();
}

}  // namespace

void SetOnlineState(SignalLines& lines, int line) {
    SetState(lines.online, lines.reset, line);
}
void SetResetState(SignalLines& lines, int line) {
    SetState(lines.reset, lines.online, line);
}

platform::Status PickOnlineLine(SignalLines& lines, int line) {
    return Pick(lines.online, lines.reset, line);
}
platform::Status PickResetLine(SignalLines& lines, int line) {
    return Pick(lines.reset, lines.online, line);
}

const char* SignalLineName(int line) {
    switch (line) {
        case kLineRts:
            return "RTS";
        case kLineDtr:
            return "DTR";
        default:
            return "NONE";
    }
}

}  // namespace chipwright
