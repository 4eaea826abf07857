// The stator's CAN messages on a simulated adapter, on virtual time.

#include "stator_fixture.h"

#include "sim/stator/can_broadcast.h"
#include "sim/stator/status_word.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <vector>

using namespace sim::stator;
using platform::CanFrame;

namespace {

// Identifiers as shipped: messages 1..11 from 0x1A0 up, the temperature
// messages 3 and 4 at 0x1B2 and 0x1B3; commands received on 0x100.
constexpr uint32_t kId1 = 0x1A0;
// Exercises the stator simulation's CAN broadcaster on a simulated adapter under virtual time:
// which identifiers go out and how often, what the eight data bytes hold, how a received
// torque-zero command acts, and how a lost adapter is handled. The StatorOnCan fixture starts the
// stator's serial line and builds a CanBroadcast over the stator and the adapter. It records every
// written frame with its virtual timestamp, hooking the adapter before the broadcaster starts.
// Tests change stator parameters by code, advance the runtime, then count or decode the recorded
// frames. An optional per-frame callback compares contents with the stator's measurements at the
// millisecond each frame went out.
constexpr uint32_t kReceiveId = 0x100;
constexpr int64_t kTenSecondsMs = 10000;

// Reads four data bytes from firstByte as a little-endian 32-bit word. The loop runs i from 3 down
// to 0, so data[firstByte + 3] ends up most significant, and the final cast keeps negative values
// signed.
int32_t half(const CanFrame& f, size_t firstByte) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = v << 8 | f.data[firstByte + i];
    return static_cast<int32_t>(v);
}
// As the CAN window decodes them: "Byte4-7" is data bytes 0..3.
double bytes47(const CanFrame& f, double multiplier) {
    return half(f, 0) * multiplier;
}
double bytes03(const CanFrame& f, double multiplier) {
    return half(f, 4) * multiplier;
}

// Puts the command little-endian into data bytes 4..7. The length defaults to 8 so that a shorter
// frame can be built to check that it is rejected.
CanFrame commandFrame(uint32_t id, int32_t command, uint8_t length = 8) {
    CanFrame f;
    f.id = id;
    f.length = length;
    for (size_t i = 0; i < 4; ++i)
        f.data[4 + i] = static_cast<uint8_t>(uint32_t(command) >> (8 * i));
    return f;
}

}  // namespace

class StatorOnCan : public StatorOnLine {
protected:
    struct Sent {
        int64_t atMs;
        CanFrame frame;
    };

    // Both hooks are set before can->start so that frames written at start are recorded too. If
    // onFrame is set, it sees each frame after the frame has been appended to sent.
    void startCan(const Options& options = {}) {
        start(options);
        can = std::make_unique<CanBroadcast>(*stator, adapter);
        can->onLog = [this](const std::string& line) { logLines.push_back(line); };
        adapter.onWrite = [this](const CanFrame& f) {
            sent.push_back({rt.nowMs(), f});
            if (onFrame) onFrame(sent.back());
        };
        ASSERT_EQ(can->start(), platform::CanAdapter::kStatusOk);
    }

    // A refused write fails the test at once, so later timing checks never run on stale settings.
    void set(int code, double value) { ASSERT_TRUE(stator->parameters().write(code, value)); }

    // Frames per identifier sent at or after fromMs.
    std::map<uint32_t, int> countsSince(int64_t fromMs) const {
        std::map<uint32_t, int> n;
        for (const Sent& s : sent)
            if (s.atMs >= fromMs) ++n[s.frame.id];
        return n;
    }

    Measurements measured() const { return stator->measurements(); }

    platform::SimCanAdapter adapter;
    std::unique_ptr<CanBroadcast> can;
    std::vector<Sent> sent;
    std::vector<std::string> logLines;
    std::function<void(const Sent&)> onFrame;
};

