#pragma once

// The programming engine on a link to the chip simulator, its flash loader
// called through the boot ROM and in command mode, on virtual time.

#include "../engine/chip_fixture.h"
#include "chipwright/loader/loader_program.h"
#include "chipwright/loader/srecord.h"
#include "sim/chip/flash_layout.h"
#include "sim/chip/loader_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace chipwright::test {

// The rate the loader runs at once it has been called.
constexpr int kLoaderBaud = 115200;

class ProgramBench {
public:
    explicit ProgramBench(const sim::ChipOptions& options = ChipOf(8)) : b(options) {
        EXPECT_TRUE(b.connect().ok());
        const uint32_t at = sim::loaderCallAddress(b.chip.device());
        const std::vector<uint8_t> image = sim::loaderImageFor(b.chip.device().code);
        std::ofstream(b.path("loader.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        EXPECT_TRUE(b.engine.WriteFile(b.path("loader.bin"), at).ok());
        EXPECT_TRUE(b.engine.Call(at).ok());
        link().WaitUntilSent();  // the call address goes out at the boot ROM's rate
        link().SetRate(kLoaderBaud);
        link().SetStopBits(platform::StopBits::Two);
        // The carriage-return phase of Initialize leaves the loader at its prompt.
        EXPECT_TRUE(link().SendByte('\r'));
        const auto prompt = link().ReadCharWait(1000);
        if (!prompt || *prompt != '>') {
            std::string chipLog;
            for (const auto& line : b.chip.requestLog()) chipLog += line + "\n";
            ADD_FAILURE() << "the loader gave no prompt; chip log:\n" << chipLog;
        }
        LoaderDisplay display;
        display.beep = [this] { ++beeps; };
        display.status = [this](int panel, const std::string& text) {
            if (panel == 0) status = text;
        };
        display.progress = [this](int percent) {
            if (onProgress) onProgress(percent);
        };
        framing = std::make_unique<LoaderFraming>(link(), display);
        engine = std::make_unique<ProgramEngine>(*framing);
        b.bench.log.clear();
        b.chip.clearLog();
    }

    Link& link() { return *b.bench.link; }
    const std::vector<std::string>& log() const { return b.log(); }
    bool logged(const std::string& line) const { return b.logged(line); }
    bool chipLogged(const std::string& prefix) const { return b.chipLogged(prefix); }
    std::vector<uint8_t> flash(uint32_t address, size_t n) const {
        return b.chip.memory().read(address, n);
    }

    // Writes a program file into the scratch directory and returns its path.
    std::string file(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(b.path(name), std::ios::binary);
        for (const auto& line : lines) out << line << "\r\n";
        return b.path(name);
    }

    ProgFileResult run(const std::string& fileList, bool blockTransfer = true,
                       bool oldLoader = false) {
        ProgFileRequest r;
        r.fileList = fileList;
        r.blockTransfer = blockTransfer;
        r.oldLoader = oldLoader;
        r.offsetText = "0";
        return engine->ProgFile(r);
    }

    ChipBench b;
    std::unique_ptr<LoaderFraming> framing;
    std::unique_ptr<ProgramEngine> engine;
    std::function<void(int)> onProgress;
    std::string status;
    int beeps = 0;
};

// n data records of `size` bytes from address on, `width` address bytes, with
// bytes that differ from record to record.
inline std::vector<std::string> DataRecords(int width, uint32_t address, int n, size_t size) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> data(size);
        for (size_t k = 0; k < size; ++k)
            data[k] = static_cast<uint8_t>(size_t{31} * i + k * 3 + 1);
        lines.push_back(FormatDataRecord(width, address + static_cast<uint32_t>(i * size), data));
    }
    return lines;
}

inline std::vector<uint8_t> DataOf(const std::vector<std::string>& lines) {
    std::vector<uint8_t> out;
    for (const auto& line : lines) {
        const auto r = ParseRecord(line);
        if (r && ClassifyLine(line) == LineKind::Data)
            out.insert(out.end(), r->data.begin(), r->data.end());
    }
    return out;
}

// Standard end and header records.
inline constexpr char kHeader[] = "S00600004844521B";
inline constexpr char kEnd9[] = "S9030000FC";
inline constexpr char kEnd8[] = "S804000000FB";

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace chipwright::test
