#pragma once

#include "runtime.h"
#include "serial_device.h"
#include "status.h"

#include <memory>
#include <string>

namespace platform {

// Serves a simulated device on a new pseudo-terminal in real time, on the Qt
// event loop: bytes a program writes to the terminal reach device.receive(),
// bytes the device sends can be read there. A symbolic link gives the
// terminal a stable name (e.g. for COMPORTS). The device learns when a
// program opens and closes the terminal; bytes sent while none has it open
// are lost, as on an unplugged cable. A pseudo-terminal carries no parity or
// data-bit setting (Linux forces 8 bits, no parity), only the rate.
class PtyHost : public DeviceLine {
public:
    PtyHost(Runtime& runtime, SerialDevice& device);
    ~PtyHost() override;

    // Creates the terminal and the link (an existing link is replaced; any
    // other file at linkPath is refused). A failure names linkPath.
    Status open(const std::string& linkPath);
    void close();
    std::string terminalPath() const;

    void send(const uint8_t* data, size_t size) override;
    using DeviceLine::send;
    Runtime& runtime() override { return runtime_; }
    // Read from the terminal's settings as the program on the other side set them.
    LineSettings hostSettings() const override;
    bool hostOpen() const override;

private:
    void watchForOpen();
    void drainInput();
    void hostGone();
    void discardUnreadReplies();
    void flushOutput();

    struct Impl;
    Runtime& runtime_;
    SerialDevice& device_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