TEST_F(StatorOnCan, IdentifiersAndPeriodsFollowTheParameters) {
    start();  // only for the parameter set-up below; the broadcaster starts after
    struct Row {
        int message;
        int period;   // ms, 0 = off
        uint32_t id;  // written to the identifier code
        // This is 10000 ms divided by the period, rounded up. A 3 ms period gives 3333.3, listed
        // as 3334, and the tolerance of 1 absorbs the frame at the window's edge.
        int expectedIn10s;
    };
    const Row rows[] = {
        {1, 10, kId1, 1000}, {2, 100, 0x300, 100}, {3, 1, 0x301, 10000},  {4, 0, 0x302, 0},
        {5, 50, 0x303, 200}, {6, 2, 0x304, 5000},  {7, 3, 0x305, 3334},   {8, 4, 0x306, 2500},
        {9, 500, 0x307, 20}, {10, 20, 0x308, 500}, {11, 1000, 0x7FF, 10},
    };
    // Message k takes its identifier from code 126 + 4k and its period from code 129 + 4k. Message
    // 11 is the exception: its period lives at code 173. Message 1 therefore uses codes 130 and
    // 133.
    for (const Row& r : rows) {
        set(126 + 4 * r.message, r.id);
        set(r.message == 11 ? 173 : 129 + 4 * r.message, r.period);
    }
    // The broadcaster is built only after the codes are written, so it starts with these
    // identifiers and periods; onFrame is not hooked here.
    can = std::make_unique<CanBroadcast>(*stator, adapter);
    adapter.onWrite = [this](const CanFrame& f) { sent.push_back({rt.nowMs(), f}); };
    ASSERT_EQ(can->start(), platform::CanAdapter::kStatusOk);
    const int64_t from = rt.nowMs();
    rt.advance(kTenSecondsMs);
    const auto counts = countsSince(from);
    for (const Row& r : rows) {
        const auto it = counts.find(r.id);
        const int n = it == counts.end() ? 0 : it->second;
        EXPECT_NEAR(n, r.expectedIn10s, 1) << "message " << r.message;
    }
    EXPECT_EQ(counts.size(), 10u);  // message 4 is off
    for (const Sent& s : sent) {
        EXPECT_EQ(s.frame.length, 8);
        // Every frame is eight bytes long and has type 0, the type used for 11-bit identifiers, as
        // opposed to CanBroadcast::kExtendedFrame.
        EXPECT_EQ(s.frame.type, 0);
    }
}

TEST_F(StatorOnCan, ChangesOverTheSerialLineTakeEffectAtTheNextFrame) {
    startCan();
    rt.advance(1000);
    // Message 1 to 0x321 every 100 ms, message 3 on every 20 ms, message 11 off.
    for (const char* request : {"$130801\r", "$133100\r", "$14120\r", "$1730\r"})
        ASSERT_EQ(exchange(request).substr(0, 1), "&") << request;
    // The four requests set code 130 (message 1's identifier) to 801 and code 133 (its period) to
    // 100. They set code 141 (message 3's period) to 20 and code 173 (message 11's period) to 0.
    // Each reply must start with "&".
    const int64_t changed = rt.nowMs();
    rt.advance(2000);
    std::map<uint32_t, std::vector<int64_t>> times;
    for (const Sent& s : sent)
        if (s.atMs > changed) times[s.frame.id].push_back(s.atMs);
    EXPECT_EQ(times.count(kId1), 0u) << "old identifier of message 1";
    EXPECT_EQ(times.count(kId1 + 10), 0u) << "message 11 is off";
    // 801 here is the decimal identifier written by the first request. Over 2000 ms at 100 ms that
    // gives 20 frames; message 3 at 20 ms gives 100.
    EXPECT_NEAR(times[801].size(), 20, 1);
    EXPECT_NEAR(times[kId1 + 1].size(), 20, 1);  // message 2 unchanged, 100 ms
    ASSERT_FALSE(times[kId1 + 2].empty());
    // Message 3 is off by default, so its first frame arriving within one recheck interval shows
    // that periods are reread while the broadcaster runs.
    EXPECT_LE(times[kId1 + 2].front() - changed, CanBroadcast::kRecheckMs);
    EXPECT_NEAR(times[kId1 + 2].size(), 100, 1);
}

