/*
 * Builds a ChipBench: a chip simulator on a LinkBench link with a BootRomEngine whose device is
 * selected and whose work path is a temporary directory. It adds helpers to connect, search the
 * link log and the simulator's request log, and create or read files in that directory.
 */
#pragma once

#include "chipwright/core/bootrom.h"
#include "link_fixture.h"
#include "sim/chip/chip_simulator.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace chipwright::test {

inline sim::ChipOptions ChipOf(int deviceCode) {
    sim::ChipOptions o;
    o.deviceCode = deviceCode;
    return o;
}

// The boot-ROM engine on a link to the chip simulator, in a scratch work directory.
class ChipBench {
public:
    // Members are built in declaration order: dir, then chip, then bench on the chip, then engine
    // on bench.link. This order means the directory exists when setWorkPath runs.
    explicit ChipBench(const sim::ChipOptions& options)
        : chip(options), bench(chip), engine(*bench.link) {
        engine.SelectDevice(options.deviceCode);
        engine.setWorkPath(dir.path().toStdString());
    }

    // Connects on the bench's COM port, trying 30 times unless told otherwise.
    ConnectResult connect(int attempts = 30) {
        ConnectRequest request;
        request.comNumber = LinkBench::kCom;
        request.attempts = attempts;
        return engine.Connect(request);
    }
    const LinkState& state() const { return bench.link->state(); }
    platform::VirtualRuntime& rt() { return bench.runtime; }
    const std::vector<std::string>& log() const { return bench.log; }
    bool logged(const std::string& line) const { return bench.logged(line); }
    // rfind(prefix, 0) == 0 is a starts-with test; unlike logged(), which needs the whole line,
    // this needs only a prefix.
    bool loggedStartingWith(const std::string& prefix) const {
        return std::any_of(log().begin(), log().end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    bool chipLogged(const std::string& prefix) const {
        const auto& l = chip.requestLog();
        return std::any_of(l.begin(), l.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

    std::string path(const std::string& name) const {
        return (dir.path() + "/" + QString::fromStdString(name)).toStdString();
    }
    // A loader-like file of n bytes with a recognisable pattern.
    std::vector<uint8_t> writeFile(const std::string& name, size_t n) const {
        std::vector<uint8_t> bytes(n);
        // Byte i is (i*7 + i/256) mod 256; for example, i = 512 gives 3586 mod 256 = 2.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
        return bytes;
    }
    std::vector<uint8_t> readFile(const std::string& name) const {
        // A file that cannot be opened reads as an empty vector.
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    QTemporaryDir dir;
    sim::ChipSimulator chip;
    LinkBench bench;
    BootRomEngine engine;
};

}  // namespace chipwright::test
