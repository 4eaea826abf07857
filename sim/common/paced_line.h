#pragma once

#include "platform/serial_device.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace sim {

// Stands between a pseudo-terminal and a simulated device and gives the line
// a rate: a terminal passes bytes at once, a UART one character time each, at
// the rate and frame the host set. A byte from the host reaches the device
// when its stop bit would, the device's bytes reach the host the same way, so
// a program's time-outs and a loader's answer times play out as on a cable.
// Bytes are handed on in slices of at most kSliceUs, each at the time its last
// byte completes: the end of a burst comes on time without a wake-up per
// character. A host that sets no rate gets its bytes at once. While a byte
// from the host is handed on, the device sees the settings it was sent with:
// a host that changes its rate after its last byte left does not garble it.
class PacedLine : public platform::SerialDevice, public platform::DeviceLine {
public:
    // About a 16-byte UART FIFO at 115200 baud: coarse enough for few
    // wake-ups, fine enough that a device sees a long burst arrive as it goes.
    static constexpr int64_t kSliceUs = 1000;

    explicit PacedLine(platform::SerialDevice& device);
    ~PacedLine() override;
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    // From the line.
    void attach(platform::DeviceLine& line) override;
    void receive(uint8_t value) override;
    void hostOpened() override;
    void hostClosed() override;
    void controlLines(bool rts, bool dtr) override;

    // From the device.
    void send(const uint8_t* data, size_t size) override;
    using DeviceLine::send;
    platform::Runtime& runtime() override { return line_->runtime(); }
    platform::LineSettings hostSettings() const override;
    bool hostOpen() const override { return line_->hostOpen(); }

private:
    // A byte on the wire: when (ns on the runtime's clock) its stop bit
    // completes, and the host's settings it went with.
    struct Character {
        int64_t dueNs;
        uint8_t value;
        platform::LineSettings settings;
    };
    // One direction: its bytes, and when the wire is free again.
    struct Lane {
        std::deque<Character> bytes;
        int64_t wireFreeNs = 0;
        bool armed = false;
    };
    enum class Way { ToDevice, ToHost };

    Lane& lane(Way way) { return way == Way::ToDevice ? toDevice_ : toHost_; }
    static int64_t characterNs(const platform::LineSettings& settings);
    void queue(Way way, const uint8_t* data, size_t size);
    void arm(Way way);
    void deliverDue(Way way);
    void clear();

    platform::SerialDevice& device_;
    Lane toDevice_;
    Lane toHost_;
    const platform::LineSettings* handingOn_ = nullptr;  // while a byte reaches the device
    // Scheduled deliveries of an earlier session, or of a destroyed line, do
    // nothing.
    std::shared_ptr<uint64_t> session_ = std::make_shared<uint64_t>(0);
};

}  // namespace sim
