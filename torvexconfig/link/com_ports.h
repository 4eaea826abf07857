#pragma once

#include "platform/com_map.h"
#include "platform/serial_port.h"

#include <memory>
#include <string>
#include <vector>

namespace torvex {

// Which port to open and how: what a COM settings dialog holds.
struct PortSetup {
    static constexpr int kDefaultBufferSize = 2048;
    int PortNumber = 0;
    platform::LineSettings LineSettings;
    int RecvBufferSize = kDefaultBufferSize;
    int XmitBufferSize = kDefaultBufferSize;
};

// An open port, or none (the invalid handle).
using PortHandle = std::unique_ptr<platform::SerialPort>;

// The four port operations. Ports are numbered from 0 (COM1) to 8 (COM9):
// the device name is "COM" and one digit.
class ComPorts {
public:
    // The line always runs at this rate, whatever the settings say.
    static constexpr int kLineBaud = 19200;
    static constexpr int kHighestPortNumber = 8;

    explicit ComPorts(platform::SerialSystem& system) : system_(system) {}

    static std::string portName(int n);

    bool ProbeComPort(int n) const;
    // Null when the port does not exist, is in use or refuses the settings.
    PortHandle OpenComPort(int n, const platform::LineSettings& settings, int receiveQueue,
                           int transmitQueue) const;
    bool CloseComPort(PortHandle& handle) const;
    // Both 0 when there is no open port.
    static void GetComQueues(platform::SerialPort* handle, int& received, int& toSend);

    platform::SerialSystem& system() { return system_; }

private:
    platform::SerialSystem& system_;
};

// What keeps ports of an explicit COM map out of the port lists, one line
// each: entries that could not be read, devices that do not exist, numbers
// past COM9. Empty when all is well or the default rule is in use.
std::vector<std::string> comMapProblems(const platform::ComPortMap& map,
                                        platform::SerialSystem& system);

}  // namespace torvex
