/*
 * Delays bytes in both directions by their character time. queue stamps each byte with the time
 * its stop bit completes, in a separate lane per direction. arm schedules one runtime callback per
 * lane for the end of the next slice, and deliverDue hands on every byte due by then and re-arms.
 * Opening or closing the host port bumps the counter in session_, which makes pending callbacks
 * stale. Callbacks hold only a weak_ptr to that counter, so after the line is destroyed they do
 * nothing.
 */
#include "paced_line.h"

#include <algorithm>
#include <vector>

namespace sim {

PacedLine::PacedLine(platform::SerialDevice& device) : device_(device) {}

PacedLine::~PacedLine() = default;

// The device is attached once this has a line: it may ask for the runtime.
void PacedLine::attach(platform::DeviceLine& line) {
    SerialDevice::attach(line);
    // The device gets this as its line only after this has its own line.
    device_.attach(*this);
}

void PacedLine::receive(uint8_t value) {
    queue(Way::ToDevice, &value, 1);
}

void PacedLine::hostOpened() {
    // Bytes left from the previous session are dropped.
    clear();
    device_.hostOpened();
}

// What was still on the wire is lost with the port, as on a cable.
void PacedLine::hostClosed() {
    clear();
    device_.hostClosed();
}

void PacedLine::controlLines(bool rts, bool dtr) {
    device_.controlLines(rts, dtr);
}

void PacedLine::send(const uint8_t* data, size_t size) {
    queue(Way::ToHost, data, size);
}

platform::LineSettings PacedLine::hostSettings() const {
    // While a byte is handed to the device, its queued settings are reported instead of the host's
    // current ones.
    return handingOn_ ? *handingOn_ : line_->hostSettings();
}

int64_t PacedLine::characterNs(const platform::LineSettings& settings) {
    if (settings.baud <= 0) return 0;
    // 10 bits per character at 9600 baud give 1041666 ns. A baud of 0 gives 0, so bytes are due at
    // once.
    return static_cast<int64_t>(1e9 * settings.bitsPerCharacter() / settings.baud);
}

void PacedLine::queue(Way way, const uint8_t* data, size_t size) {
    if (size == 0) return;
    Lane& l = lane(way);
    // Settings are taken once per call and stored with each byte.
    const platform::LineSettings settings = line_->hostSettings();
    const int64_t character = characterNs(settings);
    const int64_t now = runtime().nowUs() * 1000;
    for (size_t i = 0; i < size; ++i) {
        // Each byte starts when the wire is free or now, whichever is later. Three bytes at 1200
        // baud with 10 bits each are due now + 8.33, + 16.67 and + 25 ms.
        l.wireFreeNs = std::max(l.wireFreeNs, now) + character;
        l.bytes.push_back({l.wireFreeNs, data[i], settings});
    }
    // At most one callback is pending per lane.
    if (!l.armed) arm(way);
}

// The next delivery: the last byte completing within a slice of the first.
void PacedLine::arm(Way way) {
    Lane& l = lane(way);
    const int64_t sliceEnd = l.bytes.front().dueNs + kSliceUs * 1000;
    int64_t at = l.bytes.front().dueNs;
    for (const Character& c : l.bytes) {
        if (c.dueNs > sliceEnd) break;
        at = c.dueNs;
    }
    l.armed = true;
    // Rounds up to whole microseconds so the callback never runs before the last byte is due: 1500
    // ns ahead becomes 2 µs.
    const int64_t inUs = (at - runtime().nowUs() * 1000 + 999) / 1000;
    std::weak_ptr<uint64_t> session = session_;
    runtime().callAfterUs(std::max<int64_t>(inUs, 0), [this, session, way, was = *session_] {
        const auto current = session.lock();
        // Either the line is gone or the session was cleared since arming.
        if (!current || *current != was) return;
        deliverDue(way);
    });
}

void PacedLine::deliverDue(Way way) {
    Lane& l = lane(way);
    l.armed = false;
    const int64_t now = runtime().nowUs() * 1000;
    std::vector<Character> due;
    // Takes every byte due by now, which may be more than arm counted.
    while (!l.bytes.empty() && l.bytes.front().dueNs <= now) {
        due.push_back(l.bytes.front());
        l.bytes.pop_front();
    }
    // A receive below may end the session, for example when the host closes the port, which stops
    // delivery at once.
    const uint64_t was = *session_;
    if (way == Way::ToHost) {
        std::vector<uint8_t> values(due.size());
        std::transform(due.begin(), due.end(), values.begin(),
                       [](const Character& c) { return c.value; });
        // Host-bound bytes go out in a single send.
        if (!values.empty()) line_->send(values.data(), values.size());
    } else {
        // A device may answer or the host go away between two bytes.
        for (size_t i = 0; i < due.size() && *session_ == was; ++i) {
            handingOn_ = &due[i].settings;
            device_.receive(due[i].value);
            handingOn_ = nullptr;
        }
    }
    // Re-arms for what is left, unless the session ended or a call during delivery already armed
    // this lane.
    if (*session_ == was && !l.bytes.empty() && !l.armed) arm(way);
}

void PacedLine::clear() {
    // Makes pending callbacks stale and resets both lanes, including when their wires are next
    // free.
    ++*session_;
    toDevice_ = Lane{};
    toHost_ = Lane{};
}

}  // namespace sim