TEST_F(StatorOnCan, TransmissionOffSendsNothingUntilSwitchedOn) {
    start();
    set(120, 0);
    // Code 120 is set to 0 before the broadcaster starts, so ten seconds must pass without a
    // single frame.
    can = std::make_unique<CanBroadcast>(*stator, adapter);
    adapter.onWrite = [this](const CanFrame& f) { sent.push_back({rt.nowMs(), f}); };
    ASSERT_EQ(can->start(), platform::CanAdapter::kStatusOk);
    rt.advance(kTenSecondsMs);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(describeCanMessages(stator->parameters()), "transmission off; Torque=0 on 256");

    set(120, 1);
    // Switching code 120 back on needs no restart. Message 1 resumes at its default 10 ms, giving
    // 100 frames in one second, and the description lists identifiers in decimal (416 is kId1).
    const int64_t on = rt.nowMs();
    rt.advance(1000);
    const auto counts = countsSince(on);
    EXPECT_NEAR(counts.at(kId1), 100, 1);
    EXPECT_EQ(describeCanMessages(stator->parameters()),
              "416 every 10 ms, 417 every 100 ms, 426 every 1000 ms; Torque=0 on 256");
}

// Every half of every message against the stator's own measurements at the
// moment the frame went out, decoded with the CAN window's presets.
TEST_F(StatorOnCan, ContentsDecodeToTheMeasuredValues) {
    Options options;
    options.hardware = "2011112";  // two ranges, both speed sensors
    options.alarm = DrivenAlarm::TorqueMax;
    using Fn = std::function<double(const Measurements&, int64_t)>;
    const Fn torque1 = [](const Measurements& m, int64_t t) { return m.torque(0, t); };
    const Fn torque2 = [](const Measurements& m, int64_t t) { return m.torque(1, t); };
    const Fn speedA = [](const Measurements& m, int64_t t) { return m.speedA(t); };
    const Fn speedB = [](const Measurements& m, int64_t t) { return m.speedB(t); };
    const Fn temp = [](const Measurements& m, int64_t t) { return m.statorTemperature(0, t); };
    struct Row {
        int message;
        Fn high;  // "Bytes 7 ... 4"
        double highMultiplier;
        Fn low;  // "Bytes 3 ... 0"
        double lowMultiplier;
    };
    const Row rows[] = {
        {1, torque1, 0.001, speedB, 0.1},    {2, torque1, 0.001, speedB, 0.1},
        {3, torque2, 0.001, speedB, 0.1},    {4, torque2, 0.001, speedB, 0.1},
        {5, torque1, 0.001, torque2, 0.001}, {6, torque1, 0.001, torque2, 0.001},
        {7, torque1, 0.001, speedA, 0.1},    {8, torque1, 0.001, speedA, 0.1},
        {11, temp, 0.001, nullptr, 1},
    };
    // checked counts frames per message number, indexed 1..11. alarmFrames counts message 9 frames
    // that carry a latched alarm. statusChecked counts message 11 frames whose bytes 4..7 equal
    // the status word.
    int checked[12] = {};
    int alarmFrames = 0;
    int statusChecked = 0;
    onFrame = [&](const Sent& s) {
        // The message number follows from the identifier's offset from kId1, which holds because
        // the default identifiers are kId1 + (message - 1).
        const int message = static_cast<int>(s.frame.id - kId1) + 1;
        const Measurements m = measured();
        // Message 9 carries zero in bytes 0..3 and the latched alarm bits of the status word in
        // bytes 4..7.
        if (message == 9) {
            EXPECT_EQ(half(s.frame, 0), 0);
            const uint32_t alarms = stator->statusWord() & status::kLatchedBits;
            EXPECT_EQ(static_cast<uint32_t>(half(s.frame, 4)), alarms) << s.atMs;
            alarmFrames += alarms != 0;
        }
        for (const Row& r : rows) {
            if (r.message != message) continue;
            // The tolerance of half a step plus a tiny epsilon allows only rounding to the nearest
            // multiple; with a multiplier of 0.001 that is 0.0005.
            EXPECT_NEAR(bytes47(s.frame, r.highMultiplier), r.high(m, s.atMs),
                        r.highMultiplier / 2 + 1e-9)
                << "message " << message << " at " << s.atMs;
            if (r.low) {
                EXPECT_NEAR(bytes03(s.frame, r.lowMultiplier), r.low(m, s.atMs),
                            r.lowMultiplier / 2 + 1e-9)
                    << "message " << message << " at " << s.atMs;
            } else if (stator->statusWord() == static_cast<uint32_t>(half(s.frame, 4))) {
                ++statusChecked;  // message 11: the status word
            }
            ++checked[message];
        }
    };
    startCan(options);
    // Every message, 1 to 11, is set to 100 ms, so 15 s gives about 150 frames of each, above the
    // 100 required.
    for (int k = 1; k <= 11; ++k) set(k == 11 ? 173 : 129 + 4 * k, 100);
    rt.advance(15000);  // the driven alarm latches 10 s in
    for (const Row& r : rows) EXPECT_GT(checked[r.message], 100) << r.message;
    EXPECT_EQ(statusChecked, checked[11]);
    // The alarm latches at 10 s, and message 9 then sends about 50 more frames at 100 ms, so more
    // than 10 must carry alarm bits.
    EXPECT_GT(alarmFrames, 10);
    // The torque speed values themselves are in range: not all zero.
    const Measurements m = measured();
    EXPECT_GT(m.speedA(rt.nowMs()), 1000);
    EXPECT_GT(m.speedB(rt.nowMs()), 1000);
}

