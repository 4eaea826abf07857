/*
 * Provides WindowTest, the fixture the window tests derive from. It owns a virtual runtime whose
 * event pump runs Qt events, a simulated serial system, scripted dialogs, and a temporary
 * directory that serves as both program and settings directory. Tests call addChip and set
 * describePort before startWith, which builds the window from those parts and the arguments and
 * starts it. The other helpers read files, the log memo and controls by object name.
 */
#pragma once

#include "chipwright/window/main_window.h"
#include "platform/gui/scripted_dialogs.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/chip/chip_simulator.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace chipwright::test {

// The programmer's window on virtual time: a simulated chip on COM3, scripted
// dialogs, and a scratch directory as program and settings directory.
class WindowTest : public ::testing::Test {
protected:
    static constexpr int kCom = 3;

    // serial is built from runtime, which is declared before it and so already constructed; the
    // current directory is saved so it can be restored at teardown.
    WindowTest() : serial(runtime), savedDir(QDir::currentPath()) {
        runtime.setEventPump([] { QCoreApplication::processEvents(); });
    }
    // The window is destroyed first, while the chip, serial system and scratch directory it may
    // use still exist; then the saved current directory comes back.
    ~WindowTest() override {
        form.reset();
        QDir::setCurrent(savedDir);
    }

    // A chip created here replaces any earlier one and is attached to COM3; silent sets its silent
    // fault.
    sim::ChipSimulator& addChip(int deviceCode, bool silent = false) {
        sim::ChipOptions options;
        options.deviceCode = deviceCode;
        options.faults.silent = silent;
        chip = std::make_unique<sim::ChipSimulator>(options);
        serial.attach(kCom, *chip);
        return *chip;
    }

    // Both directory entries of the context are the scratch path; describePort is passed as it
    // stands at this call.
    TForm1& startWith(std::vector<std::string> arguments) {
        const std::string path = dir.path().toStdString();
        form = std::make_unique<TForm1>(
            AppContext{runtime, serial, dialogs, path, path, std::move(arguments), describePort});
        form->start();
        return *form;
    }

    std::string path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The log is the text of the Memo1 control, split at each newline; logged needs an exact line,
    // loggedStartingWith a prefix.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        const QString text = form->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        for (const QString& l : text.split('\n')) lines.push_back(l.toStdString());
        return lines;
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : log())
            if (l == line) return true;
        return false;
    }
    bool loggedStartingWith(const std::string& prefix) const {
        for (const std::string& l : log())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Looks a control up by object name; a missing one is reported as a non-fatal failure carrying
    // its name.
    template <class T>
    T* control(const char* name) const {
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Only for QLineEdit controls.
    std::string text(const char* name) const {
        return control<QLineEdit>(name)->text().toStdString();
    }

    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial;
    platform::ScriptedDialogs dialogs;
    // QTemporaryDir removes its directory and contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString savedDir;
    std::unique_ptr<sim::ChipSimulator> chip;
    std::unique_ptr<TForm1> form;
    // What the program's COM map would say about a port; empty: nothing.
    std::function<std::string(int)> describePort;
};

}  // namespace chipwright::test
