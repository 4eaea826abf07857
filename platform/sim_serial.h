#pragma once

#include "runtime.h"
#include "serial_device.h"
#include "serial_port.h"

#include <map>
#include <memory>

namespace platform {

// Simulated serial ports on a runtime (normally the virtual one): devices are
// attached to COM numbers, and every byte takes its line time in both
// directions, after the host's line settings.
class SimSerialSystem : public SerialSystem {
public:
    explicit SimSerialSystem(Runtime& runtime);
    ~SimSerialSystem() override;

    // The device stays owned by the caller and must outlive the system.
    void attach(int comNumber, SerialDevice& device);
    // A COM number that exists but has nothing connected (opens, never answers).
    void addEmptyPort(int comNumber);
    // Marks a port as held open by another program.
    void setBusy(int comNumber, bool busy);
    // What the driver and the adapter can hold on the way out, whatever size
    // the program asks for at open: real adapters and the kernel buffer from
    // a few KiB to far more. 0 (the default) takes the program's size.
    static constexpr int kUnlimitedQueue = -1;
    void setTransmitQueueLimit(int comNumber, int bytes);

    bool exists(int comNumber) override;
    std::unique_ptr<SerialPort> createPort() override;

    // Extra device latency between a byte's arrival and the device seeing it
    // is the device's own business; this is the wire.
    class Wire;

private:
    friend class SimSerialPort;
    Wire* wire(int comNumber);

    Runtime& runtime_;
    std::map<int, std::unique_ptr<Wire>> wires_;
};

}  // namespace platform
