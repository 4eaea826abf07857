/*
 * Runs one command exchange with the multimeter on the second serial port. It drains the port and
 * sends the command one character at a time; for the read command it then polls until the reply
 * ends or the tick budget runs out. Each read takes only what the port reports waiting, capped at
 * kMaxReadBytes. The parsed value and tag come back through the reference arguments, and the parse
 * status goes into lastStatus_.
 */
#include "production_multimeter.h"

#include "torvexconfig/link/com_ports.h"

#include <algorithm>
#include <vector>

namespace torvex {

std::string MultimeterLink::readWaiting(platform::SerialPort& port) {
    int received = 0, toSend = 0;
    ComPorts::GetComQueues(&port, received, toSend);
    // When nothing is waiting, this returns empty without calling read.
    if (received <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(received, kMaxReadBytes)));
    const int n = port.read(bytes.data(), static_cast<int>(bytes.size()));
    // A negative read result counts as nothing read.
    return std::string(bytes.begin(), bytes.begin() + std::max(n, 0));
}

void MultimeterLink::get_seriell2(const std::string& command, double& value, int& tag) {
    // With the port closed, value and tag keep what the caller had.
    if (!connection_.ComOpen2 || !connection_.ComHandle2) return;
    platform::SerialPort& port = *connection_.ComHandle2;
    platform::Runtime& runtime = connection_.runtime();

    // Whatever is left over belongs to an earlier command.
    (void)readWaiting(port);
    // The command goes out with a CR, each byte after a kCharacterPauseMs sleep, so a
    // five-character command takes six pauses.
    for (char c : command + '\r') {
        runtime.sleep(kCharacterPauseMs);
        const auto byte = static_cast<uint8_t>(c);
        port.write(&byte, 1);
    }
    if (command != kRead) {
        (void)readWaiting(port);
        value = 0;
        return;
    }

    // The timeout counts WatchTick steps from before the kReadDelayMs sleep.
    const int start = connection_.WatchTick;
    runtime.sleep(kReadDelayMs);
    MultimeterReplyCollector collector;
    while (!collector.ended() && connection_.WatchTick - start < kReplyTicks) {
        // Lets the window handle its events, which is also how the port can be closed during the
        // wait.
        runtime.processMessages();
        // The port may have been closed from the window meanwhile.
        if (!connection_.ComOpen2 || !connection_.ComHandle2) break;
        const std::string bytes = readWaiting(*connection_.ComHandle2);
        if (bytes.empty()) continue;
        if (onRawText) onRawText(bytes);
        collector.addRead(bytes);
    }
    // On timeout the partial or empty reply is parsed anyway; an empty one gives value 0 with a
    // "no reply" status.
    const MultimeterReading reading = parseMultimeterReply(collector.reply());
    value = reading.value;
    tag = reading.tag;
    lastStatus_ = reading.status;
}

}  // namespace torvex
