#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace torvex {

// What the monitoring engines need of the windows around them.
class MonitorHost {
public:
    virtual ~MonitorHost() = default;
    // Shows the "Start..." notice before a read-all (non-modal).
    virtual void showLoadWindow() = 0;
    // The normal cursor again after a long stator operation.
    virtual void restoreCursor() = 0;
    virtual void closeProgressWindow() = 0;
    // "Status information" with these lines (non-modal).
    virtual void showStatusList(const std::vector<std::string>& lines) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
};

// Where the fast poll puts its points: the "Serial Graph"'s channels.
class GraphSink {
public:
    virtual ~GraphSink() = default;
    // channel: 1 torque 1, 2 speed, 3 torque 2.
    virtual void addPoint(int channel, std::chrono::system_clock::time_point time,
                          double value) = 0;
};

}  // namespace torvex
