#pragma once

#include "platform/status.h"

#include <string>

namespace chipwright {

// Which serial line carries ONLINE and RESET: 0 none, 1 RTS, 2 DTR
// (the item index of RB_ONLINE / RB_RESET).
enum SignalLine : int { kLineNone = 0, kLineRts = 1, kLineDtr = 2 };

struct SignalLines {
    int online = kLineDtr;  // as the window is created
    int reset = kLineRts;
};

// SetOnlineState / SetResetState (settings file, command line): the line given
// last wins; the other signal drops to "none" when it used that line.
void SetOnlineState(SignalLines& lines, int line);
void SetResetState(SignalLines& lines, int line);

// RB_ONLINEClick / RB_RESETClick (the user picks a line): a line the other
// signal already uses is refused ("Signal already in use!", for status bar
// panel 0) and the picked signal falls back to "none".
platform::Status PickOnlineLine(SignalLines& lines, int line);
platform::Status PickResetLine(SignalLines& lines, int line);

// A line is asserted (SETRTS / SETDTR) when its signal is active at level
// "low", or inactive at level "high".
inline bool LineAsserted(bool signalActive, bool levelHigh) {
    return signalActive != levelHigh;
}

// "NONE", "RTS", "DTR" as the settings file writes them.
const char* SignalLineName(int line);

}  // namespace chipwright
