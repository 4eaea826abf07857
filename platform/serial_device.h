#pragma once

#include "runtime.h"
#include "serial_port.h"

#include <cstdint>
#include <string>

namespace platform {

// The device's side of a serial line: what a simulator may do with it.
class DeviceLine {
public:
    virtual ~DeviceLine() = default;
    // Queues bytes towards the host; they arrive at line rate.
    virtual void send(const uint8_t* data, size_t size) = 0;
    void send(const std::string& text) {
        send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    virtual Runtime& runtime() = 0;
    // The host's line settings (meaningful while the host has the port open).
    virtual LineSettings hostSettings() const = 0;
    virtual bool hostOpen() const = 0;
};

// A simulated device on a serial line. The same object serves the in-process
// simulated port (virtual time) and a pseudo-terminal (real time).
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Called once before any traffic.
    virtual void attach(DeviceLine& line) { line_ = &line; }
    // One byte from the host, as it completes on the wire.
    virtual void receive(uint8_t byte) = 0;
    virtual void hostOpened() {}
    virtual void hostClosed() {}
    virtual void controlLines(bool rts, bool dtr) {}

protected:
    DeviceLine* line_ = nullptr;
};

}  // namespace platform
