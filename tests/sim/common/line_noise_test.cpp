/*
 * Checks sim::LineNoise on strings of 'F': noisy() applies one seeded pass and changed() counts
 * bytes no longer 'F'. The noise picks about one byte in oneIn, always alters a picked byte,
 * repeats for a seed, and with oneIn 0 neither changes bytes nor draws from its sequence.
 */
#include "sim/common/line_noise.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr size_t kSample = 10000;

std::string noisy(uint32_t seed, int oneIn, size_t size = kSample) {
    std::string bytes(size, 'F');
    sim::LineNoise noise(seed);
    noise.apply(bytes, oneIn);
    return bytes;
}

size_t changed(const std::string& bytes) {
    return static_cast<size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c != 'F'; }));
}

}  // namespace

TEST(LineNoise, CorruptsAboutOneByteInN) {
    for (const int n : {1, 2, 10, 100}) {
        const double expected = static_cast<double>(kSample) / n;
        const double got = static_cast<double>(changed(noisy(1, n)));
        // A band of plus or minus 20 percent: for n = 10 the count must lie between 800 and 1200.
        EXPECT_GT(got, expected * 0.8) << n;
        EXPECT_LT(got, expected * 1.2) << n;
    }
    EXPECT_EQ(changed(noisy(1, 1)), kSample) << "a chosen byte always changes";
}

TEST(LineNoise, SameSeedSameBytesOtherSeedOthers) {
    EXPECT_EQ(noisy(5, 3), noisy(5, 3));
    EXPECT_NE(noisy(5, 3), noisy(6, 3));
}

TEST(LineNoise, OffLeavesBytesAndTheSequenceAlone) {
    EXPECT_EQ(changed(noisy(1, 0)), 0u);
    sim::LineNoise paused(9);
    std::string quiet(100, 'F');
    paused.apply(quiet, 0);
    std::string after(kSample, 'F');
    paused.apply(after, 3);
    EXPECT_EQ(after, noisy(9, 3));
}
