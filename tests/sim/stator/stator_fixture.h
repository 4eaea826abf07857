#pragma once

#include "sim/stator/stator_sim.h"

#include "platform/sim_serial.h"
#include "platform/text_format.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

// A stator on COM1 of a simulated serial system, driven through a host port
// on virtual time, as the configuration program would drive it.
class StatorOnLine : public ::testing::Test {
protected:
    // Long enough for any normal reply (a few ms), far shorter than "slow".
    static constexpr int kReplyWaitMs = 50;

    void start(const sim::stator::Options& options = {}) {
        stator = std::make_unique<sim::stator::StatorSim>(rt, options);
        system.attach(1, *stator);
        port = system.createPort();
        ASSERT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
    }

    // Everything that has arrived at the host so far.
    std::string received() {
        std::string out;
        uint8_t buf[256];
        for (int n; (n = port->read(buf, sizeof buf)) > 0;)
            out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
        return out;
    }

    // Writes the request at once and collects what comes back within waitMs.
    std::string exchange(const std::string& request, int waitMs = kReplyWaitMs) {
        received();
        port->write(request);
        rt.advance(waitMs);
        return received();
    }

    std::string read(int code) {
        char text[8];
        std::snprintf(text, sizeof text, "$%03d\x1b", code);
        return exchange(text);
    }

    // The value text of a reply to a read ("" when none came).
    std::string readValue(int code) {
        const std::string r = read(code);
        if (r.size() < 5 || r[0] != '&') return "";
        return r.substr(4, r.size() - 5);
    }

    double readNumber(int code) {
        return platform::parseDouble(readValue(code)).value_or(std::nan(""));
    }

    platform::VirtualRuntime rt;
    std::unique_ptr<sim::stator::StatorSim> stator;
    platform::SimSerialSystem system{rt};
    std::unique_ptr<platform::SerialPort> port;
};
