#pragma once

#include "sim/dmm/dmm_sim.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A multimeter on COM2 of a simulated serial system, driven through a host
// port on virtual time as the production test drives it.
class DmmOnLine : public ::testing::Test {
protected:
    // Well past a normal reading (kMeasureMs), as the production test waits.
    static constexpr int kReadWaitMs = 200;
    static constexpr int kComTest = 2;

    void start(sim::dmm::ChannelSource source) {
        dmm = std::make_unique<sim::dmm::DmmSim>(rt, std::move(source));
        system.attach(kComTest, *dmm);
        port = system.createPort();
        ASSERT_TRUE(port->open(kComTest, platform::LineSettings{}, 2048, 2048));
    }

    std::string received() {
        std::string out;
        uint8_t buf[256];
        for (int n; (n = port->read(buf, sizeof buf)) > 0;)
            out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
        return out;
    }

    // Sends the command with its CR and returns what came back within waitMs.
    std::string send(const std::string& command, int waitMs = kReadWaitMs) {
        received();
        port->write(command + "\r");
        rt.advance(waitMs);
        return received();
    }

    // "To set up channel n" of the production test.
    void setUpChannel(int n) {
        send("*rst");
        send("conf:volt 10, 0.0001, (@" + std::to_string(n) + ")");
        send("rout:mon (@" + std::to_string(n) + ")");
        send("rout:mon:stat on");
    }

    platform::VirtualRuntime rt;
    platform::SimSerialSystem system{rt};
    std::unique_ptr<sim::dmm::DmmSim> dmm;
    std::unique_ptr<platform::SerialPort> port;
};
