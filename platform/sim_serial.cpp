/*
 * Simulates serial lines on a Runtime. Each COM number maps to a Wire, which times both
 * directions, and SimSerialPort is the host's handle, opening one Wire exclusively. Bytes from
 * either side are scheduled with callAfterUs for the end of their character time, so they arrive
 * one after another at line rate, even during sleep(). A session counter, raised on every open and
 * close, lets callbacks from an earlier session drop their byte. Devices hear of opens, closes and
 * control-line changes through the Wire and the port.
 */
#include "sim_serial.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace platform {

// One simulated line between a host port and a device. Each direction is a
// shift register: a byte occupies the wire for its character time.
class SimSerialSystem::Wire : public DeviceLine {
public:
    // "Unlimited": more than any program writes, with room left for arithmetic.
    static constexpr int kUnlimitedBytes = 1 << 30;

    // The device gets its DeviceLine when the wire is built, before any host opens the port.
    Wire(Runtime& rt, SerialDevice* device) : rt_(rt), device_(device) {
        if (device_) device_->attach(*this);
    }

    // DeviceLine: device to host.
    void send(const uint8_t* data, size_t size) override {
        if (!hostOpen_) return;  // nobody listens: the bytes are lost
        for (size_t i = 0; i < size; ++i) {
            // Each byte takes the next free slot on the device-to-host direction, so a burst
            // arrives spaced by one character time per byte.
            const int64_t at = nextSlot(toHostBusyUntil_);
            const uint8_t b = data[i];
            // The session is captured so that a byte still in flight when the host closes or
            // reopens is dropped instead of reaching the new session.
            const uint64_t session = session_;
            rt_.callAfterUs(at - rt_.nowUs(), [this, b, session] {
                if (session != session_ || !hostOpen_) return;
                if (static_cast<int>(rx_.size()) < rxQueueSize_) rx_.push_back(b);  // else overrun
            });
        }
    }
    using DeviceLine::send;
    Runtime& runtime() override { return rt_; }
    LineSettings hostSettings() const override { return settings_; }
    bool hostOpen() const override { return hostOpen_; }

    // Host side.
    bool hostOpen_ = false;
    // Set only through setBusy; open() refuses the port while it is true.
    bool busyElsewhere_ = false;
    LineSettings settings_;
    int rxQueueSize_ = 2048;
    int txQueueSize_ = 2048;
    int txQueueLimit_ = 0;  // see setTransmitQueueLimit
    std::deque<uint8_t> rx_;
    // Host bytes that are scheduled but not yet handed to the device; bytesToSend() reports this
    // count and write() subtracts it from the queue size.
    int txPending_ = 0;
    uint64_t session_ = 0;

    // Host to device: the byte counts as pending until its slot ends, and is then passed to the
    // device's receive().
    void hostWrite(uint8_t b) {
        const int64_t at = nextSlot(toDeviceBusyUntil_);
        ++txPending_;
        const uint64_t session = session_;
        rt_.callAfterUs(at - rt_.nowUs(), [this, b, session] {
            // A stale callback skips the decrement because openByHost and closeByHost already
            // reset txPending_ to 0.
            if (session != session_) return;
            --txPending_;
            if (device_) device_->receive(b);
        });
    }

    void openByHost(const LineSettings& s, int rxq, int txq) {
        hostOpen_ = true;
        ++session_;
        settings_ = s;
        rxQueueSize_ = rxq;
        // kUnlimitedQueue gives kUnlimitedBytes, a positive limit replaces the program's size, and
        // 0 keeps txq; e.g. limit 0 with txq 2048 gives 2048, and limit 4096 gives 4096 whatever
        // txq is.
        txQueueSize_ = txQueueLimit_ == SimSerialSystem::kUnlimitedQueue ? kUnlimitedBytes
                       : txQueueLimit_ > 0                               ? txQueueLimit_
                                                                         : txq;
        rx_.clear();
        txPending_ = 0;
        // Both directions start idle now, so the first byte of the session arrives after exactly
        // one character time.
        toHostBusyUntil_ = toDeviceBusyUntil_ = rt_.nowUs();
        if (device_) device_->hostOpened();
    }

    void closeByHost() {
        hostOpen_ = false;
        ++session_;  // bytes still on the wire are lost
        rx_.clear();
        txPending_ = 0;
        if (device_) device_->hostClosed();
    }

    SerialDevice* device() const { return device_; }

private:
    // Character time in microseconds at the host's settings; at least 1 us.
    int64_t characterUs() const {
        // Example: 19200 baud and 10 bits per character give 1e6 * 10 / 19200 = 520.83, rounded to
        // 521 us; a baud below 1 is treated as 1.
        const double us = 1e6 * settings_.bitsPerCharacter() / std::max(settings_.baud, 1);
        return std::max<int64_t>(1, static_cast<int64_t>(std::llround(us)));
    }
    int64_t nextSlot(int64_t& busyUntil) {
        // A byte starts when the direction frees up or now, whichever is later, and ends one
        // character time after that; e.g. an idle line at 1000 us with 521 us characters gives
        // 1521, then 2042 for the next byte.
        busyUntil = std::max(busyUntil, rt_.nowUs()) + characterUs();
        return busyUntil;
    }

    Runtime& rt_;
    SerialDevice* device_;
    int64_t toHostBusyUntil_ = 0;
    int64_t toDeviceBusyUntil_ = 0;
};

// The host's handle on one Wire. It holds the Wire only while open, and the Wire's hostOpen_ flag
// is what keeps a second port object from opening the same COM number.
class SimSerialPort : public SerialPort {
public:
    SimSerialPort(SimSerialSystem& system, Runtime& rt) : system_(system), rt_(rt) {}
    // Destroying an open port closes it, which frees the Wire and tells the device hostClosed.
    ~SimSerialPort() override { close(); }

