#pragma once

#include "platform/serial_device.h"
#include "platform/status.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

// Stands between a line and a simulated device and appends every byte that
// passes, both ways, to a file, in bursts:
//        0.000 opened
//       12.310 in  24 31 31 30 1B
//       15.655 out 26 31 31 30 20 20 20 20 31 30 30 30 31 0D
// Time in ms since the trace was attached to its line; "in" is towards the
// device. A burst ends when the direction changes, after kBurstGapUs of
// quiet or after kBytesPerLine bytes.
class ByteTrace : public platform::SerialDevice, public platform::DeviceLine {
public:
    // Bytes of one direction closer together than this belong to one burst:
    // longer than a character at 1200 baud (8.3 ms), shorter than any reply latency
    // that matters.
    static constexpr int64_t kBurstGapUs = 10000;
    static constexpr int kBytesPerLine = 16;  // one line stays readable

    explicit ByteTrace(platform::SerialDevice& device);
    ~ByteTrace() override;
    ByteTrace(const ByteTrace&) = delete;
    ByteTrace& operator=(const ByteTrace&) = delete;

    // Appends to path from now on.
    platform::Status appendToFile(const std::string& path);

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
    platform::LineSettings hostSettings() const override { return line_->hostSettings(); }
    bool hostOpen() const override { return line_->hostOpen(); }

private:
    enum class Direction { None, In, Out };
    void byte(Direction direction, uint8_t value);
    void event(const std::string& what);
    std::string newLine() const;
    std::string stamp() const;
    void write(const std::string& text);

    platform::SerialDevice& device_;
    std::FILE* file_ = nullptr;
    int64_t startUs_ = 0;
    Direction burst_ = Direction::None;
    int64_t lastByteUs_ = 0;
    int burstBytes_ = 0;
    bool lineOpen_ = false;  // a line is started and not yet ended by a newline
};

}  // namespace sim
