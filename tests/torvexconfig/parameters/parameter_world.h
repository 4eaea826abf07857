#pragma once

// The parameter engines' world on virtual time: a simulated stator on COM2,
// the connection opened to it, a form and a host that records what the user
// would have seen. No widgets.
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_host.h"
#include "torvexconfig/parameters/parameter_writer.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/stator/stator_sim.h"
#include "torvexconfig/link/stator_connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordingHost : torvex::ParameterHost {
    std::vector<std::string> messages;
    int loadWindowClosed = 0;
    std::vector<bool> busy;
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void closeLoadWindow() override { ++loadWindowClosed; }
    void setBusy(bool on) override { busy.push_back(on); }
};

struct ParameterWorld {
    static constexpr int kCom = 2;

    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    std::unique_ptr<sim::stator::StatorSim> stator;
    torvex::StatorConnection connection{runtime, serial};
    torvex::ParameterForm form;
    RecordingHost host;
    torvex::ParameterWriter writer{connection, form, host};

    explicit ParameterWorld(const std::string& hardware = "1000001", double firmware = 250) {
        sim::stator::Options options;
        options.hardware = hardware;
        options.firmware = firmware;
        stator = std::make_unique<sim::stator::StatorSim>(runtime, options);
        serial.attach(kCom, *stator);
        connection.InterfaceMode = torvex::kInterfaceSerial;
        torvex::PortSetup setup;
        setup.PortNumber = kCom - 1;
        EXPECT_TRUE(connection.openPort(setup));
    }

    // The requests the stator received, in order, as its log writes them
    // ("$101<ESC>", "$10760<CR>").
    std::vector<std::string> requests() const { return stator->log().requests(); }
};
