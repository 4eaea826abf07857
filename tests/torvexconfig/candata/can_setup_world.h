#pragma once

#include "torvexconfig/candata/can_setup.h"
#include "torvexconfig/parameters/parameter_form.h"

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <optional>
#include <string>

// The CAN window as the set-up sees it: what it was last handed.
struct FakeCanGraph : torvex::CanGraphTarget {
    std::map<int, torvex::CanPlotChannel> channels;
    std::optional<torvex::CanGraphSettings> settings;
    int applied = 0;

    void applyPlotChannel(int channel, const torvex::CanPlotChannel& setup) override {
        channels[channel] = setup;
        ++applied;
    }
    void applyGraphSettings(const torvex::CanGraphSettings& s) override { settings = s; }
};

// A set-up on a temporary settings directory, with the main window's CAN
// transmit identifiers 416 + k - 1 for messages k = 1..11, all enabled.
struct CanSetupWorld {
    QTemporaryDir dir;
    torvex::ParameterForm parameters;
    torvex::CanSetupForm form;
    FakeCanGraph graph;
    torvex::CanSetup setup{form, parameters, graph, dir.path().toStdString()};

    CanSetupWorld() {
        for (int k = 1; k <= torvex::ParameterForm::kCanMessages; ++k)
            message(k).id.setText(std::to_string(416 + k - 1));
    }

    torvex::CanMessageRow& message(int k) {
        return parameters.CanMessages[static_cast<size_t>(k - 1)];
    }
    std::string path() const { return setup.file().path(); }
    void writeIni(const std::string& text) const {
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string readIni() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