    bool open(int comNumber, const LineSettings& settings, int receiveQueue,
              int transmitQueue) override {
        if (wire_) {
            error_ = "port object already open";
            return false;
        }
        SimSerialSystem::Wire* w = system_.wire(comNumber);
        if (!w) {
            error_ = "no such port";
            return false;
        }
        if (w->hostOpen_ || w->busyElsewhere_) {
            error_ = "port is in use";
            return false;
        }
        // Queue sizes are checked only after the port is known to be free, so a port in use
        // reports that even when the sizes are also invalid.
        if (receiveQueue <= 0 || transmitQueue <= 0) {
            error_ = "invalid queue size";
            return false;
        }
        wire_ = w;
        com_ = comNumber;
        wire_->openByHost(settings, receiveQueue, transmitQueue);
        // The device learns the port object's current RTS and DTR right after hostOpened,
        // including values set before open() or kept from an earlier session.
        if (w->device()) w->device()->controlLines(rts_, dtr_);
        return true;
    }
    void close() override {
        if (!wire_) return;
        wire_->closeByHost();
        wire_ = nullptr;
        com_ = 0;
    }
    bool isOpen() const override { return wire_ != nullptr; }
    int comNumber() const override { return com_; }

    bool setLineSettings(const LineSettings& settings) override {
        if (!wire_) return false;
        // Only bytes scheduled from now on use the new character time; bytes already on the wire
        // keep their slots.
        wire_->settings_ = settings;
        return true;
    }
    LineSettings lineSettings() const override { return wire_ ? wire_->settings_ : LineSettings{}; }

    int bytesReceived() override { return wire_ ? static_cast<int>(wire_->rx_.size()) : 0; }
    int bytesToSend() override { return wire_ ? wire_->txPending_ : 0; }
    int transmitQueueSize() const override { return wire_ ? wire_->txQueueSize_ : 0; }

    int read(uint8_t* buffer, int max) override {
        if (!wire_) return 0;
        int n = 0;
        while (n < max && !wire_->rx_.empty()) {
            buffer[n++] = wire_->rx_.front();
            wire_->rx_.pop_front();
        }
        // The trace sees only the bytes actually taken, not everything waiting in rx_.
        if (n > 0 && trace_) trace_(TraceDirection::In, buffer, static_cast<size_t>(n));
        return n;
    }
    int write(const uint8_t* data, int size) override {
        if (!wire_) return 0;
        // Writes take only what fits: e.g. a 2048-byte queue with 2000 pending accepts 48 bytes of
        // a 100-byte write.
        const int room = std::max(0, wire_->txQueueSize_ - wire_->txPending_);
        const int n = std::min(size, room);
        for (int i = 0; i < n; ++i) wire_->hostWrite(data[i]);
        if (n > 0 && trace_) trace_(TraceDirection::Out, data, static_cast<size_t>(n));
        return n;
    }
    int readByteWait(int timeoutMs) override {
        // Polls in 1 ms sleeps, during which device events run but timers do not; it returns a
        // byte as soon as rx_ has one, and -1 after the time-out or when the port is closed.
        const int64_t end = rt_.nowMs() + timeoutMs;
        while (wire_ && wire_->rx_.empty() && rt_.nowMs() < end) rt_.sleep(1);
        uint8_t b;
        return read(&b, 1) == 1 ? b : -1;
    }

    bool hasControlLines() const override { return true; }
    void setRts(bool on) override {
        rts_ = on;
        // While the port is closed, the value is only stored and reaches the device at the next
        // open.
        if (wire_ && wire_->device()) wire_->device()->controlLines(rts_, dtr_);
    }
    void setDtr(bool on) override {
        dtr_ = on;
        if (wire_ && wire_->device()) wire_->device()->controlLines(rts_, dtr_);
    }
    void setTraceSink(TraceSink sink) override { trace_ = std::move(sink); }
    std::string errorText() const override { return error_; }

private:
    SimSerialSystem& system_;
    Runtime& rt_;
    SimSerialSystem::Wire* wire_ = nullptr;
    int com_ = 0;
    bool rts_ = false;
    bool dtr_ = false;
    TraceSink trace_;
    std::string error_;
};

SimSerialSystem::SimSerialSystem(Runtime& runtime) : runtime_(runtime) {}
SimSerialSystem::~SimSerialSystem() = default;

void SimSerialSystem::attach(int comNumber, SerialDevice& device) {
    // Attaching to a COM number that already has a wire replaces that wire and destroys the old
    // one.
    wires_[comNumber] = std::make_unique<Wire>(runtime_, &device);
}

void SimSerialSystem::addEmptyPort(int comNumber) {
    wires_[comNumber] = std::make_unique<Wire>(runtime_, nullptr);
}

void SimSerialSystem::setBusy(int comNumber, bool busy) {
    // An unknown COM number is ignored.
    if (Wire* w = wire(comNumber)) w->busyElsewhere_ = busy;
}

void SimSerialSystem::setTransmitQueueLimit(int comNumber, int bytes) {
    // openByHost reads the limit, so it applies from the next open onwards.
    if (Wire* w = wire(comNumber)) w->txQueueLimit_ = bytes;
}

bool SimSerialSystem::exists(int comNumber) {
    return wire(comNumber) != nullptr;
}

std::unique_ptr<SerialPort> SimSerialSystem::createPort() {
    return std::make_unique<SimSerialPort>(*this, runtime_);
}

SimSerialSystem::Wire* SimSerialSystem::wire(int comNumber) {
    auto it = wires_.find(comNumber);
    return it == wires_.end() ? nullptr : it->second.get();
}

}  // namespace platform