// Message 10: torque and speed furthest from zero since its last frame.
TEST_F(StatorOnCan, MinMaxMessageHoldsTheExtremesSinceItsLastFrame) {
    startCan();
    set(169, 500);  // message 10
    // Code 169 is message 10's period (129 + 4 × 10), set here to 500 ms. The 200 ms of running
    // lets the new period take hold before frames are collected.
    rt.advance(200);
    std::vector<Sent> frames;
    onFrame = [&](const Sent& s) {
        if (s.frame.id == kId1 + 9) frames.push_back(s);
    };
    rt.advance(5000);
    // 5000 ms at 500 ms yields about 10 frames; requiring at least 9 leaves room for where the
    // schedule falls.
    ASSERT_GE(frames.size(), 9u);
    const Measurements m = measured();
    for (size_t i = 1; i < frames.size(); ++i) {
        double torquePeak = 0, speedPeak = 0;
        // Scans every millisecond after the previous frame up to and including this one. Torque is
        // chosen by magnitude but keeps its sign, while the speed in use is a plain maximum.
        for (int64_t t = frames[i - 1].atMs + 1; t <= frames[i].atMs; ++t) {
            if (std::fabs(m.torque(0, t)) > std::fabs(torquePeak)) torquePeak = m.torque(0, t);
            speedPeak = std::max(speedPeak, m.speedInUse(t));
        }
        EXPECT_NEAR(bytes47(frames[i].frame, 0.001), torquePeak, 0.0005) << i;
        EXPECT_NEAR(bytes03(frames[i].frame, 0.1), speedPeak, 0.05) << i;
        // The held torque can never be smaller in magnitude than the torque at the frame's own
        // moment, less half a step.
        EXPECT_GT(std::fabs(bytes47(frames[i].frame, 0.001)),
                  std::fabs(m.torque(0, frames[i].atMs)) - 0.0005);
    }
}

