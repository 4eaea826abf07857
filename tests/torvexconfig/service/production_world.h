#pragma once

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/dmm/dmm_sim.h"
#include "sim/dmm/stator_wiring.h"
#include "sim/stator/stator_sim.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/service/production_test.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A stator on COM1 and the bench multimeter on COM2, its scanner wired to the
// stator, both ports open, on virtual time. A test may bend what a channel
// reads (a stator slightly off) through `bend`.
struct ProductionWorld {
    static constexpr int kStatorCom = 1;
    static constexpr int kMeterCom = 2;

    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    sim::stator::StatorSim stator{runtime, sim::stator::Options{}};
    sim::dmm::ChannelSource scanner = sim::dmm::statorScanner(stator);
    // channel, what the wiring reads -> what the meter reads
    std::function<double(int, double)> bend;
    sim::dmm::DmmSim meter{runtime, [this](int channel, sim::dmm::Function f) {
                               const double v = scanner(channel, f);
                               return bend ? bend(channel, v) : v;
                           }};
    torvex::StatorConnection connection{runtime, serial};
    torvex::DiagnosisForm diagnosis;
    torvex::ProductionTest test{connection, diagnosis};
    std::vector<std::string> messages;  // "caption: text"
    int terminalOpened = 0;

    ProductionWorld() {
        serial.attach(kStatorCom, stator);
        serial.attach(kMeterCom, meter);
        connection.InterfaceMode = torvex::kInterfaceSerial;
        torvex::PortSetup statorPort, meterPort;
        statorPort.PortNumber = kStatorCom - 1;
        meterPort.PortNumber = kMeterCom - 1;
        connection.openPort(statorPort);
        connection.openTestPort(meterPort);
        test.hooks.message = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        };
        test.hooks.openTerminal = [this] { ++terminalOpened; };
    }

    torvex::TestFieldControl& field(int n) { return test.form().Edit(n); }

    // The stator's parameter requests, e.g. "$333-10<CR>".
    std::vector<std::string> statorRequests() { return stator.log().requests(); }
    // The meter's command lines.
    std::vector<std::string> meterCommands() {
        return {meter.log().lines().begin(), meter.log().lines().end()};
    }
};
