#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant the fuzzer holds the code to: on failure libFuzzer keeps the
// input (abort is a crash to it) and the message says which rule broke.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
