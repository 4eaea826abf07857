#pragma once

// What every benchmark program does once its Qt application exists: Google
// Benchmark's own flags, then ours: --long registers the long runs.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

namespace benchsupport {

inline int RunBenchmarks(int argc, char** argv, const std::function<void(bool withLong)>& add) {
    benchmark::Initialize(&argc, argv);
    bool withLong = false;
    for (int i = 1; i < argc; ++i) withLong = withLong || std::strcmp(argv[i], "--long") == 0;
    add(withLong);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
