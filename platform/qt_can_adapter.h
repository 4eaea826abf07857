#pragma once

#include "can_adapter.h"
#include "runtime.h"

#include <memory>
#include <string>

class QCanBusDevice;
class QCanBusFrame;

namespace platform {

// A CAN adapter through Qt Serial Bus. The device is named "plugin:interface",
// e.g. "socketcan:can0", "peakcan:usb0" or "virtualcan:can0". Nothing is
// loaded until init(); a missing adapter leaves kStatusNoAdapter and
// lastError() "No CAN adapter <name>: <why>".
class QtCanAdapter : public CanAdapter {
public:
    // How long init() waits for an asynchronous connect (virtualcan starts its
    // loopback server on the first connect).
    static constexpr int kConnectTimeoutMs = 2000;

    QtCanAdapter(Runtime& runtime, std::string deviceName);
    ~QtCanAdapter() override;

    uint32_t init(uint16_t bitTiming, int messageType) override;
    uint32_t close() override;
    uint32_t read(CanFrame& frame) override;
    uint32_t write(const CanFrame& frame) override;
    uint64_t framesLost() const override { return lost_; }

    const std::string& deviceName() const { return deviceName_; }
    const std::string& lastError() const { return error_; }

    // Splits "plugin:interface"; a name without ":" means SocketCAN.
    static std::pair<std::string, std::string> splitName(const std::string& name);

private:
    bool createAndConnect(uint16_t bitTiming);
    void fail(const std::string& why);
    void noteErrorFrame(const QCanBusFrame& frame);

    Runtime& runtime_;
    std::string deviceName_;
    std::string error_;
    std::unique_ptr<QCanBusDevice> device_;
    uint64_t lost_ = 0;
    // A driver error or a bus error frame not yet reported by read().
    bool busError_ = false;
};

}  // namespace platform
