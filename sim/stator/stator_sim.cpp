/*
 * Joins the framer, request log, terminal screens and parameter store into one simulated stator.
 * Each received byte goes to the framer. A complete request is logged, ends the terminal, and is
 * answered after a delay. A stray byte is logged and handed to the screens as a key, and a dropped
 * frame is only logged. update advances timed state: range switching, supply setup, following the
 * test input and latching alarms. It runs before every status word and every handled request.
 * Replies pass the faults_ shaping and line noise, then are sent later through the runtime,
 * guarded by alive_ and line_.
 */
#include "stator_sim.h"

#include "commands.h"
#include "status_word.h"

#include "platform/text_format.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sim::stator {

namespace {

// Digits after the point in a parameter's reply. A whole-number code that
// holds a fraction (an early firmware's own version, e.g. 1.2) shows two
// rather than round it away.
int replyDecimals(const ParameterRow& row, double stored) {
    // Row decimals 0 with stored 1.2 gives 2 decimals; stored 7 keeps 0.
    constexpr int kFractionDecimals = 2;
    if (row.decimals == 0 && stored != std::round(stored)) return kFractionDecimals;
    return row.decimals;
}

}  // namespace

StatorSim::StatorSim(platform::Runtime& runtime, const Options& options)
    : runtime_(runtime),
      params_(profileOf(options.hardware)),
      faults_(options.faults),
      noiseSeed_(options.noiseSeed),
      alarm_(options.alarm),
      lineNoise_(static_cast<uint32_t>(options.noiseSeed)),
      screens_(*this, [this](const std::string& text) {
          // Screen output shares the line with replies and is suppressed in silent mode.
          if (line_ && !faults_.silent) line_->send(text);
      }) {
    // The profile's factory values are set first; firmware and serial number are then set over
    // them.
    params_.set(98, options.firmware);
    params_.set(110, static_cast<double>(options.serialNo));
    state_.rotorPresent = options.rotorPresent;

    // The rotor carries the same test report the stator was set up with.
    RotorData& r = state_.rotor;
    // The rotor starts with the stator's own values, so taking them over unchanged stores the same
    // numbers.
    r.sensitivity1P = params_.value(101);
    r.sensitivity1N = params_.value(102);
    r.ratedTorque1 = params_.value(103);
    r.sensitivity2P = params_.value(104);
    r.sensitivity2N = params_.value(105);
    r.ratedTorque2 = params_.value(106);
    r.serialNo = params_.value(110);
    refreshRotorTemperatures();

    framer_.onRequest = [this](const Request& req) {
        log_.record(nowMs(), RequestLog::Kind::Request, req.raw);
        // The terminal is stopped before the reply is scheduled, so no refresh is pending when the
        // reply goes out.
        screens_.requestArrived();
        respond(req);
    };
    framer_.onStray = [this](uint8_t b) {
        log_.record(nowMs(), RequestLog::Kind::Stray, std::string(1, static_cast<char>(b)));
        screens_.key(b);
    };
    framer_.onDropped = [this](const std::string& raw) {
        log_.record(nowMs(), RequestLog::Kind::Dropped, raw);
    };
}

StatorSim::~StatorSim() = default;

void StatorSim::receive(uint8_t byte) {
    framer_.feed(byte);
}

void StatorSim::hostOpened() {
    framer_.reset();
    screens_.reset();
}

void StatorSim::hostClosed() {
    framer_.reset();
    screens_.reset();
}

void StatorSim::update() {
    const int64_t now = nowMs();
    // A pending range switch applies on the first update at or after its due time.
    if (state_.pendingRange && now >= state_.rangeSwitchAtMs) {
        state_.activeRange = *state_.pendingRange;
        state_.pendingRange.reset();
    }
    followTestInput();
    if (state_.supplySetupRunning && now >= state_.supplySetupDoneAtMs) {
        state_.supplySetupRunning = false;
        state_.statusMessage = status::kMsgSupplyFound;
    }
    latchAlarms(now);
}

void StatorSim::followTestInput() {
    // Below 2 V the high range, above 22 V the low one; in between the
    // range stays as it is.
    constexpr double kHighRangeBelowV = 2.0;
    constexpr double kLowRangeAboveV = 22.0;
    constexpr int kSpecialFunction = 205;
    // Only a dual-range build with code 205 at 1 follows the input. 1.5 V selects range 2
    // (activeRange 1), 23 V selects range 1, and 10 V keeps the current range.
    if (!params_.profile().dualRangeVariant || params_.intValue(kSpecialFunction) != 1) return;
    if (!state_.testInputVolts) return;
    if (*state_.testInputVolts < kHighRangeBelowV) state_.activeRange = 1;
    if (*state_.testInputVolts > kLowRangeAboveV) state_.activeRange = 0;
}

