#pragma once

// A serial line in real time between two pseudo-terminals: what a program
// writes to one terminal reaches a device's terminal, and back, no faster than
// a UART at the given character rate (960 characters/s for 9600 baud, 8N1).
// Like a UART it takes bytes from the kernel only as its transmit FIFO (16
// bytes, or a USB adapter's larger buffer) has room, so a program's excess
// waits in the kernel's terminal queue, where a real port's would wait.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace benchsupport {

class PacingRelay {
public:
    static constexpr int kFifoBytes = 16;       // a 16550 UART's
    static constexpr int kMaxFifoBytes = 4096;  // the most a start() takes

    PacingRelay() = default;
    ~PacingRelay();
    PacingRelay(const PacingRelay&) = delete;
    PacingRelay& operator=(const PacingRelay&) = delete;

    // Makes the program's terminal, linked at programLink, opens the device's
    // terminal at devicePath (set raw, at deviceBaud) and starts relaying
    // through a FIFO of fifoBytes (1..kMaxFifoBytes) each way. False with
    // *error set on failure.
    bool start(const std::string& programLink, const std::string& devicePath, int deviceBaud,
               double charactersPerSecond, std::string* error, int fifoBytes = kFifoBytes);
    void stop();

private:
    void run();

    int programMaster_ = -1;
    int programSlave_ = -1;  // held open: the program may close and reopen its end
    int device_ = -1;
    std::string link_;
    int64_t characterNs_ = 0;
    int fifoBytes_ = kFifoBytes;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace benchsupport