// The serial reply and the CAN frame of the same moment give the same torque.
TEST_F(StatorOnCan, SerialAndCanAgree) {
    startCan();
    set(133, 1);  // message 1 every ms
    // Message 1 is sent every millisecond, which guarantees a frame at the exact millisecond of
    // each serial reply; that millisecond is taken from the stator log's last entry.
    rt.advance(2500);
    for (int i = 0; i < 5; ++i) {
        const double serial = readNumber(1);
        const int64_t at = stator->log().entries().back().atMs;
        const auto frame = std::find_if(sent.begin(), sent.end(), [&](const Sent& s) {
            return s.atMs == at && s.frame.id == kId1;
        });
        ASSERT_NE(frame, sent.end()) << at;
        EXPECT_NEAR(bytes47(frame->frame, 0.001), serial, 0.0006) << at;
        rt.advance(777);
    }
}

TEST(StatorCan, TemperatureBuildsUseTheSubstitutedCodes) {
    struct Row {
        const char* hardware;
        int message3IdCode, message3PeriodCode;
        int message4IdCode, message4PeriodCode;
        bool message4Temperatures;
    };
    const Row rows[] = {
        {"1000021", 355, 356, 351, 352, true},   // temperature variant
        {"1002002", 355, 356, 142, 145, false},  // two ranges with stator temperatures
        {"1000001", 138, 141, 142, 145, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hardware);
        // Each row gets its own runtime, stator and broadcaster, so counts and parameter writes
        // never carry over between hardware codes.
        platform::VirtualRuntime rt;
        Options options;
        options.hardware = r.hardware;
        StatorSim stator(rt, options);
        platform::SimCanAdapter adapter;
        CanBroadcast can(stator, adapter);
        std::vector<std::pair<int64_t, CanFrame>> sent;
        adapter.onWrite = [&](const CanFrame& f) { sent.emplace_back(rt.nowMs(), f); };
        // The plain codes of messages 3 and 4 hold other identifiers and run
        // fast: a build that substitutes them must not use them.
        ParameterStore& p = stator.parameters();
        // Codes 138/141 and 142/145 are the plain identifier and period codes of messages 3 and 4
        // (126 + 4k and 129 + 4k). They get identifiers 0x3A0 and 0x3A1 at 10 ms.
        for (const auto& [code, value] :
             std::vector<std::pair<int, double>>{{138, 0x3A0}, {141, 10}, {142, 0x3A1}, {145, 10}})
            ASSERT_TRUE(p.write(code, value));
        // For the plain build, the row's codes are the plain ones, so these writes overwrite the
        // 0x3A0 and 0x3A1 settings. That is why the absence checks below run only where the codes
        // differ.
        ASSERT_TRUE(p.write(r.message3IdCode, 0x3B0));
        ASSERT_TRUE(p.write(r.message3PeriodCode, 100));
        ASSERT_TRUE(p.write(r.message4IdCode, 0x3B1));
        ASSERT_TRUE(p.write(r.message4PeriodCode, 100));
        ASSERT_EQ(can.start(), platform::CanAdapter::kStatusOk);
        rt.advance(1000);
        std::map<uint32_t, int> counts;
        for (const auto& [at, f] : sent) ++counts[f.id];
        EXPECT_NEAR(counts[0x3B0], 10, 1);
        EXPECT_NEAR(counts[0x3B1], 10, 1);
        if (r.message3IdCode != 138) {
            EXPECT_EQ(counts[0x3A0], 0);
        }
        if (r.message4IdCode != 142) {
            EXPECT_EQ(counts[0x3A1], 0);
        }

        const Measurements m = stator.measurements();
        for (const auto& [at, f] : sent) {
            // Code 355 carries both stator temperatures, and rows flagged message4Temperatures
            // carry both rotor temperatures, each in thousandths.
            if (f.id == 0x3B0 && r.message3IdCode == 355) {
                EXPECT_NEAR(bytes47(f, 0.001), m.statorTemperature(0, at), 0.0005);
                EXPECT_NEAR(bytes03(f, 0.001), m.statorTemperature(1, at), 0.0005);
            }
            if (f.id == 0x3B1 && r.message4Temperatures) {
                EXPECT_NEAR(bytes47(f, 0.001), m.rotorTemperature(0, at), 0.0005);
                EXPECT_NEAR(bytes03(f, 0.001), m.rotorTemperature(1, at), 0.0005);
            }
        }
    }
}

