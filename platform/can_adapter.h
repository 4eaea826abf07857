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

    virtual ~CanAdapter() = default;
    // 0 when the adapter is ready.
    virtual uint32_t init(uint16_t bitTiming, int messageType) = 0;
    virtual uint32_t close() = 0;
    // kStatusQueueEmpty when nothing is queued; otherwise frame holds one frame.
    virtual uint32_t read(CanFrame& frame) = 0;
    virtual uint32_t write(const CanFrame& frame) = 0;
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
    bool isOpen() const { return open_; }
    // Frames arrive only while the adapter is initialised, as on a real bus.
    void inject(const CanFrame& frame);
    const std::deque<CanFrame>& written() const { return written_; }
    int initCount() const { return initCount_; }

    std::function<void(const CanFrame&)> onWrite;

private:
    bool present_ = true;
    bool open_ = false;
    int initCount_ = 0;
    std::deque<CanFrame> received_;
    std::deque<CanFrame> written_;
};

}  // namespace platform
