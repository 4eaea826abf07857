/*
 * Helpers that let tests speak the chip's byte protocol to a ChipSimulator without hardware or
 * real time. ChipLink owns a VirtualRuntime, a SimSerialSystem with the chip attached as COM 3,
 * and the host-side port. Tests call exchange to write, advance virtual time and collect the
 * reply. The request builders put the 01 announce and a command byte before little-endian address
 * and count fields.
 */
#pragma once

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/chip/chip_simulator.h"
#include "sim/chip/hex_text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chiptest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A chip simulator on a simulated COM port on virtual time, driven as a host would.
struct ChipLink {
    static constexpr int kCom = 3;

    // Members are destroyed in reverse order, so the port goes before the chip it talks to, and
    // the runtime goes last.
    platform::VirtualRuntime rt;
    platform::SimSerialSystem serial{rt};
    std::unique_ptr<sim::ChipSimulator> chip;
    std::unique_ptr<platform::SerialPort> port;

    explicit ChipLink(const sim::ChipOptions& options, int baud = 9600) {
        chip = std::make_unique<sim::ChipSimulator>(options);
        serial.attach(kCom, *chip);
        port = serial.createPort();
        // Opening the port resets the chip into its boot ROM, with the host at the given rate.
        open(baud);
    }

    void open(int baud) {
        platform::LineSettings s;
        s.baud = baud;
        port->open(kCom, s, 4096, 4096);
    }

    void setBaud(int baud) {
        // Keeps parity and the other line settings, changing only the rate.
        platform::LineSettings s = port->lineSettings();
        s.baud = baud;
        port->setLineSettings(s);
    }

    // Sends the bytes, lets the line run for ms of virtual time and returns
    // everything that came back.
    Bytes exchange(const Bytes& out, int ms = 200) {
        port->write(out.data(), static_cast<int>(out.size()));
        rt.advance(ms);
        return readAll();
    }

    Bytes readAll() {
        // Takes exactly what is waiting, so nothing is left over for the next exchange.
        Bytes in(static_cast<size_t>(port->bytesReceived()));
        if (!in.empty()) port->read(in.data(), static_cast<int>(in.size()));
        return in;
    }

    bool logHas(const std::string& part) const {
        for (const std::string& line : chip->requestLog())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

inline sim::ChipOptions device(int code) {
    sim::ChipOptions o;
    o.deviceCode = code;
    return o;
}

inline Bytes le32(uint32_t v) {
    // 0x040000 becomes 00 00 04 00.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

inline uint16_t sum16(const Bytes& data) {
    uint16_t s = 0;
    // Wraps at 16 bits, matching the checksum the chip returns.
    for (uint8_t b : data) s = static_cast<uint16_t>(s + b);
    return s;
}

inline Bytes checksumBytes(const Bytes& data) {
    const uint16_t s = sum16(data);
    return {uint8_t(s & 0xFF), uint8_t(s >> 8)};
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Byte-command requests as the host sends them, announce included.
inline Bytes readRequest(uint32_t address, uint16_t count) {
    // Address 0x040000 with count 2 gives 01 02 00 00 04 00 02 00.
    return cat({{0x01, 0x02}, le32(address), {uint8_t(count), uint8_t(count >> 8)}});
}
inline Bytes writeRequest(uint32_t address, const Bytes& data) {
    const auto n = static_cast<uint16_t>(data.size());
    // The two-byte count field holds the data length, and the data follows it.
    return cat({{0x01, 0x03}, le32(address), {uint8_t(n), uint8_t(n >> 8)}, data});
}
inline Bytes callRequest(uint32_t address) {
    // A call carries no count: just 01 04 and the address.
    return cat({{0x01, 0x04}, le32(address)});
}

}  // namespace chiptest
