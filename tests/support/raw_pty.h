#pragma once

// The far side of a simulator's pseudo-terminal as a test talks to it: a raw
// file descriptor at the simulator's rate, and a reply read with a limit.

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Generous: only reached when something is broken.
constexpr int kRawReplyMs = 5000;

// -1 when the path does not open.
inline int openRawPty(const std::string& path, speed_t speed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    struct termios t;
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Up to count bytes, whatever came within limitMs.
inline std::string readRawReply(int fd, size_t count, int limitMs = kRawReplyMs) {
    std::string out;
    QElapsedTimer t;
    t.start();
    while (out.size() < count && t.elapsed() < limitMs) {
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<size_t>(n));
        }
    }
    return out;
}

}  // namespace testsupport
