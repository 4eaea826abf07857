/*
 * Test fixtures for the screen reader: a sink that records each call the reader makes, and a world
 * that builds the reader over a simulated serial connection on virtual time. Members are built in
 * declaration order. So runtime, devices and serial exist before the connection, and form, picture
 * and sink exist before the reader that is handed all of them.
 */
#pragma once

// The screen reader's world: a connection, the parameter form, the terminal
// picture and a sink that records what the main window would have been told.
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/screen/screen_reader.h"
#include "torvexconfig/screen/terminal_picture.h"

#include "platform/serial_device.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct RecordingScreenSink : torvex::ScreenSink {
    struct Point {
        int channel;
        platform::Runtime::WallClock at;
        double value;
    };
    std::vector<Point> points;
    std::vector<std::string> canStates;
    std::vector<std::pair<torvex::RotorField, std::string>> rotorFields;
    std::vector<int> rotorResults;

    void graphPoint(int channel, platform::Runtime::WallClock at, double value) override {
        points.push_back({channel, at, value});
    }
    void canState(const std::string& text) override { canStates.push_back(text); }
    void rotorField(torvex::RotorField field, const std::string& text) override {
        rotorFields.emplace_back(field, text);
    }
    void rotorResult(int flag) override { rotorResults.push_back(flag); }

    std::string rotorText(torvex::RotorField field) const {
        std::string last = "<none>";
        for (const auto& [f, text] : rotorFields)
            if (f == field) last = text;
        return last;
    }
};

struct ScreenWorld {
    platform::VirtualRuntime runtime;
    // Devices outlive the serial system and the connection's open port.
    std::vector<std::unique_ptr<platform::SerialDevice>> devices;
    platform::SimSerialSystem serial{runtime};
    torvex::StatorConnection connection{runtime, serial};
    torvex::ParameterForm form;
    torvex::TerminalPicture picture;
    RecordingScreenSink sink;
    torvex::ScreenReader reader{connection, form, picture, sink};

    template <class Device>
    Device& attach(int com, std::unique_ptr<Device> device) {
        Device& d = *device;
        serial.attach(com, d);
        devices.push_back(std::move(device));
        return d;
    }
};