void StatorSim::latchAlarms(int64_t now) {
    const Measurements m = measurements();
    uint32_t& latched = state_.latchedAlarms;
    const double t1 = m.torque(0, now);
    // Bits are only ORed in here; once set, a bit stays even after the value returns within
    // limits.
    if (t1 > params_.value(190)) latched |= status::kAlarmMaxTorque;
    if (t1 < params_.value(191)) latched |= status::kAlarmMinTorque;
    if (params_.profile().secondRange) {
        const double t2 = m.torque(1, now);
        if (t2 > params_.value(192)) latched |= status::kAlarmMaxTorque;
        if (t2 < params_.value(193)) latched |= status::kAlarmMinTorque;
    }
    const double n = m.speedInUse(now);
    if (n > params_.value(194)) latched |= status::kAlarmMaxSpeed;
    // A minimum speed limit of 0 or less turns the minimum speed alarm off.
    if (params_.value(195) > 0 && n < params_.value(195)) latched |= status::kAlarmMinSpeed;
    if (!state_.rotorPresent) latched |= status::kIrSignalLow;
}

void StatorSim::refreshRotorTemperatures() {
    const int64_t now = nowMs();
    const Measurements m = measurements();
    RotorData& r = state_.rotor;
    r.tempElectronics = m.rotorTemperature(0, now);
    // Three rotor temperatures are fixed offsets from the second channel. tempMax only grows
    // across calls because the old maximum takes part.
    r.tempMiddle = m.rotorTemperature(1, now) - 0.8;
    r.tempOutput = m.rotorTemperature(1, now) - 1.5;
    r.tempDrive = m.rotorTemperature(1, now) - 0.3;
    r.tempMax = std::max({r.tempMax, r.tempElectronics, r.tempMiddle, r.tempOutput, r.tempDrive});
}

uint32_t StatorSim::statusWord() {
    // update runs first so timed switches and latches are current for this word.
    update();
    const int64_t now = nowMs();
    StatusInputs in;
    in.testSignal = state_.testSignal;
    in.settingZero = now < state_.zeroingUntilMs;
    in.overflow = measurements().overflow(now);
    in.error = state_.errorCode;
    // Only the dual-range variant reports a range.
    in.activeRange =
        params_.profile().dualRangeVariant ? rangeBits_.value_or(state_.activeRange) : 0;
    in.selftest = state_.supplySetupRunning;
    in.message = state_.statusMessage;
    in.latched = state_.latchedAlarms;
    return composeStatus(in);
}

std::optional<StatorSim::Answer> StatorSim::handle(const Request& request) {
    update();
    // A read carries nothing between the code and ESC.
    if (request.isRead() && !request.valueText.empty()) return std::nullopt;
    const std::optional<double> parsed =
        request.isRead() ? std::nullopt : platform::parseDouble(request.valueText);
    const bool written = parsed.has_value();
    const double value = parsed.value_or(0.0);

    const auto& commands = commandTable();
    if (const auto it = commands.find(request.code); it != commands.end()) {
        const Command& cmd = it->second;
        if (request.isRead()) return Answer{cmd.read(*this), cmd.decimals};
        if (written && cmd.write) return Answer{cmd.write(*this, value), cmd.decimals};
        // An action command that did not get a parsed write stays silent.
        if (cmd.action) return std::nullopt;
        return Answer{cmd.read(*this), cmd.decimals};
    }
    if (const ParameterRow* row = findParameter(request.code)) {
        // A refused write (read-only code, not a number, out of range, not
        // fitted to this build) answers the value that stays. So does an
        // empty value text ("$200" CR, the program's " n/a" entry): there is
        // nothing to store, and the reply tells the program what holds.
        if (written) params_.write(request.code, value);
        // The reply always carries the value held after the attempt, whether or not the write was
        // stored.
        const double stored = params_.value(request.code);
        return Answer{stored, replyDecimals(*row, stored)};
    }
    // A code that is neither a command nor a parameter gets no reply.
    return std::nullopt;
}

void StatorSim::respond(const Request& request) {
    const std::optional<Answer> answer = handle(request);
    // In silent mode the request still takes effect; only the reply is withheld.
    if (!answer || faults_.silent) return;
    std::string reply = shapeReply(
        faults_,
        formatReply(request.code, answer->value, answer->decimals, replyValueWidth(faults_)));
    // Noise is applied once, now. The reply is then copied into the callback, and the delayed send
    // goes out only while this object exists and a line is attached.
    lineNoise_.apply(reply, faults_.noiseOneIn);
    std::weak_ptr<bool> alive = alive_;
    runtime_.callAfter(replyDelayMs(faults_), [this, alive, reply] {
        if (alive.expired() || !line_) return;
        line_->send(reply);
    });
}

}  // namespace sim::stator