TEST_F(StatorOnCan, TheTorqueZeroFrameZeroesTheTorque) {
    startCan();
    rt.advance(3000);  // the load has swung away from zero
    // Three seconds let the load swing beyond 20, so a zeroing shows clearly against the check for
    // below 2 that follows.
    ASSERT_GT(std::fabs(measured().torque(0, rt.nowMs())), 20.0);
    adapter.inject(commandFrame(kReceiveId, CanBroadcast::kTorqueZeroCommand));
    // One recheck interval is enough for the broadcaster to pick up the injected frame and apply
    // it.
    rt.advance(CanBroadcast::kRecheckMs);
    EXPECT_NE(stator->state().zeroOffset[0], 0.0);
    EXPECT_LT(std::fabs(measured().torque(0, rt.nowMs())), 2.0);
    EXPECT_TRUE(stator->statusWord() & status::kSetZero);
    EXPECT_EQ(logLines, std::vector<std::string>{"Torque=0 received on identifier 256"});
}

TEST_F(StatorOnCan, OtherFramesDoNotZero) {
    struct Row {
        const char* what;
        CanFrame frame;
    };
    CanFrame inLowHalf;
    inLowHalf.id = kReceiveId;
    inLowHalf.length = 8;
    inLowHalf.data = {0xB1, 0x04, 0, 0, 0, 0, 0, 0};  // 1201 in bytes 0..3
    // Each row breaks one condition of the command: the identifier, a length of 8, the value,
    // little-endian order, or the data half that holds it.
    const Row rows[] = {
        {"another identifier", commandFrame(kReceiveId + 1, CanBroadcast::kTorqueZeroCommand)},
        {"a transmit identifier", commandFrame(kId1, CanBroadcast::kTorqueZeroCommand)},
        {"length 7", commandFrame(kReceiveId, CanBroadcast::kTorqueZeroCommand, 7)},
        {"another command", commandFrame(kReceiveId, 1200)},
        {"big-endian", commandFrame(kReceiveId, static_cast<int32_t>(0xB1040000))},
        {"command in bytes 0..3", inLowHalf},
    };
    startCan();
    rt.advance(3000);
    for (const Row& r : rows) {
        adapter.inject(r.frame);
        rt.advance(CanBroadcast::kRecheckMs);
        EXPECT_EQ(stator->state().zeroOffset[0], 0.0) << r.what;
    }
    // Ignored frames are still counted as received, one per row.
    EXPECT_EQ(can->framesReceived(), std::size(rows));
    EXPECT_FALSE(stator->statusWord() & status::kSetZero);
    EXPECT_TRUE(logLines.empty());
    // The receive identifier follows code 122.
    set(122, 0x555);
    // Code 122 set to 0x555 moves the receive identifier, and the same command sent on it now
    // zeroes the torque.
    adapter.inject(commandFrame(0x555, CanBroadcast::kTorqueZeroCommand));
    rt.advance(CanBroadcast::kRecheckMs);
    EXPECT_NE(stator->state().zeroOffset[0], 0.0);
}

