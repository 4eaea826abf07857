// The pseudo-terminal host in real time on the Qt event loop, driven from
// a plain file descriptor as any program would.

#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <asm/termbits.h>  // TCSETS2 and BOTHER, for a rate glibc cannot set
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace {

// Generous bound for a real-time hand-over that normally takes a few ms.
constexpr int kWaitMs = 3000;

// Records what it receives and answers every "?" with "!".
class ProbeDevice : public platform::SerialDevice {
public:
    // Each byte is appended as a char, so `received` keeps NUL and 0xFF exactly as sent. A '?'
    // sends "!" back at once through the line, which lets a test check the path back to the
    // program while it still holds the terminal.
    void receive(uint8_t byte) override {
        received += static_cast<char>(byte);
        if (byte == '?') line_->send(std::string("!"));
    }
    // These counters let a test wait until the host has seen a program open or close the terminal
    // a given number of times.
    void hostOpened() override { ++opened; }
    void hostClosed() override { ++closed; }
    platform::DeviceLine* line() { return line_; }

    std::string received;
    int opened = 0;
    int closed = 0;
};

// Checks `done` first, so a condition that already holds returns true without pumping. Between
// checks it runs a nested event loop for about 2 ms so the host's timers and notifiers can fire.
// It returns false once more than timeoutMs have passed with `done` still false.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The limit is checked only before each pump, so the wait can run over timeoutMs by one 2
        // ms slice.
        if (t.elapsed() > timeoutMs) return false;
        QEventLoop loop;
        // With `loop` as its context, the single shot ends this exec() and cannot fire on a loop
        // that no longer exists.
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Reads what the device sent, pumping the event loop meanwhile.
std::string readFor(int fd, size_t count) {
    // `out` is captured by reference, so bytes build up across every call of the predicate.
    std::string out;
    pumpUntil([&] {
        // A zero timeout keeps poll from blocking, so the event loop keeps serving the host
        // between reads.
        struct pollfd p = {fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // End of file or an error such as EAGAIN on the non-blocking descriptor ends this
            // drain; the next pump tries again.
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        // The check is at least `count`, not exactly: bytes read past it are returned too, so an
        // exact comparison also catches surplus output that arrived in time.
        return out.size() >= count;
    });
    return out;
}

// readlink adds no terminating NUL, so the length it returns builds the string. A path that is no
// link, or cannot be read, gives an empty string; a target of 256 bytes or more comes back cut at
// 256.
std::string linkTarget(const std::string& path) {
    char buf[256];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

class PtyHostTest : public ::testing::Test {
protected:
    // Paths inside the fixture's temporary directory, which is removed with the fixture after each
    // test.
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    platform::QtRuntime rt;
    ProbeDevice device;
    // Members are built in declaration order and destroyed in reverse, so `host` comes after `rt`
    // and `device` and is gone before either of them.
    platform::PtyHost host{rt, device};
};

}  // namespace

TEST_F(PtyHostTest, LinkIsCreatedReplacedAndRemoved) {
    const std::string link = path("tty");
    // A stale link at the path must be replaced, not make open fail.
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);  // a stale link from an earlier run
    const platform::Status opened = host.open(link);
    ASSERT_TRUE(opened) << opened.reason();
    EXPECT_EQ(linkTarget(link), host.terminalPath());
    EXPECT_EQ(host.terminalPath().rfind("/dev/pts/", 0), 0u);
    host.close();
    struct stat st;
    // lstat looks at the link itself rather than its target, so it fails only once close has
    // removed the link.
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
}

TEST_F(PtyHostTest, ARegularFileAtTheLinkPathIsRefusedAndKept) {
    const std::string file = path("tty");
    { std::ofstream(file) << "keep me"; }
    const platform::Status opened = host.open(file);
    EXPECT_FALSE(opened);
    // The refusal names the path that was asked for.
    EXPECT_NE(opened.reason().find(file), std::string::npos);
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(PtyHostTest, ALinkInAMissingDirectoryIsRefusedNamingThePathAsked) {
    const std::string link = path("missing") + "/tty";
    const platform::Status opened = host.open(link);
    ASSERT_FALSE(opened);
    // The message starts with the path exactly as given, and no path containing ".new-" shows up
    // in it.
    EXPECT_EQ(opened.reason().rfind("cannot create " + link + ": ", 0), 0u) << opened.reason();
    EXPECT_EQ(opened.reason().find(".new-"), std::string::npos) << opened.reason();
    // A failed open leaves no terminal path behind.
    EXPECT_TRUE(host.terminalPath().empty());
}

// The second host repoints the shared link; closing the first host must not remove a link that now
// leads to another terminal.
TEST_F(PtyHostTest, ALinkTakenOverByAnotherHostIsLeftAlone) {
    const std::string link = path("tty");
    const platform::Status opened = host.open(link);
    ASSERT_TRUE(opened) << opened.reason();
    ProbeDevice other;
    platform::PtyHost second(rt, other);
    const platform::Status secondOpened = second.open(link);
    ASSERT_TRUE(secondOpened) << secondOpened.reason();
    host.close();
    EXPECT_EQ(linkTarget(link), second.terminalPath());
}

TEST_F(PtyHostTest, BytesPassUnchangedBothWays) {
    const platform::Status opened = host.open(path("tty"));
    ASSERT_TRUE(opened) << opened.reason();
    // A program that opens the terminal without setting it up itself.
    const int fd = ::open(path("tty").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The length is given because the literal holds a NUL. CR, LF, ESC, 0x03 and 0x11 are bytes
    // that terminal processing could change or act on, so getting them back unchanged shows they
    // passed through raw.
    const std::string toDevice("$101\x1b\r\n\x00\xff\x03\x11?", 12);
    ASSERT_EQ(::write(fd, toDevice.data(), toDevice.size()), 12);
    ASSERT_TRUE(pumpUntil([&] { return device.received.size() >= toDevice.size(); }));
    EXPECT_EQ(device.received, toDevice);
    // The trailing '?' makes the device answer, which checks the way back while the program still
    // has the terminal open.
    EXPECT_EQ(readFor(fd, 1), "!");

    // Fourteen bytes, including a NUL and 0x13. The length is stated for the same reason as above.
    const std::string fromDevice("&101 1.5\r\n\x1b\x00\xff\x13", 14);
    device.line()->send(fromDevice);
    EXPECT_EQ(readFor(fd, fromDevice.size()), fromDevice);
    ::close(fd);
}

TEST_F(PtyHostTest, ProgramsMayCloseAndReopenTheTerminal) {
    const platform::Status opened = host.open(path("tty"));
    ASSERT_TRUE(opened) << opened.reason();
    // The host holds the terminal, but no program has opened it yet.
    EXPECT_FALSE(host.hostOpen());
    for (int round = 1; round <= 3; ++round) {
        const int fd = ::open(path("tty").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        // Waiting for exactly `round` shows that each reopen is counted once.
        ASSERT_TRUE(pumpUntil([&] { return device.opened == round; })) << round;
        EXPECT_TRUE(host.hostOpen());
        ASSERT_EQ(::write(fd, "?", 1), 1);
        EXPECT_EQ(readFor(fd, 1), "!");
        // A reply the program never reads must not greet the next one.
        device.line()->send(std::string("stale"));
        ::close(fd);
        ASSERT_TRUE(pumpUntil([&] { return device.closed == round; })) << round;
        EXPECT_FALSE(host.hostOpen());
    }
    // readFor returns every byte it got, so a leftover "stale" from an earlier round would make
    // this read differ from "!".
    const int fd = ::open(path("tty").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_TRUE(pumpUntil([&] { return device.opened == 4; }));
    ASSERT_EQ(::write(fd, "?", 1), 1);
    EXPECT_EQ(readFor(fd, 1), "!");
    ::close(fd);
}

TEST_F(PtyHostTest, HostSettingsShowTheRateTheProgramSet) {
    const platform::Status opened = host.open(path("tty"));
    ASSERT_TRUE(opened) << opened.reason();
    const int fd = ::open(path("tty").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // This is the rate before the program has changed any setting.
    EXPECT_EQ(host.hostSettings().baud, 19200);  // as the terminal starts

    // termios2 with BOTHER sets any rate as a number, including 923076, which no Bxxx constant
    // names.
    for (const unsigned rate : {9600u, 500000u, 923076u}) {
        struct termios2 t;
        ASSERT_EQ(::ioctl(fd, TCGETS2, &t), 0);
        // The old rate code is cleared and BOTHER takes the rate from c_ispeed and c_ospeed;
        // CSTOPB asks for two stop bits, which the host must report as well.
        t.c_cflag = (t.c_cflag & ~CBAUD) | BOTHER | CSTOPB;
        t.c_ispeed = t.c_ospeed = rate;
        ASSERT_EQ(::ioctl(fd, TCSETS2, &t), 0);
        // hostSettings is read straight after the ioctl without pumping the event loop, so it has
        // to return the terminal's current settings at the time of the call.
        const platform::LineSettings s = host.hostSettings();
        EXPECT_EQ(s.baud, static_cast<int>(rate));
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.stopBits, platform::StopBits::Two);
    }
    ::close(fd);
}
