#pragma once

// A stator-sim program behind a 19200-baud paced relay, and the program's
// connection opened to it through the real port stack: what the real-time
// benchmarks of the configuration program run against.
#include "pacing_relay.h"
#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "tests/support/sim_process.h"
#include "torvexconfig/link/stator_connection.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace benchsupport {

class PacedStatorLine {
public:
    static constexpr int kCom = 1;
    static constexpr int kBaud = 19200;
    static constexpr double kCharactersPerSecond = kBaud / 10.0;  // start, 8 data, stop

    // Starts the simulator with simArgs, the relay and the connection; the
    // error text is empty on success.
    std::string start(const QStringList& simArgs) {
        const QString statorLink = dir_.filePath("stator");
        if (std::string e = stator_.start(STATOR_SIM, statorLink, simArgs); !e.empty()) return e;
        const std::string programLink = dir_.filePath("line").toStdString();
        std::string error;
        if (!relay_.start(programLink, statorLink.toStdString(), kBaud, kCharactersPerSecond,
                          &error))
            return error;
        serial_ = std::make_unique<platform::QtSerialSystem>(
            runtime_, platform::ComPortMap::parse(std::to_string(kCom) + "=" + programLink));
        connection_ = std::make_unique<torvex::StatorConnection>(runtime_, *serial_);
        connection_->InterfaceMode = torvex::kInterfaceSerial;
        torvex::PortSetup setup;
        setup.PortNumber = kCom - 1;
        if (!connection_->openPort(setup)) return "cannot open " + programLink;
        return {};
    }

    platform::QtRuntime& runtime() { return runtime_; }
    torvex::StatorConnection& connection() { return *connection_; }

private:
    // Declared in the order of their start; they end in reverse.
    QTemporaryDir dir_;
    testsupport::SimProcess stator_;
    PacingRelay relay_;
    platform::QtRuntime runtime_;
    std::unique_ptr<platform::QtSerialSystem> serial_;
    std::unique_ptr<torvex::StatorConnection> connection_;
};

}  // namespace benchsupport
