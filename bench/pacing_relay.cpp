#include "pacing_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace benchsupport {

namespace {

// Longest sleep of the relay when nothing is due: how soon it sees a stop.
constexpr int64_t kIdleNs = 20'000'000;
// Pause when a terminal reports a hang-up, so a gone device does not spin.
constexpr int64_t kHangUpNs = 1'000'000;
// A UART's bits leave on time; the kernel's default 50 us slack would hold
// back each character's delivery.
constexpr unsigned long kTimerSlackNs = 1000;
// What a timed wake-up comes late by here, mostly; the end of a burst is
// waited for on the CPU from this long before it.
constexpr int64_t kLeadNs = 100'000;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool makeRaw(int fd, speed_t speed) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    if (speed != 0) cfsetspeed(&t, speed);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

speed_t speedCode(int baud) {
    switch (baud) {
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        default:
            return 0;
    }
}

// One direction of the line: a UART that takes bytes into its FIFO when there
// is room and hands each on once its character time on the wire has passed.
struct Lane {
    int from;
    int to;
    int fifoBytes;
    std::deque<std::pair<int64_t, uint8_t>> fifo;  // when a byte is through, the byte
    std::string arrived;  // through the wire, not yet taken by the receiving terminal
    int64_t wireFreeNs = 0;

    int room() const {
        if (!arrived.empty()) return 0;  // the receiver is full: hold the line
        return fifoBytes - static_cast<int>(fifo.size());
    }
    void take(int64_t now, int64_t characterNs) {
        uint8_t buffer[PacingRelay::kMaxFifoBytes];
        const int want = room();
        if (want <= 0) return;
        const ssize_t n = ::read(from, buffer, static_cast<size_t>(want));
        for (ssize_t i = 0; i < n; ++i) {
            wireFreeNs = std::max(wireFreeNs, now) + characterNs;
            fifo.emplace_back(wireFreeNs, buffer[i]);
        }
    }
    void deliver(int64_t now) {
        while (!fifo.empty() && fifo.front().first <= now) {
            arrived.push_back(static_cast<char>(fifo.front().second));
            fifo.pop_front();
        }
        if (arrived.empty()) return;
        const ssize_t n = ::write(to, arrived.data(), arrived.size());
        if (n > 0) arrived.erase(0, static_cast<size_t>(n));
    }
    // The byte due next ends what the FIFO holds: the receiver's timing
    // counts from it, so it is handed on at its time, not a wake-up later.
    bool endsBurst() const { return fifo.size() == 1; }
    void awaitBurstEnd(int64_t now) const {
        if (!endsBurst() || fifo.front().first - now > kLeadNs) return;
        while (nowNs() < fifo.front().first) {
        }
    }
    // Nanoseconds until the relay must look again, kIdleNs when nothing is due.
    int64_t wakeInNs(int64_t now) const {
        const int64_t due = dueInNs(now);
        return endsBurst() ? std::max<int64_t>(0, due - kLeadNs) : due;
    }
    // Nanoseconds until something is due, kIdleNs when nothing is.
    int64_t dueInNs(int64_t now) const {
        if (!arrived.empty()) return kHangUpNs;
        if (fifo.empty()) return kIdleNs;
        return std::max<int64_t>(0, fifo.front().first - now);
    }
};

}  // namespace

PacingRelay::~PacingRelay() {
    stop();
}

bool PacingRelay::start(const std::string& programLink, const std::string& devicePath,
                        int deviceBaud, double charactersPerSecond, std::string* error,
                        int fifoBytes) {
    stop();
    if (fifoBytes < 1 || fifoBytes > kMaxFifoBytes) {
        *error = "FIFO of " + std::to_string(fifoBytes) + " bytes";
        return false;
    }
    fifoBytes_ = fifoBytes;
    characterNs_ = static_cast<int64_t>(1e9 / charactersPerSecond);
    programMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (programMaster_ < 0 || grantpt(programMaster_) != 0 || unlockpt(programMaster_) != 0) {
        *error = errnoText("posix_openpt");
        stop();
        return false;
    }
    const char* slaveName = ptsname(programMaster_);
    programSlave_ = slaveName ? ::open(slaveName, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    if (programSlave_ < 0 || !makeRaw(programSlave_, speedCode(deviceBaud))) {
        *error = errnoText("program terminal");
        stop();
        return false;
    }
    std::remove(programLink.c_str());
    if (::symlink(slaveName, programLink.c_str()) != 0) {
        *error = errnoText("link " + programLink);
        stop();
        return false;
    }
    link_ = programLink;
    device_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device_ < 0 || !makeRaw(device_, speedCode(deviceBaud))) {
        *error = errnoText("device terminal " + devicePath);
        stop();
        return false;
    }
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void PacingRelay::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&programMaster_, &programSlave_, &device_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!link_.empty()) std::remove(link_.c_str());
    link_.clear();
}

void PacingRelay::run() {
    ::prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    Lane lanes[2] = {{programMaster_, device_, fifoBytes_, {}, {}, 0},
                     {device_, programMaster_, fifoBytes_, {}, {}, 0}};
    while (running_) {
        for (const Lane& lane : lanes) lane.awaitBurstEnd(nowNs());
        int64_t now = nowNs();
        for (Lane& lane : lanes) {
            lane.deliver(now);
            lane.take(now, characterNs_);
        }
        pollfd fds[2];
        int64_t waitNs = kIdleNs;
        for (int i = 0; i < 2; ++i) {
            fds[i] = {lanes[i].from, static_cast<short>(lanes[i].room() > 0 ? POLLIN : 0), 0};
            waitNs = std::min(waitNs, lanes[i].wakeInNs(now));
        }
        const timespec wait{static_cast<time_t>(waitNs / 1'000'000'000),
                            static_cast<long>(waitNs % 1'000'000'000)};
        ppoll(fds, 2, &wait, nullptr);
        for (const pollfd& p : fds) {
            if (p.revents & (POLLHUP | POLLERR)) {
                const timespec pause{0, static_cast<long>(kHangUpNs)};
                nanosleep(&pause, nullptr);
                break;
            }
        }
    }
}

}  // namespace benchsupport
