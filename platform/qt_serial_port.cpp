#include "qt_serial_port.h"

#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace platform {

namespace {

QSerialPort::Parity toQt(Parity p) {
    switch (p) {
        case Parity::None:
            return QSerialPort::NoParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits s) {
    switch (s) {
        case StopBits::One:
            return QSerialPort::OneStop;
        case StopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case StopBits::Two:
            return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

class QtSerialPort : public SerialPort {
public:
    QtSerialPort(Runtime& rt, const ComPortMap& map) : rt_(rt), map_(map) {}
    ~QtSerialPort() override { close(); }

    bool open(int comNumber, const LineSettings& settings, int receiveQueue,
              int transmitQueue) override {
        close();
        auto path = map_.devicePath(comNumber);
        if (!path) {
            error_ = "COM" + std::to_string(comNumber) + " is not mapped to a device";
            return false;
        }
        if (receiveQueue <= 0 || transmitQueue <= 0) {
            error_ = "invalid queue size";
            return false;
        }
        // A symbolic link (e.g. a simulator's terminal) is opened through its target,
        // so the port lock is the same whichever name a program uses.
        const QFileInfo info(QString::fromStdString(*path));
        port_.setPortName(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
        // Opening locks the port: a second program gets "in use".
        if (!port_.open(QIODevice::ReadWrite)) {
            error_ = *path + ": " + port_.errorString().toStdString();
            return false;
        }
        receiveQueue_ = receiveQueue;
        transmitQueue_ = transmitQueue;
        port_.setReadBufferSize(0);  // we cap reads at the receive queue ourselves
        if (!setLineSettings(settings)) {
            port_.close();
            return false;
        }
        // Pseudo-terminals have no modem lines: setting them fails there.
        controlLines_ = port_.setDataTerminalReady(false) && port_.setRequestToSend(false);
        com_ = comNumber;
        return true;
    }

    void close() override {
        if (port_.isOpen()) port_.close();
        com_ = 0;
    }
    bool isOpen() const override { return port_.isOpen(); }
    int comNumber() const override { return com_; }

    bool setLineSettings(const LineSettings& s) override {
        const bool ok = port_.setBaudRate(s.baud) &&
                        port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                        port_.setParity(toQt(s.parity)) && port_.setStopBits(toQt(s.stopBits)) &&
                        port_.setFlowControl(s.rtsCtsHandshake ? QSerialPort::HardwareControl
                                             : s.xonXoff       ? QSerialPort::SoftwareControl
                                                               : QSerialPort::NoFlowControl);
        if (!ok) {
            error_ = "line settings refused: " + port_.errorString().toStdString();
            return false;
        }
        settings_ = s;
        return true;
    }
    LineSettings lineSettings() const override { return settings_; }

    int bytesReceived() override {
        if (!port_.isOpen()) return 0;
        port_.waitForReadyRead(0);  // take what the driver holds without a message pump
        return static_cast<int>(std::min<qint64>(port_.bytesAvailable(), receiveQueue_));
    }
    // Our own buffer and what the driver still holds: both are not yet on the wire.
    int bytesToSend() override {
        if (!port_.isOpen()) return 0;
        if (port_.bytesToWrite() > 0) port_.waitForBytesWritten(0);
        return static_cast<int>(port_.bytesToWrite()) + driverQueue();
    }
    int transmitQueueSize() const override { return transmitQueue_; }

    int read(uint8_t* buffer, int max) override {
        if (!port_.isOpen() || max <= 0) return 0;
        const qint64 n = port_.read(reinterpret_cast<char*>(buffer), max);
        if (n > 0 && trace_) trace_(TraceDirection::In, buffer, static_cast<size_t>(n));
        return n > 0 ? static_cast<int>(n) : 0;
    }
    int write(const uint8_t* data, int size) override {
        if (!port_.isOpen() || size <= 0) return 0;
        const int n = std::min(size, std::max(0, transmitQueue_ - bytesToSend()));
        const qint64 w = port_.write(reinterpret_cast<const char*>(data), n);
        if (w <= 0) return 0;
        port_.waitForBytesWritten(0);
        if (trace_) trace_(TraceDirection::Out, data, static_cast<size_t>(w));
        return static_cast<int>(w);
    }
    int readByteWait(int timeoutMs) override {
        if (!port_.isOpen()) return -1;
        const int64_t end = rt_.nowMs() + timeoutMs;
        while (port_.bytesAvailable() == 0) {
            const int64_t left = end - rt_.nowMs();
            if (left <= 0 || !port_.waitForReadyRead(static_cast<int>(left))) break;
        }
        uint8_t b;
        return read(&b, 1) == 1 ? b : -1;
    }

    bool hasControlLines() const override { return controlLines_; }
    void setRts(bool on) override {
        if (controlLines_) port_.setRequestToSend(on);
    }
    void setDtr(bool on) override {
        if (controlLines_) port_.setDataTerminalReady(on);
    }
    void setTraceSink(TraceSink sink) override { trace_ = std::move(sink); }
    std::string errorText() const override { return error_; }

private:
    // Bytes the kernel (serial driver, USB adapter queue) has taken but not sent.
    // A pseudo-terminal hands them straight to the reading side and reports 0.
    // Where the count cannot be had (the call fails, or a platform without
    // TIOCOUTQ), only our own buffer counts: a wait after a transmission may
    // then start up to one driver buffer early, as it did before.
    int driverQueue() const {
#ifdef Q_OS_UNIX
        int queued = 0;
        if (::ioctl(port_.handle(), TIOCOUTQ, &queued) == 0 && queued > 0) return queued;
#endif
        return 0;
    }

    Runtime& rt_;
    const ComPortMap& map_;
    QSerialPort port_;
    LineSettings settings_;
    int receiveQueue_ = 2048;
    int transmitQueue_ = 2048;
    int com_ = 0;
    bool controlLines_ = false;
    TraceSink trace_;
    std::string error_;
};

}  // namespace

QtSerialSystem::QtSerialSystem(Runtime& runtime, ComPortMap map)
    : runtime_(runtime), map_(std::move(map)) {}

bool QtSerialSystem::exists(int comNumber) {
    auto path = map_.devicePath(comNumber);
    return path && QFileInfo::exists(QString::fromStdString(*path));
}

std::unique_ptr<SerialPort> QtSerialSystem::createPort() {
    return std::make_unique<QtSerialPort>(runtime_, map_);
}

}  // namespace platform