// The adapter goes away: said once, no frames, a retry a second (no spin),
// and the messages come back with the adapter.
TEST_F(StatorOnCan, ALostBusIsLoggedOnceAndRetriedEverySecond) {
    startCan();
    std::vector<int64_t> logTimes;
    can->onLog = [&](const std::string& line) {
        logLines.push_back(line);
        logTimes.push_back(rt.nowMs());
    };
    rt.advance(505);
    adapter.close();
    adapter.setPresent(false);
    const size_t sentBefore = sent.size();
    rt.advance(2500);
    // No frame is written while the adapter is absent, and failed retries do not log again, so
    // exactly one line appears over 2500 ms.
    EXPECT_EQ(sent.size(), sentBefore);
    EXPECT_FALSE(can->busUp());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0],
              "CAN bus gone (a frame could not be written); trying again every 1000 ms");
    const int64_t lost = logTimes[0];
    // The loss is noticed at the first write that fails, which comes within one recheck interval
    // of the moment the adapter closed.
    EXPECT_LE(lost - 505, CanBroadcast::kRecheckMs);

    // Retries at 1, 2 and 3 s after the loss: the third finds the adapter.
    const int initsBefore = adapter.initCount();
    adapter.setPresent(true);
    // The adapter returns about 2.5 s after the loss, after the retries at 1 s and 2 s have
    // already failed. The retry at 3 s is therefore the one that succeeds, with a single init.
    rt.advance(2000);
    EXPECT_TRUE(can->busUp());
    EXPECT_EQ(adapter.initCount(), initsBefore + 1);
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_EQ(logLines[1], "CAN bus back");
    EXPECT_EQ(logTimes[1] - lost, 3 * CanBroadcast::kReconnectMs);
    ASSERT_GT(sent.size(), sentBefore);
    // The first frame after recovery goes out in the same millisecond as the "CAN bus back" line,
    // and message 1 then resumes its 10 ms rate.
    EXPECT_EQ(sent[sentBefore].atMs, logTimes[1]);
    EXPECT_NEAR(countsSince(logTimes[1]).at(kId1), (rt.nowMs() - logTimes[1]) / 10.0, 1);
}

TEST_F(StatorOnCan, FloodSpreadsTheRateOverAllElevenIdentifiers) {
    startCan();
    // 4500 frames per second for 10 s is 45000 frames, or about 4091 per identifier across all
    // eleven, including messages whose period is off.
    can->setFloodRate(4500);
    const int64_t from = rt.nowMs();
    rt.advance(kTenSecondsMs);
    const auto counts = countsSince(from);
    int total = 0;
    ASSERT_EQ(counts.size(), 11u);  // also the messages whose period is off
    for (int k = 0; k < 11; ++k) {
        EXPECT_NEAR(counts.at(kId1 + static_cast<uint32_t>(k)), 45000.0 / 11, 2) << k;
        total += counts.at(kId1 + static_cast<uint32_t>(k));
    }
    EXPECT_NEAR(total, 45000, 2);
    // Real values, not filler.
    const Measurements m = measured();
    // Frames sent during the flood still carry the torque at their own millisecond.
    for (const Sent& s : sent)
        if (s.frame.id == kId1 && s.atMs >= from) {
            EXPECT_NEAR(bytes47(s.frame, 0.001), m.torque(0, s.atMs), 0.0005);
        }

    can->setFloodRate(0);  // back to the periods
    const int64_t periods = rt.nowMs();
    rt.advance(1000);
    // A rate of 0 hands control back to the periods, so message 1 at 10 ms gives 100 frames in one
    // second.
    EXPECT_NEAR(countsSince(periods).at(kId1), 100, 1);
}

// What stator-sim tells its user about the bus: the messages that run.
TEST(StatorCan, DescriptionNamesTheMessagesThatRun) {
    const std::pair<const char*, const char*> rows[] = {
        {"1000001", "416 every 10 ms, 417 every 100 ms, 426 every 1000 ms; Torque=0 on 256"},
        {"1000021",
         "416 every 10 ms, 417 every 100 ms, 434 every 1000 ms, 435 every 1000 ms, 426 every "
         "1000 ms; Torque=0 on 256"},
    };
    // A ParameterStore built from a hardware profile holds that build's default codes. Identifiers
    // print in decimal: 416 is 0x1A0, and 434/435 are 0x1B2/0x1B3.
    for (const auto& [hardware, expected] : rows)
        EXPECT_EQ(describeCanMessages(ParameterStore(profileOf(hardware))), expected) << hardware;
    ParameterStore allOff;
    // Codes 133, 137 and 173 are the periods of messages 1, 2 and 11, the messages that run by
    // default.
    for (const int code : {133, 137, 173}) ASSERT_TRUE(allOff.write(code, 0));
    EXPECT_EQ(describeCanMessages(allOff), "all messages off; Torque=0 on 256");
}

