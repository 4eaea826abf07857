#include "pty_host.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// How often the terminal is checked for a program opening it while none has
// it open; a port is opened and written within a few ms, and 20 ms keeps the
// first request from waiting noticeably.
constexpr int kOpenPollMs = 20;
// Settings the terminal starts with, as the stator's line is set up.
constexpr speed_t kInitialSpeed = B19200;

// The kernel's termios with explicit rates (TCGETS2): glibc's termios cannot
// report non-standard rates such as 500000 or 923076.
struct KernelTermios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
const unsigned long kTcGets2 = _IOR('T', 0x2A, KernelTermios2);

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

int baudFromSpeed(speed_t speed) {
    struct Row {
        speed_t code;
        int baud;
    };
    static const Row rows[] = {
        {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
        {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
        {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
        {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
        {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
        {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
        {B1500000, 1500000}, {B2000000, 2000000},
    };
    for (const Row& r : rows)
        if (r.code == speed) return r.baud;
    return 0;
}

LineSettings settingsFrom(tcflag_t cflag, tcflag_t iflag, int baud) {
    LineSettings s;
    s.baud = baud;
    switch (cflag & CSIZE) {
        case CS5:
            s.dataBits = 5;
            break;
        case CS6:
            s.dataBits = 6;
            break;
        case CS7:
            s.dataBits = 7;
            break;
        default:
            s.dataBits = 8;
            break;
    }
    if (cflag & PARENB) s.parity = (cflag & PARODD) ? Parity::Odd : Parity::Even;
    s.stopBits = (cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    s.rtsCtsHandshake = (cflag & CRTSCTS) != 0;
    s.xonXoff = (iflag & (IXON | IXOFF)) != 0;
    return s;
}

}  // namespace

struct PtyHost::Impl {
    int master = -1;
    std::string terminalPath;
    std::string linkPath;
    bool hostOpen = false;
    std::string pendingOut;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
    std::unique_ptr<Timer> openWatch;
};

PtyHost::PtyHost(Runtime& runtime, SerialDevice& device)
    : runtime_(runtime), device_(device), impl_(std::make_unique<Impl>()) {
    device_.attach(*this);
}

PtyHost::~PtyHost() {
    close();
}

namespace {

// Refuses anything at linkPath but a symbolic link (which is replaced).
Status linkPathUsable(const std::string& linkPath) {
    struct stat st;
    if (::lstat(linkPath.c_str(), &st) != 0) {
        if (errno == ENOENT) return Status::done();
        return Status::failed(errnoText("cannot use " + linkPath));
    }
    if (S_ISLNK(st.st_mode)) return Status::done();
    return Status::failed(linkPath + " exists and is not a symbolic link");
}

// Opens the new terminal once in raw mode and closes it again: raw bytes pass
// unchanged, and the master now reports a hang-up until a program opens it.
Status prepareTerminal(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Status::failed(errnoText(path));
    struct termios t;
    bool ok = ::tcgetattr(fd, &t) == 0;
    if (ok) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, kInitialSpeed);
        ::cfsetospeed(&t, kInitialSpeed);
        ok = ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    Status result = ok ? Status::done() : Status::failed(errnoText("terminal settings of " + path));
    ::close(fd);
    return result;
}

// The link is made under a temporary name and renamed over linkPath, so a
// program never sees it half made; a failure names linkPath, the path asked
// for, not the temporary one.
Status replaceLink(const std::string& target, const std::string& linkPath) {
    const std::string temp = linkPath + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0)
        return Status::failed(errnoText("cannot create " + linkPath));
    if (::rename(temp.c_str(), linkPath.c_str()) != 0) {
        Status failed = Status::failed(errnoText("cannot create " + linkPath));
        ::unlink(temp.c_str());
        return failed;
    }
    return Status::done();
}

}  // namespace

Status PtyHost::open(const std::string& linkPath) {
    if (impl_->master >= 0) return Status::failed("terminal already open");
    if (Status s = linkPathUsable(linkPath); !s) return s;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) return Status::failed(errnoText("posix_openpt"));
    char name[256];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        Status failed = Status::failed(errnoText("pseudo-terminal set-up"));
        ::close(master);
        return failed;
    }
    Status made = prepareTerminal(name);
    if (made) made = replaceLink(name, linkPath);
    if (!made) {
        ::close(master);
        return made;
    }

    impl_->master = master;
    impl_->terminalPath = name;
    impl_->linkPath = linkPath;
    impl_->hostOpen = false;
    impl_->readNotifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
    impl_->readNotifier->setEnabled(false);
    QObject::connect(impl_->readNotifier.get(), &QSocketNotifier::activated,
                     [this] { drainInput(); });
    impl_->writeNotifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Write);
    impl_->writeNotifier->setEnabled(false);
    QObject::connect(impl_->writeNotifier.get(), &QSocketNotifier::activated,
                     [this] { flushOutput(); });
    impl_->openWatch = runtime_.createTimer(kOpenPollMs, false);
    impl_->openWatch->onTimer = [this] { watchForOpen(); };
    impl_->openWatch->start();
    return Status::done();
}

void PtyHost::close() {
    if (impl_->master < 0) return;
    impl_->openWatch.reset();
    impl_->readNotifier.reset();
    impl_->writeNotifier.reset();
    ::close(impl_->master);
    impl_->master = -1;
    // Remove the link only while it still names our terminal; another
    // simulator may have taken the name over since.
    char target[256];
    const ssize_t n = ::readlink(impl_->linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == impl_->terminalPath)
        ::unlink(impl_->linkPath.c_str());
    const bool wasOpen = impl_->hostOpen;
    impl_->hostOpen = false;
    impl_->pendingOut.clear();
    impl_->terminalPath.clear();
    impl_->linkPath.clear();
    if (wasOpen) device_.hostClosed();
}

std::string PtyHost::terminalPath() const {
    return impl_->terminalPath;
}

bool PtyHost::hostOpen() const {
    return impl_->hostOpen;
}

void PtyHost::send(const uint8_t* data, size_t size) {
    if (!impl_->hostOpen || size == 0) return;  // nobody listens: the bytes are lost
    impl_->pendingOut.append(reinterpret_cast<const char*>(data), size);
    flushOutput();
}

LineSettings PtyHost::hostSettings() const {
    if (impl_->master < 0) return LineSettings{};
    KernelTermios2 t2;
    if (::ioctl(impl_->master, kTcGets2, &t2) == 0)
        return settingsFrom(t2.c_cflag, t2.c_iflag, static_cast<int>(t2.c_ospeed));
    struct termios t;
    if (::tcgetattr(impl_->master, &t) != 0) return LineSettings{};
    return settingsFrom(t.c_cflag, t.c_iflag, baudFromSpeed(::cfgetospeed(&t)));
}

void PtyHost::watchForOpen() {
    if (impl_->master < 0) return;
    struct pollfd p = {impl_->master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return;
    if (!(p.revents & POLLHUP)) {
        impl_->hostOpen = true;
        impl_->openWatch->stop();
        device_.hostOpened();
        impl_->readNotifier->setEnabled(true);
        drainInput();
    } else if (p.revents & POLLIN) {
        drainInput();  // a program came and went between two checks
    }
}

void PtyHost::drainInput() {
    uint8_t buffer[256];
    while (impl_->master >= 0) {
        const ssize_t n = ::read(impl_->master, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n && impl_->master >= 0; ++i) device_.receive(buffer[i]);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        // EIO (or end of file): the last program closed the terminal.
        if (impl_->hostOpen) hostGone();
        return;
    }
}

void PtyHost::hostGone() {
    impl_->hostOpen = false;
    impl_->readNotifier->setEnabled(false);
    impl_->writeNotifier->setEnabled(false);
    impl_->pendingOut.clear();
    discardUnreadReplies();
    device_.hostClosed();
    if (impl_->openWatch) impl_->openWatch->start();
}

// Bytes we sent that the program did not read before closing would greet the
// next program; the terminal keeps them, so flush them from its side.
void PtyHost::discardUnreadReplies() {
    const int fd = ::open(impl_->terminalPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    ::tcflush(fd, TCIOFLUSH);
    ::close(fd);
}

void PtyHost::flushOutput() {
    std::string& out = impl_->pendingOut;
    while (!out.empty() && impl_->master >= 0) {
        const ssize_t n = ::write(impl_->master, out.data(), out.size());
        if (n > 0) {
            out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        out.clear();  // the program is gone; the read side notices
    }
    if (impl_->writeNotifier) impl_->writeNotifier->setEnabled(!out.empty());
}

}  // namespace platform
