#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

struct LineSettings {
    int baud = 19200;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool rtsCtsHandshake = false;
    bool dtrDsrHandshake = false;
    bool xonXoff = false;

    // Bits on the wire per character (start + data + parity + stop).
    double bitsPerCharacter() const;
};

enum class TraceDirection { In, Out };
using TraceSink = std::function<void(TraceDirection, const uint8_t* data, size_t size)>;

// One serial port, opened by COM number (1 = COM1). Reads never block unless
// they say so; writes are queued and leave at line rate.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Exclusive: a port held open elsewhere fails to open.
    virtual bool open(int comNumber, const LineSettings& settings, int receiveQueue,
                      int transmitQueue) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int comNumber() const = 0;

    virtual bool setLineSettings(const LineSettings& settings) = 0;
    virtual LineSettings lineSettings() const = 0;

    // Bytes waiting in the receive queue.
    virtual int bytesReceived() = 0;
    // Bytes not yet on the wire: the port's own queue and what the driver or
    // adapter still holds. A wait that follows a transmission starts when this
    // is 0, not when the last byte was queued.
    virtual int bytesToSend() = 0;
    // Free space of the transmit queue; the driver's bytes count against it, so
    // a writer cannot pile more than the queue's size ahead of the wire.
    int writeSpace() { return transmitQueueSize() - bytesToSend(); }
    virtual int transmitQueueSize() const = 0;

    // Takes up to max bytes that are already here; returns how many.
    virtual int read(uint8_t* buffer, int max) = 0;
    // Queues bytes for sending, at most writeSpace(); returns how many were taken.
    virtual int write(const uint8_t* data, int size) = 0;
    int write(const std::string& text) {
        return write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    }
    // One byte, waiting at most timeoutMs (timers do not fire meanwhile);
    // -1 when none came.
    virtual int readByteWait(int timeoutMs) = 0;

    // Modem control lines. Ports without them (pseudo-terminals) return false
    // from hasControlLines() and ignore the calls.
    virtual bool hasControlLines() const = 0;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;

    // Sees every byte that goes in and out, e.g. for a trace file.
    virtual void setTraceSink(TraceSink sink) = 0;

    // Text of the last failure, for logs.
    virtual std::string errorText() const = 0;
};

// The serial ports of a machine: which COM numbers exist, and new port objects.
class SerialSystem {
public:
    virtual ~SerialSystem() = default;
    virtual bool exists(int comNumber) = 0;
    virtual std::unique_ptr<SerialPort> createPort() = 0;
};

}  // namespace platform
