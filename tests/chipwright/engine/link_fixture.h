/*
 * Wires a Link to a SimSerialSystem running on a VirtualRuntime, with the given device attached as
 * COM3. Every line the link logs is appended to log, and the link asks the system whether a port
 * number exists.
 */
#pragma once

#include "chipwright/core/link.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace chipwright::test {

// A link on virtual time with a device of the test's choice on COM3.
class LinkBench {
public:
    static constexpr int kCom = 3;

    // runtime is declared before system, so it is already built when system(runtime) runs.
    explicit LinkBench(platform::SerialDevice& device) : system(runtime) {
        system.attach(kCom, device);
        port = system.createPort();
        link = std::make_unique<Link>(
            *port, runtime, [this](const std::string& line) { log.push_back(line); },
            [this](int n) { return system.exists(n); });
    }

    bool open(int baud = 9600) { return link->OpenLink(kCom, baud).ok(); }
    // Matches whole lines only; a prefix or substring does not count.
    bool logged(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }

    platform::VirtualRuntime runtime;
    platform::SimSerialSystem system;
    std::unique_ptr<platform::SerialPort> port;
    std::unique_ptr<Link> link;
    std::vector<std::string> log;
};

}  // namespace chipwright::test
