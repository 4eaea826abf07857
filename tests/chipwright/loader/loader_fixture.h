#pragma once

// The loader engine on a link to the chip simulator whose boot ROM has just
// called the flash loader, on virtual time; records what the window would show.

#include "../engine/link_fixture.h"
#include "chipwright/loader/loader_engine.h"
#include "sim/chip/chip_simulator.h"
#include "sim/chip/flash_layout.h"
#include "sim/chip/flash_loader.h"
#include "sim/chip/loader_image.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace chipwright::test {

inline sim::ChipOptions LoaderChip(int deviceCode) {
    sim::ChipOptions o;
    o.deviceCode = deviceCode;
    return o;
}

class LoaderBench {
public:
    // Fast enough that a whole device reads in little virtual time.
    static constexpr int kRate = 115200;

    explicit LoaderBench(const sim::ChipOptions& options)
        : chip(options), bench(chip), engine(*bench.link, Display()) {
        bench.open(kRate);
        bench.log.clear();
        bench.link->setTraceSink([this](TraceEvent e, const uint8_t* data, size_t size) {
            if (e == TraceEvent::Out) sent.append(reinterpret_cast<const char*>(data), size);
        });
        engine.SelectDevice(options.deviceCode);
        const uint32_t at = sim::loaderCallAddress(chip.device());
        const std::vector<uint8_t> image = sim::loaderImageFor(options.deviceCode);
        for (size_t i = 0; i < image.size(); ++i) chip.memory().store(at + uint32_t(i), image[i]);
        chip.call(at);
    }

    InitializeResult init(int attempts = 40) {
        InitializeRequest r;
        r.connected = true;
        r.portRate = kRate;
        r.attempts = attempts;
        return engine.Initialize(r);
    }
    // Initialize, then forget what it sent and logged.
    void ready() {
        ASSERT_TRUE(init().ok());
        clear();
    }
    void clear() {
        sent.clear();
        bench.log.clear();
        status1.clear();
        beeps = 0;
        abortableOn = 0;
    }
    // Programs one byte of a sector so it is no longer blank.
    void dirty(int sector, uint8_t value = 0x00) {
        for (const sim::FlashSector& s : sim::flashSectors(chip.device()))
            if (s.number == sector) chip.memory().program(s.range.first, value);
    }
    bool sectorErased(int sector) const {
        for (const sim::FlashSector& s : sim::flashSectors(chip.device()))
            if (s.number == sector) return chip.memory().erased(s.range);
        return false;
    }
    bool logged(const std::string& line) const { return bench.logged(line); }
    const std::vector<std::string>& log() const { return bench.log; }
    bool chipLogged(const std::string& prefix) const {
        const auto& l = chip.requestLog();
        return std::any_of(l.begin(), l.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    int64_t nowMs() { return bench.runtime.nowMs(); }
    std::string path(const std::string& name) const {
        return (dir.path() + "/" + QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir dir;
    sim::ChipSimulator chip;
    LinkBench bench;
    std::string sent;
    std::vector<std::string> status1;  // status panel 1, every text shown
    std::string status0;
    int beeps = 0;
    int abortableOn = 0;  // times AbortBtn was turned on
    LoaderEngine engine;

private:
    LoaderDisplay Display() {
        LoaderDisplay d;
        d.status = [this](int panel, const std::string& text) {
            if (panel == 1) status1.push_back(text);
            if (panel == 0) status0 = text;
        };
        d.beep = [this] { ++beeps; };
        d.abortable = [this](bool on) { abortableOn += on ? 1 : 0; };
        return d;
    }
};

}  // namespace chipwright::test
