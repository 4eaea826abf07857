#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace platform {

struct CanFrame {
    uint32_t id = 0;
    uint8_t type = 0;  // 0: standard frame, 11-bit identifier
    uint8_t length = 0;
    std::array<uint8_t, 8> data{};
};

// The four calls the programs make of a CAN adapter.
class CanAdapter {
public:
    static constexpr uint16_t kBitTiming500k = 0x001C;
    static constexpr uint32_t kStatusOk = 0;
    static constexpr uint32_t kStatusQueueEmpty = 0x20;
    static constexpr uint32_t kStatusNoAdapter = 0x10000;
    static constexpr uint32_t kStatusBusError = 0x20000;

    virtual ~CanAdapter() = default;
    // 0 when the adapter is ready.
    virtual uint32_t init(uint16_t bitTiming, int messageType) = 0;
    virtual uint32_t close() = 0;
    // kStatusOk: frame holds one frame. Bit kStatusQueueEmpty set: nothing
    // read, and with it kStatusNoAdapter when the adapter went away, or
    // kStatusBusError (once) when the controller reported a bus error (bus
    // off, error passive, a driver read error) since the last read.
    virtual uint32_t read(CanFrame& frame) = 0;
    virtual uint32_t write(const CanFrame& frame) = 0;

    // Frames the adapter or its driver reported lost since init (receive
    // overflows); 0 when it cannot tell.
    virtual uint64_t framesLost() const { return 0; }
};

// An adapter in process: frames injected by a simulator or a test are read
// back, frames written are kept for inspection.
class SimCanAdapter : public CanAdapter {
public:
    uint32_t init(uint16_t bitTiming, int messageType) override;
    uint32_t close() override;
    uint32_t read(CanFrame& frame) override;
    uint32_t write(const CanFrame& frame) override;

    void setPresent(bool present) { present_ = present; }
    // The adapter is pulled out: frames already queued are still read (as a
    // driver's own queue gives them), then read() says it went away until the
    // next init().
    void vanish();
    // The controller reports a bus error: read() says so once the queue is
    // drained, once.
    void raiseBusError() { busError_ = true; }
    // At most this many frames wait; those beyond are lost (0: no limit).
    void setQueueCapacity(size_t capacity) { capacity_ = capacity; }
    uint64_t framesLost() const override { return lost_; }
    bool isOpen() const { return open_; }
    // Frames arrive only while the adapter is initialised, as on a real bus.
    void inject(const CanFrame& frame);
    const std::deque<CanFrame>& written() const { return written_; }
    int initCount() const { return initCount_; }

    std::function<void(const CanFrame&)> onWrite;

private:
    bool present_ = true;
    bool open_ = false;
    bool gone_ = false;
    bool busError_ = false;
    size_t capacity_ = 0;
    uint64_t lost_ = 0;
    int initCount_ = 0;
    std::deque<CanFrame> received_;
    std::deque<CanFrame> written_;
};

}  // namespace platform
