#pragma once

#include "hardware_profile.h"
#include "parameter_table.h"

#include "platform/can_adapter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sim::stator {

class StatorSim;

// What one half of a transmit message carries.
enum class CanQuantity {
    Zero,
    Torque1,      // code 001, Nm; filters A and B carry the same signal here
    Torque2,      // code 003, Nm
    SpeedA,       // code 004, rpm
    SpeedB,       // code 002, rpm
    StatorTemp1,  // code 353, degC
    StatorTemp2,  // code 354, degC
    RotorTemp1,   // code 343, degC
    RotorTemp2,   // code 344, degC
    Alarms,       // the latched alarm bits of the status word, in their places
    TorquePeak,   // torque of the active range furthest from zero since the last message 10
    SpeedPeak,    // speed in use furthest from zero since the last message 10
    Status,       // the status word, code 100
};

// A message's two halves: `high` is the half the configuration program calls
// "Bytes 7 ... 4" (data bytes 0..3 on the bus), `low` "Bytes 3 ... 0" (data
// bytes 4..7).
struct CanMessageContent {
    CanQuantity high;
    CanQuantity low;
};

// Message k (1..11) of this build: its identifier and period codes and what
// it carries. Messages 3 and 4 change codes and contents on the builds with
// temperatures.
int canIdentifierCode(const HardwareProfile& profile, int message);
int canPeriodCode(const HardwareProfile& profile, int message);
CanMessageContent canMessageContent(const HardwareProfile& profile, int message);

// A value in whole units of a "Long" frame: torque in mNm, speed in 0.1 rpm,
// temperature in mdegC; bit sets as they are.
double canScale(CanQuantity quantity);

// How the halves are written (codes 124 and 125). A "Long" half is the scaled
// value rounded to a signed 32-bit integer; a "Float" half is the unscaled
// value (Nm, rpm, degC) as an IEEE single, since a float needs no scaling.
struct CanDataFormat {
    bool floating = false;  // code 124 = 1
    bool motorola = false;  // code 125 = 1: each half big-endian
};
CanDataFormat canDataFormat(const ParameterStore& params);
// Eight data bytes of the two halves' values.
std::array<uint8_t, 8> encodeCanData(CanQuantity high, double highValue, CanQuantity low,
                                     double lowValue, CanDataFormat format);

// The messages sent and the receive identifier, for a user setting up the
// other side: "416 every 10 ms, 417 every 100 ms, 426 every 1000 ms; Torque=0
// on 256"; "transmission off" when code 120 is 0.
std::string describeCanMessages(const ParameterStore& params);

// The stator's CAN side on any adapter and runtime: the eleven cyclic
// messages and the command frames received on the receive identifier.
//
// Every message k goes out with its identifier (code 126 + 4k, substituted
// by the build) every period (code 129 + 4k, 173 for k = 11; 0 = off) while
// transmission is on (code 120 = 1). Parameters are read anew at every frame,
// so a change takes effect at the next one; a message switched on is sent at
// once. The values are the simulator's Measurements at the runtime's time,
// as the serial replies give them.
//
// A frame on the receive identifier (code 122), length 8, with 1201 in its
// data bytes 4..7 (little-endian) zeroes the torque as command 050 does;
// every other frame is ignored.
//
// A write that fails means the bus is gone: that is logged once, sending
// stops, and the adapter is re-initialised every kReconnectMs until it works
// again (virtualcan's server goes with the process that started it).
class CanBroadcast {
public:
    static constexpr int kMessages = 11;
    // Command word of the "Torque=0" frame.
    static constexpr int32_t kTorqueZeroCommand = 1201;
    // Longest the broadcaster sleeps: a message switched on and a command
    // frame received are seen within this.
    static constexpr int64_t kRecheckMs = 10;
    // A lost bus is tried again this often: soon enough for a user who
    // restarts the other side, seldom enough not to load anything.
    static constexpr int64_t kReconnectMs = 1000;
    // Frames drained per wake at most, so a flooded receive queue cannot
    // stall sending.
    static constexpr int kMaxReadsPerWake = 1000;
    // A flood that fell this far behind (a stalled process) starts afresh
    // instead of sending the backlog in one burst.
    static constexpr int64_t kFloodMaxLagMs = 100;
    // Frame type of 29-bit identifiers (code 123 = 29).
    static constexpr uint8_t kExtendedFrame = 2;

    CanBroadcast(StatorSim& stator, platform::CanAdapter& adapter);
    ~CanBroadcast();
    CanBroadcast(const CanBroadcast&) = delete;
    CanBroadcast& operator=(const CanBroadcast&) = delete;

    // Initialises the adapter at 500 kbit/s and starts; the adapter's status
    // (0 = ready). Nothing runs when it fails.
    uint32_t start();
    // Stops and closes the adapter.
    void stop();
    bool running() const { return running_; }

    // Load test: framesPerSecond in total, spread in turn over the eleven
    // identifiers whatever their periods, with real values; 0 goes back to
    // the periods.
    void setFloodRate(int framesPerSecond);

    // One line for each event worth telling the user (bus lost, bus back).
    std::function<void(const std::string&)> onLog;

    uint64_t framesSent() const { return sent_; }
    uint64_t framesReceived() const { return received_; }
    bool busUp() const { return busUp_; }

    // The frame of message k (1..11) as it would go out now.
    platform::CanFrame frameOf(int message);

private:
    void wake();
    void schedule(int64_t delayMs);
    void drainReceived();
    void handleFrame(const platform::CanFrame& frame);
    // The delay until the next wake.
    int64_t sendDue(int64_t now);
    int64_t sendFlood(int64_t now);
    bool send(int message, int64_t now);
    void tryReconnect(int64_t now);
    double valueOf(CanQuantity quantity, int64_t now) const;
    void log(const std::string& line);

    StatorSim& stator_;
    platform::CanAdapter& adapter_;
    bool running_ = false;
    bool busUp_ = false;
    bool inWake_ = false;
    int64_t nextReconnectMs_ = 0;
    // When each message went out last; none while it is off.
    std::array<std::optional<int64_t>, kMessages> lastSentMs_{};
    // The time message 10's extremes run from.
    int64_t peakFromMs_ = 0;

    int floodRate_ = 0;
    int64_t floodStartMs_ = 0;
    uint64_t floodSent_ = 0;
    int floodNext_ = 0;

    uint64_t sent_ = 0;
    uint64_t received_ = 0;
    // Scheduled wakes check it: none runs after the broadcaster is gone or
    // after a stop (each start makes a new one).
    std::shared_ptr<bool> alive_;
};

}  // namespace sim::stator
