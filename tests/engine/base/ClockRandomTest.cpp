/*
 * Checks a clock whose time source can be replaced and a seeded random generator. Both keep global
 * state: the fixture restores the system clock after each clock test, and the random tests seed
 * first so that their draws repeat. Range checks draw many values and look at the extremes or
 * counts, which a fixed seed makes reproducible.
 */
#include "kelp/base/Clock.h"
#include "kelp/base/Random.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using kelp::Clock;
using kelp::Random;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::setSource(nullptr); }
};

TEST_F(ClockTest, DefaultsToSystemClock) {
    Clock::setSource(nullptr);
    double t = Clock::now();
    // Five seconds of slack absorb the whole-second time() and a slow machine.
    EXPECT_NEAR(t, static_cast<double>(std::time(nullptr)), 5.0);
}

TEST_F(ClockTest, ManualTimeMovesOnlyWhenTold) {
    Clock::setManual(1000.25);
    EXPECT_DOUBLE_EQ(Clock::now(), 1000.25);
    EXPECT_EQ(Clock::nowSeconds(), 1000);
    Clock::advance(3600);
    EXPECT_DOUBLE_EQ(Clock::now(), 4600.25);
    EXPECT_EQ(Clock::nowSeconds(), 4600);
}

TEST_F(ClockTest, SourceReplacesAndNullRestores) {
    double fake = 42.0;
    Clock::setSource([&] { return fake; });
    EXPECT_DOUBLE_EQ(Clock::now(), 42.0);
    fake = 43.5;
    EXPECT_DOUBLE_EQ(Clock::now(), 43.5);
    // advance freezes the source's current reading and moves from there
    Clock::advance(1.0);
    // Changing the source no longer matters: advance froze 43.5 and added 1, giving 44.5.
    fake = 100.0;
    EXPECT_DOUBLE_EQ(Clock::now(), 44.5);
    Clock::setSource(nullptr);
    EXPECT_NEAR(Clock::now(), static_cast<double>(std::time(nullptr)), 5.0);
}

// Reseeds on each call, so the result depends only on the arguments.
std::vector<int> draw(uint32_t seed, int n) {
    Random::seed(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::randomInt(0, 1000000));
    return out;
}

TEST(Random, SameSeedSameSequence) {
    EXPECT_EQ(draw(12345, 50), draw(12345, 50));
    EXPECT_NE(draw(12345, 50), draw(54321, 50));
}

TEST(Random, SeedAlsoSeedsLrand48) {
    Random::seed(99);
    long a = lrand48();
    long b = lrand48();
    Random::seed(99);
    EXPECT_EQ(lrand48(), a);
    EXPECT_EQ(lrand48(), b);
}

TEST(Random, RandomIntCoversBothEndsAndNothingElse) {
    struct Range {
        int min, max;
    };
    // Includes a single value and a reversed range; {5, 3} must behave like {3, 5}.
    for (Range r : {Range{3, 5}, Range{-2, 2}, Range{7, 7}, Range{5, 3}}) {
        Random::seed(7);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::randomInt(r.min, r.max);
            EXPECT_GE(v, std::min(r.min, r.max));
            EXPECT_LE(v, std::max(r.min, r.max));
            seen.insert(v);
        }
        // 2000 draws over at most five values make a missed one practically impossible. For {-2,
        // 2} the expected count is 5.
        EXPECT_EQ(static_cast<int>(seen.size()), std::abs(r.max - r.min) + 1) << r.min << ".." << r.max;
    }
}

TEST(Random, FullIntRangeDoesNotOverflow) {
    Random::seed(1);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // The width of this range doesn't fit an int, so max - min in int arithmetic would
        // overflow.
        int v = Random::randomInt(INT_MIN, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Random, RoughlyUniform) {
    Random::seed(2024);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[Random::randomInt(0, 5)];
    // Each value is expected 10000 times, give or take 500, which is more than five standard
    // deviations.
    for (int c : counts) EXPECT_NEAR(c, n / 6, n / 6 / 20);
}

TEST(Random, FloatRanges) {
    Random::seed(3);
    float lo = 1, hi = -1;
    for (int i = 0; i < 10000; ++i) {
        float a = Random::random01();
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 1.0f);
        float b = Random::randomMinus1To1();
        EXPECT_GE(b, -1.0f);
        EXPECT_LT(b, 1.0f);
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    // About 50 of the 10000 draws should fall in each outer hundredth, so both ends must be
    // reached.
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
}

} // namespace
