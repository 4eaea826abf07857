/*
 * Bundles a virtual clock, simulated serial ports, a simulated CAN adapter, scripted dialogs and a
 * temporary directory into one world that tests build an AppContext from. The serial system is
 * constructed on the runtime and so is declared after it. Stators added during a test are attached
 * to a COM number, and the world owns them for as long as it lives. Files written through the
 * world land in the same temporary directory that the context hands to the program.
 */
#pragma once

#include "platform/can_adapter.h"
#include "platform/gui/scripted_dialogs.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/stator/stator_sim.h"
#include "torvexconfig/link/app_context.h"

#include <QApplication>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

// The configuration program's world on virtual time: simulated ports and
// CAN adapter, scripted dialogs, a temporary working directory.
struct TorvexWorld {
    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    platform::SimCanAdapter can;
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<sim::stator::StatorSim>> stators;

    TorvexWorld() {
        // Gives the runtime a pump that processes pending Qt events, so widgets under test get
        // their queued events while virtual time passes.
        runtime.setEventPump([] { QCoreApplication::processEvents(); });
    }

    // The returned reference stays valid as more stators are added, because the vector moves only
    // the owning pointers and not the simulators.
    sim::stator::StatorSim& addStator(int comNumber, long long serialNo) {
        sim::stator::Options options;
        options.serialNo = serialNo;
        stators.push_back(std::make_unique<sim::stator::StatorSim>(runtime, options));
        serial.attach(comNumber, *stators.back());
        return *stators.back();
    }

    void writeFile(const std::string& name, const std::string& text) {
        // Written in binary so line endings such as "\r\n" reach the file exactly as given; the
        // COM set-up tests compare them byte for byte.
        std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
            << text;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(dir.filePath(QString::fromStdString(name)).toStdString(),
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    torvex::AppContext context(std::vector<std::string> arguments = {}) {
        const std::string path = dir.path().toStdString();
        // The temporary directory is passed for both of the first two paths, and the help path is
        // a subdirectory of it. Each call builds a new context.
        return torvex::AppContext{
            runtime, serial, can, dialogs, path, path, path + "/help", std::move(arguments)};
    }
};