TEST(CanData, HalvesAreWrittenInTheFormatOfCodes124And125) {
    struct Row {
        const char* what;
        CanQuantity high;
        double highValue;
        CanQuantity low;
        double lowValue;
        CanDataFormat format;
        std::array<uint8_t, 8> bytes;
    };
    // Each row gives two quantities with their values, the format as {float, Motorola} as the row
    // names show, and the eight bytes expected. The high quantity's half comes first, in bytes
    // 0..3.
    const Row rows[] = {
        {"long intel",
         CanQuantity::Torque1,
         10.0,
         CanQuantity::SpeedB,
         100.0,
         {false, false},
         {0x10, 0x27, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00}},
        {"long motorola",
         CanQuantity::Torque1,
         10.0,
         CanQuantity::SpeedB,
         100.0,
         {false, true},
         {0x00, 0x00, 0x27, 0x10, 0x00, 0x00, 0x03, 0xE8}},
        {"float intel",
         CanQuantity::Torque1,
         10.0,
         CanQuantity::SpeedB,
         100.0,
         {true, false},
         {0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC8, 0x42}},
        {"float motorola",
         CanQuantity::Torque1,
         10.0,
         CanQuantity::SpeedB,
         100.0,
         {true, true},
         {0x41, 0x20, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00}},
        {"negative, rounded",
         CanQuantity::Torque2,
         -0.0012,
         CanQuantity::SpeedA,
         0.04,
         {},
         {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"temperature in mdegC",
         CanQuantity::StatorTemp1,
         28.5,
         CanQuantity::Status,
         0x10002,
         {},
         {0x54, 0x6F, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00}},
        {"clamped to 32 bits",
         CanQuantity::Torque1,
         1e9,
         CanQuantity::Torque2,
         -1e9,
         {},
         {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(encodeCanData(r.high, r.highValue, r.low, r.lowValue, r.format), r.bytes)
            << r.what;
}

TEST_F(StatorOnCan, FormatCodesAndIdentifierLengthReachTheFrames) {
    startCan();
    set(124, 1);  // float
    set(125, 1);  // Motorola
    set(123, 29);
    set(130, 0x1ABCDEF);
    set(137, 0);  // only message 1 goes out
    set(173, 0);
    // 20 ms lets the new codes take effect. Frames sent before that are then cleared, so
    // sent.back() reflects the new settings.
    rt.advance(20);
    sent.clear();
    rt.advance(100);
    ASSERT_FALSE(sent.empty());
    const Sent& s = sent.back();
    EXPECT_EQ(s.frame.id, 0x1ABCDEFu);
    EXPECT_EQ(s.frame.type, CanBroadcast::kExtendedFrame);
    uint32_t bits = 0;
    // With Motorola order, the float's bytes are read most significant first from data bytes 0..3.
    for (int i = 0; i < 4; ++i) bits = bits << 8 | s.frame.data[static_cast<size_t>(i)];
    EXPECT_NEAR(std::bit_cast<float>(bits), measured().torque(0, s.atMs), 1e-4);
    set(123, 11);  // an 11-bit stator sends the identifier's low 11 bits
    rt.advance(100);
    EXPECT_EQ(sent.back().frame.id, 0x1ABCDEFu & 0x7FF);
    EXPECT_EQ(sent.back().frame.type, 0);
}
