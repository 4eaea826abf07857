/*
 * Runs the multimeter: bytes arrive one at a time in receive, are gathered into CR-terminated
 * lines, logged, parsed by parseCommand and applied to the meter's state in execute. Answers go
 * through answer, which applies line noise and schedules the send on the runtime after a delay; a
 * shared alive flag stops scheduled sends once the simulator is destroyed. A reading asks the
 * channel source for the channel closed last and is formatted independently of the locale.
 */
#include "dmm_sim.h"

#include <charconv>
#include <cmath>

namespace sim::dmm {

namespace {

constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;
constexpr char kEnd = '#';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// A line longer than any command of the subset is noise; it is logged and dropped.
constexpr size_t kMaxLine = 256;
// The instrument's error queue holds this many; later errors are lost.
constexpr size_t kMaxErrors = 10;
// Beyond its range the meter reports this overflow value, as such meters do.
constexpr double kOverflow = 9.9e37;
constexpr char kIdentity[] = "TORVEX,DMM-SIM,0,1.0";
// Bytes of a garbled reading: none is a digit, sign or unit letter.
constexpr char kGarbage[] = "?~*%!@&^";

const char* unitOf(Function function) {
    switch (function) {
        case Function::AcVolts:
            return "VAC";
        case Function::DcAmps:
            return "ADC";
        case Function::DcVolts:
            break;
    }
    return "VDC";
}

}  // namespace

DmmSim::DmmSim(platform::Runtime& runtime, ChannelSource source, uint32_t seed)
    : runtime_(runtime), source_(std::move(source)), lineNoise_(seed) {}

// Clearing the shared flag rather than releasing it lets callbacks already queued on the runtime
// see that the simulator is gone.
DmmSim::~DmmSim() {
    *alive_ = false;
}

std::string DmmSim::formatReading(double value, Function function) {
    // NaN, infinities and magnitudes of 9.9e37 or more all become +9.9e37, so an overflow is
    // reported without its sign.
    if (!std::isfinite(value) || std::fabs(value) >= kOverflow) value = kOverflow;
    char digits[32];
    // Scientific with 8 digits after the point: 4.98765432 gives "4.98765432e+00" and 0 gives
    // "0.00000000e+00"; the sign is added separately so it is always present, and 'e' becomes 'E'.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                                         std::chars_format::scientific, 8);
    std::string text = value < 0 ? "-" : "+";
    for (const char* p = digits; p != end; ++p) text += *p == 'e' ? 'E' : *p;
    return text + unitOf(function);
}

void DmmSim::receive(uint8_t byte) {
    const char c = static_cast<char>(byte);
    // LF is skipped entirely, so both CR LF and a lone CR end a line.
    if (c == kLf) return;
    if (c != kCr) {
        lineBuffer_ += c;
        // The overlong part is logged with a marker and discarded; bytes after it start a new
        // line, so the rest of that line runs as its own command at the next CR.
        if (lineBuffer_.size() > kMaxLine) {
            log_.record(lineBuffer_ + " <dropped>");
            lineBuffer_.clear();
        }
        return;
    }
    // The buffer is copied and cleared before execute, so handling a command always starts from an
    // empty buffer.
    const std::string line = lineBuffer_;
    lineBuffer_.clear();
    log_.record(line);
    execute(line);
}

// A partial line from a closed session must not prefix the next session's first command.
void DmmSim::hostClosed() {
    lineBuffer_.clear();
}

// The error queue and the faults are left as they are.
void DmmSim::reset() {
    function_ = Function::DcVolts;
    channel_ = 0;
    monitorChannel_ = 0;
    monitorOn_ = false;
    scanList_.clear();
}

void DmmSim::execute(const std::string& line) {
    const Command c = parseCommand(line);
    switch (c.kind) {
        case Command::Kind::Reset:
            reset();
            break;
        case Command::Kind::Identify:
            // Identification is answered without the measuring delay.
            answer(kIdentity + std::string(1, kEnd), 0);
            break;
        case Command::Kind::Configure:
            function_ = c.function;
            // CONF without a channel list keeps the channel in use.
            if (!c.channels.empty()) closeChannel(c.channels.front());
            break;
        case Command::Kind::SetFunction:
            function_ = c.function;
            break;
        case Command::Kind::Scan:
            scanList_ = c.channels;
            // The list cannot be empty here: route turns an empty list into BadParameter.
            closeChannel(c.channels.front());
            break;
        case Command::Kind::Monitor:
            monitorChannel_ = c.channels.front();
            // The monitor channel is closed only while monitoring is on; otherwise it is stored
            // for a later ROUT:MON:STAT ON.
            if (monitorOn_) closeChannel(monitorChannel_);
            break;
        case Command::Kind::MonitorState:
            monitorOn_ = c.on;
            // Channel 0 means no monitor channel was set since start or *RST, so turning
            // monitoring on then closes nothing.
            if (monitorOn_ && monitorChannel_ != 0) closeChannel(monitorChannel_);
            break;
        case Command::Kind::Measure:
        case Command::Kind::Read:
            answerReading();
            break;
        case Command::Kind::NextError:
            if (errors_.empty()) {
                answer("+0,\"No error\"#", 0);
            } else {
                answer(errors_.front() + kEnd, 0);
                errors_.pop_front();
            }
            break;
        case Command::Kind::Unknown:
            queueError(-113, "Undefined header");
            break;
        case Command::Kind::BadParameter:
            queueError(-224, "Illegal parameter value");
            break;
    }
}

void DmmSim::answerReading() {
    // With no channel closed the front input reads 0 and the source is not asked.
    const double value = channel_ == 0 ? 0.0 : source_(channel_, function_);
    std::string reading = formatReading(value, function_);
    if (faults_.garbage)
        for (size_t i = 0; i < reading.size(); ++i)
            reading[i] = kGarbage[i % (sizeof kGarbage - 1)];
    // Silence is checked here as well as in answer, because the XOFF below is sent directly.
    if (faults_.silent) return;
    // XOFF goes out at once without delay or noise, while the reading, '#' and XON follow after
    // kMeasureMs plus slowMs, e.g. 40 + 0 = 40 ms.
    if (line_) line_->send(std::string(1, kXoff));  // busy: the host holds back
    answer(reading + kEnd + kXon, kMeasureMs + faults_.slowMs);
}

void DmmSim::answer(std::string text, int delayMs) {
    if (faults_.silent) return;
    // Noise is applied when the answer is scheduled, not when it is sent.
    lineNoise_.apply(text, faults_.noiseOneIn);
    std::weak_ptr<bool> alive = alive_;
    // line_ is checked when the callback runs, not when it is scheduled.
    runtime_.callAfter(delayMs, [this, alive, text] {
        const auto a = alive.lock();
        if (a && *a && line_) line_->send(text);
    });
}

void DmmSim::queueError(int code, const char* text) {
    // Once ten errors wait, new ones are dropped; the oldest are kept and SYST:ERR? answers them
    // first, e.g. -113,"Undefined header".
    if (errors_.size() < kMaxErrors) errors_.push_back(std::to_string(code) + ",\"" + text + "\"");
}

}  // namespace sim::dmm
