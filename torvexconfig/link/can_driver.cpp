/*
 * Picks the CAN adapter and checks whether one answers. canDeviceName takes the device text from
 * the environment first, then the settings ini, then the built-in default, and createCanAdapter
 * wraps that name in a Qt adapter. probeCanAdapter opens the given adapter at 500 kbit/s under a
 * MessageCapture, so whatever Qt logs during the attempt becomes the probe's reason. It then
 * empties the receive queue and closes the adapter again.
 */
#include "can_driver.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/qt_can_adapter.h"
#include "platform/text_format.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <vector>

namespace torvex {

namespace {
constexpr const char* kDefaultDevice = "socketcan:can0";
// A bus in full flow cannot keep the queue-drain loop of the probe going for ever.
constexpr int kMaxDrainedFrames = 100000;

// Takes the messages Qt would print while it lives, instead of printing them.
class MessageCapture {
public:
    // The constructor saves the handler it replaces and points the static current_ at itself.
    // take() can reach the object only through that static, so only one capture should be alive at
    // a time.
    MessageCapture() : previous_(qInstallMessageHandler(&MessageCapture::take)) { current_ = this; }
    ~MessageCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::string text() const {
        std::string all;
        for (const std::string& line : lines_) all += (all.empty() ? "" : "\n") + line;
        return all;
    }

private:
    static void take(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (current_) current_->lines_.push_back(message.toStdString());
    }
    static inline MessageCapture* current_ = nullptr;
    QtMessageHandler previous_;
    std::vector<std::string> lines_;
};
}  // namespace

std::string canDeviceName(const std::string& settingsDir) {
    // Example: TORVEX_CAN_DEVICE=peakcan:usb0 is returned as is. An unset or empty variable falls
    // through to canadapter.ini, and a blank or whitespace-only Device= gives socketcan:can0.
    if (const char* env = std::getenv("TORVEX_CAN_DEVICE"); env && *env) return env;
    platform::IniFile ini(platform::joinPath(settingsDir, "canadapter.ini"));
    const std::string device = platform::trim(ini.readString("Adapter", "Device", ""));
    return device.empty() ? kDefaultDevice : device;
}

std::unique_ptr<platform::CanAdapter> createCanAdapter(platform::Runtime& runtime,
                                                       const std::string& settingsDir) {
    return std::make_unique<platform::QtCanAdapter>(runtime, canDeviceName(settingsDir));
}

CanProbe probeCanAdapter(platform::CanAdapter& can) {
    CanProbe probe;
    MessageCapture capture;
    // Closing first makes the probe start from a closed adapter even if it was left open.
    can.close();
    const uint32_t status = can.init(platform::CanAdapter::kBitTiming500k, 0);
    if (status != platform::CanAdapter::kStatusOk) {
        can.close();
        // Whatever Qt logged during init becomes the reason; only when it logged nothing is the
        // numeric status used instead.
        probe.reason = capture.text();
        if (probe.reason.empty())
            probe.reason = "no CAN adapter (status " + std::to_string(status) + ")";
        return probe;
    }
    probe.present = true;
    platform::CanFrame frame;
    // read() reports an empty queue by a status bit, so the flag is tested with & rather than ==.
    // The counter ends the loop on a busy bus.
    for (int i = 0; i < kMaxDrainedFrames; ++i)
        if (can.read(frame) & platform::CanAdapter::kStatusQueueEmpty) break;
    can.close();
    return probe;
}

}  // namespace torvex
