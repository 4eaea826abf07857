/*
 * Maps the zero-based port numbers the dialogs use onto the one-based COM numbers of the serial
 * system, and wraps opening, closing and queue counts on its ports. comMapProblems checks an
 * explicit COM map against the same limits: only entries 1 to 9 that name an existing device can
 * become list entries.
 */
#include "com_ports.h"

namespace torvex {

std::string ComPorts::portName(int n) {
    // n is expected in 0..8, so the name has one digit: 0 gives "COM1" and 8 gives "COM9".
    return "COM" + std::string(1, static_cast<char>('1' + n));
}

bool ComPorts::ProbeComPort(int n) const {
    // The system counts from 1, so port 0 is looked up as COM 1.
    return n >= 0 && n <= kHighestPortNumber && system_.exists(n + 1);
}

PortHandle ComPorts::OpenComPort(int n, const platform::LineSettings& settings, int receiveQueue,
                                 int transmitQueue) const {
    if (n < 0 || n > kHighestPortNumber) return nullptr;
    platform::LineSettings line = settings;  // the caller's record stays as it is
    // The copy's baud is forced to 19200 whatever was chosen. The port is then opened as COM n+1
    // with the given queue sizes.
    line.baud = kLineBaud;
    PortHandle port = system_.createPort();
    if (!port->open(n + 1, line, receiveQueue, transmitQueue)) return nullptr;
    return port;
}

bool ComPorts::CloseComPort(PortHandle& handle) const {
    // An absent or already closed handle gives false and leaves the pointer as it is; otherwise
    // the port is closed and the handle emptied.
    if (!handle || !handle->isOpen()) return false;
    handle->close();
    handle.reset();
    return true;
}

void ComPorts::GetComQueues(platform::SerialPort* handle, int& received, int& toSend) {
    if (!handle || !handle->isOpen()) {
        received = toSend = 0;
        return;
    }
    received = handle->bytesReceived();
    toSend = handle->bytesToSend();
}

std::vector<std::string> comMapProblems(const platform::ComPortMap& map,
                                        platform::SerialSystem& system) {
    std::vector<std::string> problems;
    if (!map.isExplicit()) return problems;
    for (const std::string& entry : map.malformed())
        problems.push_back(map.sourceText() + ": cannot read the entry \"" + entry +
                           "\" (write entries as 1=/dev/ttyUSB0)");
    for (const auto& [com, path] : map.entries()) {
        // Map entries are COM numbers counted from 1, so anything above 9 lies past the zero-based
        // limit of 8.
        if (com > ComPorts::kHighestPortNumber + 1)
            problems.push_back(map.explain(com) + ", but only COM1 to COM9 can be chosen");
        else if (!system.exists(com))
            problems.push_back(map.explain(com) + ", but there is no such device");
    }
    if (map.entries().empty())
        problems.push_back(map.sourceText() +
                           " names no port, and it replaces the default rule: no COM port is "
                           "offered");
    return problems;
}

}  // namespace torvex
