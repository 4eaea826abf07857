/*
 * Sends the stator's cyclic CAN messages and acts on the torque-zero command frame. The free
 * functions map message numbers 1..11 to parameter codes and contents and pack two values into
 * eight data bytes; CanBroadcast reaches them through frameOf. After start() succeeds, each wake
 * schedules the next one on the simulator's runtime. A wake drains received frames and then sends
 * either the due periodic messages or a fixed-rate flood, returning the delay to the next wake. A
 * failed write marks the bus down, later wakes re-initialise the adapter every kReconnectMs, and
 * the alive_ token keeps callbacks queued before a stop from running.
 */
#include "can_broadcast.h"

#include "stator_sim.h"
#include "status_word.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace sim::stator {

namespace {

using platform::CanAdapter;
using platform::CanFrame;

// The serial command that sets zero; the CAN command does the same.
constexpr int kSetZeroCode = 50;
// Parameter codes, all read anew at every frame: 120 switches transmission, 122 is the receive
// identifier, 123 the identifier length in bits, and 124 and 125 the data format and byte order.
constexpr int kTransmitOnCode = 120;
constexpr int kReceiveIdentifierCode = 122;
constexpr int kIdentifierLengthCode = 123;
constexpr int kDataFormatCode = 124;
constexpr int kByteOrderCode = 125;
constexpr int kExtendedIdentifierBits = 29;
// Identifiers are masked to 11 or 29 bits, so wider values lose their upper bits: 0x9A0 goes out
// as 0x1A0 on a standard frame.
constexpr uint32_t kStandardIdMask = 0x7FF;
constexpr uint32_t kExtendedIdMask = 0x1FFFFFFF;

constexpr int kPeakMessage = 10;
// Message 10's extremes look back at most this far: the longest period.
constexpr int64_t kMaxPeakWindowMs = 1000;

constexpr double kMilli = 1000.0;  // torque and temperature in thousandths
constexpr double kTenth = 10.0;    // speed in tenths of an rpm

using Q = CanQuantity;
// The contents of the standard build, messages 1 to 11.
constexpr CanMessageContent kContents[CanBroadcast::kMessages] = {
    {Q::Torque1, Q::SpeedB},       {Q::Torque1, Q::SpeedB},     {Q::Torque2, Q::SpeedB},
    {Q::Torque2, Q::SpeedB},       {Q::Torque1, Q::Torque2},    {Q::Torque1, Q::Torque2},
    {Q::Torque1, Q::SpeedA},       {Q::Torque1, Q::SpeedA},     {Q::Zero, Q::Alarms},
    {Q::TorquePeak, Q::SpeedPeak}, {Q::StatorTemp1, Q::Status},
};

// Message 3 carries the stator temperatures on builds that measure them,
// message 4 the rotor temperatures on the temperature variant; both then use
// codes of their own.
bool message3Substituted(const HardwareProfile& p) {
    // Either flag substitutes message 3, so the temperature variant replaces both message 3 and
    // message 4.
    return p.statorTemperatures || p.temperatureVariant;
}
bool message4Substituted(const HardwareProfile& p) {
    return p.temperatureVariant;
}

// Non-finite values become 0 and the rest round half away from zero and saturate: -2.5 gives -3,
// and 3e9 gives 2147483647.
int32_t toInt32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(v), lo, hi));
}

// Motorola order writes the most significant byte first and Intel the least, so 0x01020304 becomes
// 01 02 03 04 or 04 03 02 01.
void putHalf(uint8_t* out, uint32_t bits, bool motorola) {
    for (int i = 0; i < 4; ++i) {
        const int shift = motorola ? 8 * (3 - i) : 8 * i;
        out[i] = static_cast<uint8_t>(bits >> shift);
    }
}

// A Float half keeps the unscaled value's single-precision bit pattern. A Long half is scaled
// first: 1500.25 rpm times 10 is 15002.5, which rounds to 15003.
uint32_t halfBits(CanQuantity q, double value, bool floating) {
    if (floating) return std::bit_cast<uint32_t>(static_cast<float>(value));
    return static_cast<uint32_t>(toInt32(value * canScale(q)));
}

// The received command word is always read in Intel order, whatever code 125 says.
int32_t littleEndianInt32(const uint8_t* in) {
    return static_cast<int32_t>(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                                uint32_t(in[3]) << 24);
}

