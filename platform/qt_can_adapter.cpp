#include "qt_can_adapter.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QVariant>

#include <algorithm>

namespace platform {

namespace {
// The adapter's bit timing code for 500 kbit/s; other codes are not used.
constexpr int kBitRate500k = 500000;
}  // namespace

QtCanAdapter::QtCanAdapter(Runtime& runtime, std::string deviceName)
    : runtime_(runtime), deviceName_(std::move(deviceName)) {}

QtCanAdapter::~QtCanAdapter() {
    close();
}

std::pair<std::string, std::string> QtCanAdapter::splitName(const std::string& name) {
    const auto colon = name.find(':');
    if (colon == std::string::npos) return {"socketcan", name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

uint32_t QtCanAdapter::init(uint16_t bitTiming, int /*messageType*/) {
    close();
    const auto [plugin, iface] = splitName(deviceName_);
    QString err;
    device_.reset(QCanBus::instance()->createDevice(QString::fromStdString(plugin),
                                                    QString::fromStdString(iface), &err));
    if (!device_) {
        error_ = err.toStdString();
        return kStatusNoAdapter;
    }
    if (bitTiming == kBitTiming500k)
        device_->setConfigurationParameter(QCanBusDevice::BitRateKey, kBitRate500k);
    device_->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, false);
    if (!device_->connectDevice()) {
        error_ = device_->errorString().toStdString();
        device_.reset();
        return kStatusNoAdapter;
    }
    const int64_t end = runtime_.nowMs() + kConnectTimeoutMs;
    while (device_->state() == QCanBusDevice::ConnectingState && runtime_.nowMs() < end)
        runtime_.processMessages();
    if (device_->state() != QCanBusDevice::ConnectedState) {
        error_ = "CAN adapter " + deviceName_ + " did not connect";
        device_.reset();
        return kStatusNoAdapter;
    }
    return kStatusOk;
}

uint32_t QtCanAdapter::close() {
    if (device_) {
        device_->disconnectDevice();
        device_.reset();
    }
    return kStatusOk;
}

uint32_t QtCanAdapter::read(CanFrame& frame) {
    if (!device_ || device_->framesAvailable() == 0) return kStatusQueueEmpty;
    const QCanBusFrame f = device_->readFrame();
    if (!f.isValid() || f.frameType() != QCanBusFrame::DataFrame) return kStatusQueueEmpty;
    frame.id = f.frameId();
    frame.type = f.hasExtendedFrameFormat() ? 2 : 0;
    const QByteArray payload = f.payload();
    frame.length = static_cast<uint8_t>(std::min<qsizetype>(payload.size(), 8));
    frame.data.fill(0);
    for (int i = 0; i < frame.length; ++i) frame.data[i] = static_cast<uint8_t>(payload[i]);
    return kStatusOk;
}

uint32_t QtCanAdapter::write(const CanFrame& frame) {
    if (!device_) return kStatusNoAdapter;
    const int len = std::min<int>(frame.length, 8);
    QCanBusFrame f(frame.id, QByteArray(reinterpret_cast<const char*>(frame.data.data()), len));
    f.setExtendedFrameFormat(frame.type != 0);
    return device_->writeFrame(f) ? kStatusOk : kStatusNoAdapter;
}

}  // namespace platform
