// Block transfer of a large program file: 16-byte S2 records (about 47 MB of
// text) merged into 224-byte records.
#include "chipwright/loader/reblock.h"
#include "chipwright/loader/srecord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// 16-byte S2 records from address 0 upwards, as a linker would write them.
const std::string& ProgramFile() {
    static const std::string text = [] {
        constexpr uint32_t kRecords = 1'020'000;  // 46 characters each with CRLF
        std::mt19937 random(7);
        std::string out;
        out.reserve(size_t{kRecords} * 46 + 64);
        out += "S00600004844521B\r\n";
        std::vector<uint8_t> data(16);
        for (uint32_t i = 0; i < kRecords; ++i) {
            for (auto& byte : data) byte = static_cast<uint8_t>(random());
            out += chipwright::FormatDataRecord(3, i * 16, data);
            out += "\r\n";
        }
        out += "S804000000FB\r\n";
        return out;
    }();
    return text;
}

void BM_ReblockS2Into224(benchmark::State& state) {
    const std::string& text = ProgramFile();
    size_t records = 0;
    for (auto _ : state) {
        auto out = chipwright::ReblockRecords(text, "0");
        if (!out) {
            state.SkipWithError(out.reason().c_str());
            break;
        }
        records = out->records.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["records_out"] = static_cast<double>(records);
}
BENCHMARK(BM_ReblockS2Into224)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