// The value furthest from zero of fn over (fromMs, toMs], at every ms.
template <typename Fn>
double peak(int64_t fromMs, int64_t toMs, Fn fn) {
    // Starting from the value at toMs gives a result even when the window is empty, and a tie
    // keeps that value. The scan starts at the later of fromMs+1 and toMs-1000: with fromMs 0 and
    // toMs 2500 it covers 1500..2499. The sign of the winner is kept.
    double best = fn(toMs);
    for (int64_t t = std::max(fromMs + 1, toMs - kMaxPeakWindowMs); t < toMs; ++t) {
        const double v = fn(t);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

}  // namespace

// Standard identifier codes are 126+4k: 130 for message 1 and 170 for message 11.
int canIdentifierCode(const HardwareProfile& profile, int message) {
    if (message == 3 && message3Substituted(profile)) return 355;
    if (message == 4 && message4Substituted(profile)) return 351;
    return 126 + 4 * message;
}

// Period codes sit three above the identifier codes: 133 for message 1 and 173 for message 11.
int canPeriodCode(const HardwareProfile& profile, int message) {
    if (message == 3 && message3Substituted(profile)) return 356;
    if (message == 4 && message4Substituted(profile)) return 352;
    return message == 11 ? 173 : 129 + 4 * message;
}

CanMessageContent canMessageContent(const HardwareProfile& profile, int message) {
    if (message == 3 && message3Substituted(profile)) return {Q::StatorTemp1, Q::StatorTemp2};
    if (message == 4 && message4Substituted(profile)) return {Q::RotorTemp1, Q::RotorTemp2};
    // Out-of-range message numbers clamp into the table, so message 0 reads as message 1 and
    // message 12 as message 11.
    return kContents[std::clamp(message, 1, CanBroadcast::kMessages) - 1];
}

double canScale(CanQuantity quantity) {
    switch (quantity) {
        case Q::Torque1:
        case Q::Torque2:
        case Q::TorquePeak:
        case Q::StatorTemp1:
        case Q::StatorTemp2:
        case Q::RotorTemp1:
        case Q::RotorTemp2:
            return kMilli;
        case Q::SpeedA:
        case Q::SpeedB:
        case Q::SpeedPeak:
            return kTenth;
        case Q::Zero:
        case Q::Alarms:
        case Q::Status:
            return 1.0;
    }
    // Reached only for a value outside the enumerators, which is then left unscaled.
    return 1.0;
}

CanDataFormat canDataFormat(const ParameterStore& params) {
    // Only the value 1 selects Float or Motorola; any other value means Long or Intel.
    return {params.intValue(kDataFormatCode) == 1, params.intValue(kByteOrderCode) == 1};
}

std::array<uint8_t, 8> encodeCanData(CanQuantity high, double highValue, CanQuantity low,
                                     double lowValue, CanDataFormat format) {
    // The high half always fills bytes 0..3 and the low half bytes 4..7. Byte order applies within
    // each half, so the halves never swap.
    std::array<uint8_t, 8> data{};
    putHalf(data.data(), halfBits(high, highValue, format.floating), format.motorola);
    putHalf(data.data() + 4, halfBits(low, lowValue, format.floating), format.motorola);
    return data;
}

// Lists only messages with a positive period. Transmission off replaces the whole list, and an
// empty list reads as all messages off. The receive identifier is appended in every case.
std::string describeCanMessages(const ParameterStore& params) {
    std::string out;
    for (int k = 1; k <= CanBroadcast::kMessages; ++k) {
        const int period = params.intValue(canPeriodCode(params.profile(), k));
        if (period <= 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(params.intValue(canIdentifierCode(params.profile(), k))) + " every " +
               std::to_string(period) + " ms";
    }
    if (params.intValue(kTransmitOnCode) != 1) out = "transmission off";
    if (out.empty()) out = "all messages off";
    return out + "; Torque=0 on " + std::to_string(params.intValue(kReceiveIdentifierCode));
}

CanBroadcast::CanBroadcast(StatorSim& stator, CanAdapter& adapter)
    : stator_(stator), adapter_(adapter) {}

CanBroadcast::~CanBroadcast() {
    stop();
}

// Stopping first makes a repeated start close and re-open the adapter and drop the old alive_
// token, so only one chain of wakes runs. After a failed init the adapter is closed, no wake is
// scheduled and running() stays false.
uint32_t CanBroadcast::start() {
    stop();
    const uint32_t status = adapter_.init(CanAdapter::kBitTiming500k, 0);
    if (status != CanAdapter::kStatusOk) {
        adapter_.close();
        return status;
    }
    running_ = true;
    busUp_ = true;
    alive_ = std::make_shared<bool>(true);
    lastSentMs_ = {};
    peakFromMs_ = stator_.nowMs();
    floodStartMs_ = stator_.nowMs();
    floodSent_ = 0;
    // With lastSentMs_ empty, every enabled message goes out on this first wake.
    schedule(0);
    return status;
}

void CanBroadcast::stop() {
    if (!running_) return;
    running_ = false;
    busUp_ = false;
    // Resetting alive_ expires the weak copies held by queued callbacks, so they return without
    // calling wake.
    alive_.reset();
    adapter_.close();
}

// Negative rates act as 0. Clearing lastSentMs_ means a return to periodic mode sends every
// enabled message at once.
void CanBroadcast::setFloodRate(int framesPerSecond) {
    floodRate_ = std::max(framesPerSecond, 0);
    floodStartMs_ = stator_.nowMs();
    floodSent_ = 0;
    lastSentMs_ = {};
}

void CanBroadcast::schedule(int64_t delayMs) {
    std::weak_ptr<bool> alive = alive_;
    // The callback touches this only while the token it captured is alive. Both stop() and a new
    // start() drop that token, and the destructor calls stop().
    stator_.runtime().callAfter(std::max<int64_t>(delayMs, 0), [this, alive] {
        if (alive.expired()) return;
        wake();
    });
}

// While running, each wake schedules exactly one successor, with the delay clamped to
// 1..kReconnectMs, so the chain neither stops nor spins.
void CanBroadcast::wake() {
    if (!running_) return;
    if (!busUp_) tryReconnect(stator_.nowMs());
    int64_t delay = kRecheckMs;
    if (busUp_) {
        drainReceived();
        const int64_t now = stator_.nowMs();
        delay = floodRate_ > 0 ? sendFlood(now) : sendDue(now);
    }
    // This also covers a write that failed during this wake, so the next wake lands on the
    // reconnect time: 700 ms ahead when the failure was 300 ms ago.
    if (!busUp_) delay = nextReconnectMs_ - stator_.nowMs();
    schedule(std::clamp<int64_t>(delay, 1, kReconnectMs));
}

void CanBroadcast::drainReceived() {
    CanFrame frame;
    // Stops at the queue-empty bit or after kMaxReadsPerWake frames; any further frames wait for
    // the next wake.
    for (int n = 0; n < kMaxReadsPerWake; ++n) {
        if (adapter_.read(frame) & CanAdapter::kStatusQueueEmpty) return;
        ++received_;
        handleFrame(frame);
    }
}

// Checks the identifier, the length and the command word in turn; bytes 0..3 are not examined.
// Zeroing runs through the same request path as serial code 50.
void CanBroadcast::handleFrame(const CanFrame& frame) {
    const ParameterStore& p = stator_.parameters();
    if (frame.id != static_cast<uint32_t>(p.intValue(kReceiveIdentifierCode))) return;
    if (frame.length != 8) return;
    if (littleEndianInt32(frame.data.data() + 4) != kTorqueZeroCommand) return;
    Request zero;
    zero.code = kSetZeroCode;
    stator_.handle(zero);
    log("Torque=0 received on identifier " + std::to_string(frame.id));
}

int64_t CanBroadcast::sendDue(int64_t now) {
    const ParameterStore& p = stator_.parameters();
    const bool on = p.intValue(kTransmitOnCode) == 1;
    // Starting at kRecheckMs caps the sleep, so a message switched on is noticed within 10 ms.
    int64_t next = kRecheckMs;
    for (int k = 1; k <= kMessages; ++k) {
        std::optional<int64_t>& last = lastSentMs_[static_cast<size_t>(k - 1)];
        // With transmission off, every period counts as 0 and all send times are cleared, so each
        // message is due at once when transmission returns.
        const int64_t period = on ? p.intValue(canPeriodCode(p.profile(), k)) : 0;
        if (period <= 0) {
            last.reset();
            continue;
        }
        int64_t due = last ? *last + period : now;
        if (due <= now) {
            // A failed write ends the loop. The reconnect clears the send times, so every enabled
            // message then goes out at once.
            if (!send(k, now)) return kReconnectMs;
            // Keep the rhythm; periods missed altogether are not made up.
            last = now - due < period ? due : now;
            due = *last + period;
        }
        next = std::min(next, due - now);
    }
    return next;
}

int64_t CanBroadcast::sendFlood(int64_t now) {
    if (stator_.parameters().intValue(kTransmitOnCode) != 1) {
        floodStartMs_ = now;
        floodSent_ = 0;
        return kRecheckMs;
    }
    const auto rate = static_cast<uint64_t>(floodRate_);
    auto dueBy = [&](int64_t t) {
        // Counts the frames owed since floodStartMs_, plus one so that a frame goes out at the
        // start: rate 200 after 25 ms gives 5+1 = 6.
        return rate * static_cast<uint64_t>(t - floodStartMs_) / 1000 + 1;
    };
    // Rate 1000 stalled 150 ms with nothing sent owes 151 frames, more than 0+100+1, so counting
    // restarts from now instead of sending a burst.
    if (dueBy(now) > floodSent_ + rate * kFloodMaxLagMs / 1000 + 1) {
        floodStartMs_ = now;
        floodSent_ = 0;
    }
    for (const uint64_t target = dueBy(now); floodSent_ < target; ++floodSent_) {
        // Frames rotate over messages 1..11 through floodNext_, and the rotation carries across
        // wakes and restarts.
        if (!send(floodNext_ + 1, now)) return kReconnectMs;
        floodNext_ = (floodNext_ + 1) % kMessages;
    }
    // The next frame is due once rate * elapsed / 1000 reaches floodSent_.
    const auto nextMs = static_cast<int64_t>((floodSent_ * 1000 + rate - 1) / rate);
    return floodStartMs_ + nextMs - now;
}

// The frame is built from the parameters and values at call time. No further send runs until a
// reconnect, so each loss is logged once.
bool CanBroadcast::send(int message, int64_t now) {
    const CanFrame frame = frameOf(message);
    if (adapter_.write(frame) != CanAdapter::kStatusOk) {
        busUp_ = false;
        nextReconnectMs_ = now + kReconnectMs;
        log("CAN bus gone (a frame could not be written); trying again every " +
            std::to_string(kReconnectMs) + " ms");
        return false;
    }
    ++sent_;
    // Only a message 10 that was actually sent moves the window start, so after a failed write the
    // next message 10 still covers the gap, up to 1000 ms.
    if (message == kPeakMessage) peakFromMs_ = now;
    return true;
}

void CanBroadcast::tryReconnect(int64_t now) {
    if (now < nextReconnectMs_) return;
    adapter_.close();
    if (adapter_.init(CanAdapter::kBitTiming500k, 0) != CanAdapter::kStatusOk) {
        // Connecting may have taken a while; count from its end.
        nextReconnectMs_ = stator_.nowMs() + kReconnectMs;
        return;
    }
    busUp_ = true;
    // Clearing the send times makes every enabled message go out right after the reconnect. Flood
    // counting restarts, so the outage is not made up.
    lastSentMs_ = {};
    floodStartMs_ = stator_.nowMs();
    floodSent_ = 0;
    log("CAN bus back");
}

CanFrame CanBroadcast::frameOf(int message) {
    const ParameterStore& p = stator_.parameters();
    // Only exactly 29 selects extended frames; any other value of code 123 gives 11-bit
    // identifiers.
    const bool extended = p.intValue(kIdentifierLengthCode) == kExtendedIdentifierBits;
    const auto id = static_cast<uint32_t>(p.intValue(canIdentifierCode(p.profile(), message)));
    CanFrame f;
    f.id = id & (extended ? kExtendedIdMask : kStandardIdMask);
    f.type = extended ? kExtendedFrame : 0;
    f.length = 8;
    // The time is read once, so both halves are sampled at the same millisecond.
    const int64_t now = stator_.nowMs();
    const CanMessageContent c = canMessageContent(p.profile(), message);
    f.data =
        encodeCanData(c.high, valueOf(c.high, now), c.low, valueOf(c.low, now), canDataFormat(p));
    return f;
}

double CanBroadcast::valueOf(CanQuantity quantity, int64_t now) const {
    const Measurements m = stator_.measurements();
    switch (quantity) {
        case Q::Zero:
            return 0.0;
        case Q::Torque1:
            return m.torque(0, now);
        case Q::Torque2:
            return m.torque(1, now);
        case Q::SpeedA:
            return m.speedA(now);
        case Q::SpeedB:
            return m.speedB(now);
        case Q::StatorTemp1:
            return m.statorTemperature(0, now);
        case Q::StatorTemp2:
            return m.statorTemperature(1, now);
        case Q::RotorTemp1:
            return m.rotorTemperature(0, now);
        case Q::RotorTemp2:
            return m.rotorTemperature(1, now);
        case Q::Alarms:
            // Alarms and Status are bit sets carried as numbers, which canScale leaves as they
            // are; Alarms keeps only the latched bits.
            return static_cast<double>(stator_.statusWord() & status::kLatchedBits);
        case Q::Status:
            return static_cast<double>(stator_.statusWord());
        case Q::TorquePeak: {
            // The peak uses the range that is active now for the whole window.
            const int range = stator_.state().activeRange;
            return peak(peakFromMs_, now, [&](int64_t t) { return m.torque(range, t); });
        }
        case Q::SpeedPeak:
            return peak(peakFromMs_, now, [&](int64_t t) { return m.speedInUse(t); });
    }
    return 0.0;
}

void CanBroadcast::log(const std::string& line) {
    if (onLog) onLog(line);
}

}  // namespace sim::stator
