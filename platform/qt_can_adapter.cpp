#include "qt_can_adapter.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// The adapter's bit timing code for 500 kbit/s; other codes are not used.
constexpr int kBitRate500k = 500000;
// Byte 1 of a controller error frame (SocketCAN's layout): receive overflows.
constexpr int kControllerStatusByte = 1;
constexpr uint8_t kRxOverflowBits = 0x01 | 0x04;  // receive buffer, receive FIFO

// Loading a plugin whose adapter or helper library is missing makes Qt print
// its own lines ("qt.canbus.plugins.socketcan: Cannot load library ...") on
// every start. The program says it once in its own words (lastError()), so
// the plugins' categories are muted while a device is created and connected;
// all other categories keep whatever filter was installed before.
constexpr char kPluginCategoryPrefix[] = "qt.canbus.plugins";
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void mutePluginCategories(QLoggingCategory* category) {
    if (previousFilter) previousFilter(category);
    if (std::strncmp(category->categoryName(), kPluginCategoryPrefix,
                     sizeof kPluginCategoryPrefix - 1) == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, false);
    }
}

class MutedPluginLoad {
public:
    MutedPluginLoad() { previousFilter = QLoggingCategory::installFilter(mutePluginCategories); }
    ~MutedPluginLoad() { QLoggingCategory::installFilter(previousFilter); }
    MutedPluginLoad(const MutedPluginLoad&) = delete;
    MutedPluginLoad& operator=(const MutedPluginLoad&) = delete;
};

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
    if (!createAndConnect(bitTiming)) {
        device_.reset();
        return kStatusNoAdapter;
    }
    const int64_t end = runtime_.nowMs() + kConnectTimeoutMs;
    while (device_->state() == QCanBusDevice::ConnectingState && runtime_.nowMs() < end)
        runtime_.processMessages();
    if (device_->state() != QCanBusDevice::ConnectedState) {
        const QString why = device_->errorString();
        fail(why.isEmpty() ? "did not connect within " + std::to_string(kConnectTimeoutMs) + " ms"
                           : why.toStdString());
        device_.reset();
        return kStatusNoAdapter;
    }
    error_.clear();
    lost_ = 0;
    busError_ = false;
    QObject::connect(device_.get(), &QCanBusDevice::errorOccurred, device_.get(),
                     [this](QCanBusDevice::CanBusError e) {
                         if (e == QCanBusDevice::ReadError || e == QCanBusDevice::ConnectionError ||
                             e == QCanBusDevice::OperationError || e == QCanBusDevice::UnknownError)
                             busError_ = true;
                     });
    return kStatusOk;
}

// The plugin is loaded here, when the program first asks for the adapter.
bool QtCanAdapter::createAndConnect(uint16_t bitTiming) {
    const MutedPluginLoad muted;
    const auto [plugin, iface] = splitName(deviceName_);
    QString err;
    device_.reset(QCanBus::instance()->createDevice(QString::fromStdString(plugin),
                                                    QString::fromStdString(iface), &err));
    if (!device_) {
        fail(err.toStdString());
        return false;
    }
    if (bitTiming == kBitTiming500k)
        device_->setConfigurationParameter(QCanBusDevice::BitRateKey, kBitRate500k);
    device_->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, false);
    // Error frames tell of overflows and bus errors (SocketCAN passes them on
    // only when asked).
    if (plugin == "socketcan")
        device_->setConfigurationParameter(
            QCanBusDevice::ErrorFilterKey,
            QVariant::fromValue(QCanBusFrame::FrameErrors(QCanBusFrame::AnyError)));
    if (!device_->connectDevice()) {
        fail(device_->errorString().toStdString());
        return false;
    }
    return true;
}

void QtCanAdapter::fail(const std::string& why) {
    error_ = "No CAN adapter " + deviceName_ + ": " + why;
}

uint32_t QtCanAdapter::close() {
    if (device_) {
        if (device_->state() != QCanBusDevice::UnconnectedState) device_->disconnectDevice();
        device_.reset();
    }
    return kStatusOk;
}

uint32_t QtCanAdapter::read(CanFrame& frame) {
    if (!device_) return kStatusQueueEmpty;
    // Remote frames are not data for the program; error frames only count. A
    // device that lost its connection (the adapter pulled out, virtualcan's
    // server gone) keeps its queue but hands nothing out any more.
    QCanBusFrame f;
    do {
        if (device_->state() != QCanBusDevice::ConnectedState) {
            if (device_->state() != QCanBusDevice::UnconnectedState) return kStatusQueueEmpty;
            if (error_.empty()) fail("the adapter went away");
            return kStatusQueueEmpty | kStatusNoAdapter;
        }
        if (device_->framesAvailable() == 0) {
            if (!busError_) return kStatusQueueEmpty;
            busError_ = false;
            return kStatusQueueEmpty | kStatusBusError;
        }
        f = device_->readFrame();
        if (f.frameType() == QCanBusFrame::ErrorFrame) noteErrorFrame(f);
    } while (!f.isValid() || f.frameType() != QCanBusFrame::DataFrame);
    frame.id = f.frameId();
    frame.type = f.hasExtendedFrameFormat() ? 2 : 0;
    const QByteArray payload = f.payload();
    frame.length = static_cast<uint8_t>(std::min<qsizetype>(payload.size(), 8));
    frame.data.fill(0);
    for (int i = 0; i < frame.length; ++i) frame.data[i] = static_cast<uint8_t>(payload[i]);
    return kStatusOk;
}

// The number of frames an overflow cost is not told: each counts as one.
void QtCanAdapter::noteErrorFrame(const QCanBusFrame& frame) {
    const QCanBusFrame::FrameErrors errors = frame.error();
    const QByteArray payload = frame.payload();
    if (errors.testFlag(QCanBusFrame::ControllerError) && payload.size() > kControllerStatusByte &&
        (static_cast<uint8_t>(payload[kControllerStatusByte]) & kRxOverflowBits) != 0)
        ++lost_;
    if (errors.testFlag(QCanBusFrame::BusOffError) || errors.testFlag(QCanBusFrame::BusError))
        busError_ = true;
}

uint32_t QtCanAdapter::write(const CanFrame& frame) {
    if (!device_ || device_->state() != QCanBusDevice::ConnectedState) return kStatusNoAdapter;
    const int len = std::min<int>(frame.length, 8);
    QCanBusFrame f(frame.id, QByteArray(reinterpret_cast<const char*>(frame.data.data()), len));
    f.setExtendedFrameFormat(frame.type != 0);
    return device_->writeFrame(f) ? kStatusOk : kStatusNoAdapter;
}

}  // namespace platform
