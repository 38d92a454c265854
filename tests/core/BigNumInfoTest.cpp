// Big-number arithmetic, growth formula and display text against the
// design numbers, including the places where the rules are deliberately odd
// (1000 is not raised, only one overflow is corrected, truncating display).
#include "core/BigNumInfo.h"

#include "kelp/base/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::LogCapture;

void expectNum(BigNumInfo got, float value, int base, float relTol = 1e-6f) {
    EXPECT_EQ(got.base, base) << "value " << got.value;
    EXPECT_NEAR(got.value, value, std::fabs(value) * relTol + 1e-7f) << "base " << got.base;
}

struct BinCase {
    const char* name;
    BigNumInfo a, b;
    BigNumInfo expected;
    float relTol;
};

} // namespace

TEST(BigNumAdd, Table) {
    const BinCase cases[] = {
        {"carry into thousands", {999, 0}, {2, 0}, {1.001f, 1}, 1e-6f},
        {"smaller scaled twice", {5, 2}, {7, 0}, {5.000007f, 2}, 1e-7f},
        {"larger on the right", {7, 0}, {5, 2}, {5.000007f, 2}, 1e-7f},
        {"exactly 1000 stays", {400, 1}, {600, 1}, {1000, 1}, 0},
        {"500 + 500 is 1000 too", {500, 1}, {500, 1}, {1000, 1}, 0},
        {"equal bases overflow", {600, 1}, {500, 1}, {1.1f, 2}, 1e-6f},
        {"zero plus zero", {0, 0}, {0, 0}, {0, 0}, 0},
        {"fraction", {0.5f, 0}, {0.25f, 0}, {0.75f, 0}, 0},
        {"unequal bases, result over 1000", {999.9f, 1}, {500, 0}, {1.0004f, 2}, 1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNum(addResult(c.a, c.b), c.expected.value, c.expected.base, c.relTol);
    }
}

TEST(BigNumAdd, OnlyOneOverflowIsCorrected) {
    // A non-normal operand of 3,000,000 is raised once when the bases differ
    // and twice (the equal-bases step, then the final one) when they agree.
    expectNum(addResult(3000000.0f, 1, 0.0f, 0), 3000.0f, 2);
    expectNum(addResult(3000000000.0f, 0, 0.0f, 0), 3000.0f, 2);
}

TEST(BigNumAdd, ResultIsLowered) {
    // Two small mantissas at a high base sum below 1 and move down.
    const BigNumInfo r = addResult(0.2f, 2, 0.3f, 2);
    expectNum(r, 500.0f, 1, 1e-6f);
}

TEST(BigNumSub, Table) {
    const BinCase cases[] = {
        {"borrow into the lower base", {1.5f, 1}, {1, 1}, {500, 0}, 1e-6f},
        {"aligned subtrahend", {2, 2}, {500, 1}, {1.5f, 2}, 1e-6f},
        {"equal gives zero", {7, 3}, {7, 3}, {0, 0}, 0},
        {"negative base pays nothing", {10, 1}, {5, -1}, {10, 1}, 0},
        // A discounted price left at mantissa 0.98 of base 2 is 980 thousand.
        {"price below 1 at a higher base", {990, 1}, {0.98f, 2}, {10, 1}, 1e-4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNum(subResult(c.a, c.b), c.expected.value, c.expected.base, c.relTol);
    }
}

TEST(BigNumSub, RefusedPaymentLogsAndKeepsTheMinuend) {
    LogCapture log;
    const BigNumInfo r = subResult({2, 0}, {3, 0});
    expectNum(r, 2, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "#############################subResult error");
    EXPECT_EQ(std::string(log.lines()[0]).find_first_not_of('#'), 29u);
}

TEST(BigNumCompare, Table) {
    struct Case {
        BigNumInfo a, b;
        bool bigger, enough;
    };
    const Case cases[] = {
        {{5, 1}, {5, 1}, false, true},       {{0.5f, 1}, {400, 0}, true, true}, // lowers to {500, 0}
        {{400, 0}, {0.5f, 1}, false, false}, {{1, 2}, {999, 1}, true, true},    {{999, 1}, {1, 2}, false, false},
        {{0, 0}, {0, 0}, false, true},       {{2, 0}, {3, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.value << ":" << c.a.base << " vs " << c.b.value << ":" << c.b.base);
        EXPECT_EQ(isBigger(c.a, c.b), c.bigger);
        EXPECT_EQ(isEnough(c.a, c.b), c.enough);
    }
}

TEST(BigNumMul, RaisesButDoesNotLower) {
    expectNum(GetMulResult({50, 1}, {40, 1}), 2, 3);
    expectNum(GetMulResult({0.5f, 1}, {2, 0}), 1000, 0); // lowered to 500 first; 1000 is not raised
    expectNum(GetMulResult({0.001f, 0}, {0.5f, 0}), 0.0005f, 0);
}

TEST(BigNumDiv, PercentTable) {
    struct Case {
        BigNumInfo a, b;
        int percent;
    };
    const Case cases[] = {
        {{250, 1}, {1, 2}, 25}, {{3, 1}, {7, 1}, 42}, {{7, 1}, {7, 1}, 100}, {{0, 0}, {7, 1}, 0}, {{999, 0}, {1, 3}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDivResult(c.a, c.b), c.percent);
}

TEST(BigNumDiv, ZeroDivisorDoesNotOverflow) {
    EXPECT_EQ(GetDivResult({5, 0}, {0, 0}), INT_MAX);
    EXPECT_EQ(GetDivResult({0, 0}, {0, 0}), 0);
}

TEST(BigNumDiv, QuotientKeepsNegativeBase) {
    expectNum(GetDivResult2({6, 2}, {3, 0}), 2, 2);
    expectNum(GetDivResult2({3, 2}, {6, 0}), 500, 1); // borrows one thousand
    expectNum(GetDivResult2({5, 0}, {2, 1}), 2.5f, -1);
}

TEST(BigNumGrowth, LevelZeroIsTheFactor) {
    expectNum(getCommonBigNumInfo(0, 1, 40, 1.57f, 185), 185, 0);
    expectNum(getCommonBigNumInfo(0, 1, 40, 1.57f, 185000), 185, 1);
}

TEST(BigNumGrowth, ChunksInDoubleThenSingle) {
    // Level 45, step 40: one chunk of 40 in double, then 5 in single precision.
    BigNumInfo expected{1, 0};
    expected.value = expected.value * static_cast<float>(std::pow(static_cast<double>(1.57f), 40.0));
    raiseBigNum(expected);
    expected.value = expected.value * std::pow(1.57f, 5.0f);
    raiseBigNum(expected);
    expected.value = expected.value * 185.0f;
    raiseBigNum(expected);
    const BigNumInfo got = getCommonBigNumInfo(45, 1, 40, 1.57f, 185);
    EXPECT_EQ(got.base, expected.base);
    EXPECT_FLOAT_EQ(got.value, expected.value);
    // 185 x 1.57^45 = 1.2096e11: about 121 billions.
    expectNum(got, 120.964f, 3, 1e-5f);
}

TEST(BigNumGrowth, PassCounts) {
    // x = 10.5, step 10: 10 (double) then 0.5 (single).
    const float twoPasses = static_cast<float>(std::pow(2.0, 10.0)) * std::pow(2.0f, 0.5f);
    BigNumInfo e{twoPasses, 0};
    raiseBigNum(e);
    BigNumInfo got = getCommonBigNumInfo(21, 0.5f, 10, 2.0f, 1);
    EXPECT_EQ(got.base, e.base);
    EXPECT_FLOAT_EQ(got.value, e.value);
    // x exactly 20: two passes of 10, the second in single precision.
    got = getCommonBigNumInfo(20, 1, 10, 2.0f, 1);
    expectNum(got, 1.048576f, 2, 1e-6f);
}

TEST(BigNumGrowth, NegativeExponentIsOneFraction) { expectNum(getCommonBigNumInfo(-1, 1, 40, 2.0f, 10), 5, 0); }

TEST(BigNumGrowth, FormulasOfTheGame) {
    expectNum(getCommonBigNumInfo(1, 1, 40, 1.57f, 185), 290.45f, 0, 1e-5f);
    expectNum(getCommonBigNumInfo(100, 1, 200, 1.05f, 100), 13.150126f, 1, 1e-4f);
    expectNum(getCommonBigNumInfo(3, 0.1f, 30, 1.8363f, 7), 8.4f, 0, 1e-3f);
    expectNum(getCommonBigNumInfo(1, 0.0721f, 10, 2.718f, 46.81f), 50.31f, 0, 1e-3f);
    expectNum(getCommonBigNumInfo(2, 1, 1, 130000, 2434), 41.1346f, 4, 1e-5f);
    expectNum(getCommonBigNumInfo(2, 1, 1, 107000, 0.025f), 286.225f, 2, 1e-5f);
}

// A damaged level or stage must not cost one round per step: every input
// ends at a bounded count of rounds with an amount past anything storable.
TEST(BigNumGrowth, HugeLevelsEndAtOnceAndSaturate) {
    struct Case {
        int level;
        float ratio;
        int step;
        float growth;
    };
    const Case cases[] = {
        {2147483647, 1, 40, 1.57f}, // float x - 40 no longer moves x
        {1000000000, 1, 40, 1.2f},  // stage hit points far out
        {2147483647, 1, 1, 107000}, // a skill price
        {2147483647, 0.0721f, 10, 2.718f}, {2147483647, 1, 200, 1.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const BigNumInfo got = getCommonBigNumInfo(c.level, c.ratio, c.step, c.growth, 1.0f);
        EXPECT_GE(got.base, 1 << 20);
    }
    // Below 1, growth only shrinks the amount: it ends at 0 at once.
    expectNum(getCommonBigNumInfo(2147483647, 1, 40, 0.5f, 1.0f), 0, 0);
}

TEST(BigNumText, Table) {
    struct Case {
        BigNumInfo n;
        const char* text;
    };
    const Case cases[] = {
        {{1.5f, 1}, "1K"},
        {{999.9f, 0}, "999"},
        {{0.5f, 0}, "0"},
        {{12.3f, 5}, "12aa"},
        {{1, 2}, "1M"},
        {{2, 3}, "2B"},
        {{4, 4}, "4T"},
        {{999.99f, 30}, "999zz"},
        {{7, 6}, "7bb"},
        {{0, 0}, "0"},
        {{1000, 1}, "1000K"},
        {{-5, 2}, "-5M"},
        // Each unit's edges: the last amount written in one, the first in the next.
        {{999.9f, 0}, "999"},
        {{1, 1}, "1K"},
        {{999.9f, 1}, "999K"},
        {{1, 2}, "1M"},
        {{999.9f, 2}, "999M"},
        {{1, 3}, "1B"},
        {{999.9f, 3}, "999B"},
        {{1, 4}, "1T"},
        {{999.9f, 4}, "999T"},
        {{1, 5}, "1aa"},
        {{999.9f, 29}, "999yy"},
        {{1, 30}, "1zz"},
        // Past zz the letters come three times, then four, without end.
        {{3, 31}, "3aaa"},
        {{3, 32}, "3bbb"},
        {{25, 35}, "25eee"},
        {{81, 56}, "81zzz"},
        {{1, 57}, "1aaaa"},
        {{56, 82}, "56zzzz"},
        {{56, 83}, "56aaaaa"},
        {{56, 112}, "56dddddd"},
        // 10^300 and 10^309, the last a double cannot hold.
        {{1, 100}, "1rrrrr"},
        {{1, 103}, "1uuuuu"},
        {{999, 108}, "999zzzzz"},
        {{1, 109}, "1aaaaaa"},
        // Pairs left out of normal form are written as the amount they hold.
        {{0.5f, 1}, "500"},
        {{0.25f, 3}, "250M"},
        {{25000, 2}, "25B"},
        {{5, -1}, "0"},
        {{4500, -1}, "4"},
        {{2, INT_MIN}, "0"},
        {{INFINITY, 0}, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetBigNumInfoExp(c.n), c.text) << c.n.value << " at base " << c.n.base;
}

TEST(BigNumText, EveryBaseHasItsOwnUnitInOrder) {
    // Far past any stored wallet (its ceiling is base 10000): every unit is
    // letters only, one base reads back from it, and a bigger base never
    // writes a unit that sorts before a smaller one's.
    auto baseOf = [](const std::string& unit) -> int {
        static const std::vector<std::string> named = {"", "K", "M", "B", "T"};
        for (size_t i = 0; i < named.size(); ++i)
            if (unit == named[i]) return static_cast<int>(i);
        if (unit.size() < 2 || unit.find_first_not_of(unit[0]) != std::string::npos) return -1;
        if (unit[0] < 'a' || unit[0] > 'z') return -1;
        return 5 + static_cast<int>(unit.size() - 2) * 26 + (unit[0] - 'a');
    };
    std::string previous;
    for (int base = 0; base <= 20000; ++base) {
        const std::string text = GetBigNumInfoExp({7.9f, base});
        ASSERT_EQ(text.substr(0, 1), "7") << text;
        const std::string unit = text.substr(1);
        ASSERT_EQ(unit, bigNumSuffix(base));
        ASSERT_EQ(unit.find_first_of("E+."), std::string::npos) << "base " << base << ": " << text;
        ASSERT_EQ(baseOf(unit), base) << "base " << base << ": " << text;
        if (base > 5) {
            ASSERT_TRUE(unit.size() > previous.size() || (unit.size() == previous.size() && unit > previous))
                << previous << " then " << unit;
        }
        previous = unit;
    }
    EXPECT_EQ(bigNumSuffix(-3), "");
    EXPECT_EQ(bigNumSuffix(10000), std::string(386, 'l'));
}

TEST(BigNumText, ProductsBeyondADoubleStillRead) {
    // Growth beyond 10^308: the sums go on in thousands and the text with them.
    BigNumInfo n = GetMulResult({500, 60}, {500, 60}); // 2.5 x 10^365
    EXPECT_EQ(n.base, 121);
    EXPECT_EQ(GetBigNumInfoExp(n), "250mmmmmm");
    n = GetMulResult(n, n);
    EXPECT_EQ(GetBigNumInfoExp(n), "62" + std::string(11, 'e'));
}

TEST(BigNumText, NonFiniteMantissaDoesNotHang) {
    BigNumInfo n{INFINITY, 0};
    raiseBigNum(n); // must terminate
    EXPECT_EQ(n.base, 0);
    EXPECT_EQ(GetBigNumInfoExp({NAN, 0}), "0");
}

TEST(BigNumLower, ZeroOrBrokenMantissaAtAHugeBaseDropsToBaseZeroAtOnce) {
    // A damaged save can pair a mantissa of 0 with a base near INT_MAX; the
    // comparisons the bot and the panels make every frame lower both sides.
    struct Case {
        BigNumInfo n;
        float value;
    };
    const Case cases[] = {
        {{0.0f, INT_MAX}, 0.0f},
        {{-2.0f, INT_MAX}, -INFINITY},
        {{-INFINITY, 1000000}, -INFINITY},
        {{0.0f, 3}, 0.0f},
    };
    for (const Case& c : cases) {
        BigNumInfo n = c.n;
        lowerBigNum(n);
        EXPECT_EQ(n.base, 0) << c.n.value << " at base " << c.n.base;
        EXPECT_EQ(n.value, c.value) << c.n.value << " at base " << c.n.base;
    }
    EXPECT_TRUE(isEnough({0.0f, INT_MAX}, {0.0f, 0}));
    EXPECT_FALSE(isEnough({0.0f, INT_MAX}, {5.0f, 0}));
    // A tiny positive mantissa still climbs to its normal form.
    BigNumInfo tiny{0.000002f, 3};
    lowerBigNum(tiny);
    EXPECT_EQ(tiny.base, 1);
    EXPECT_NEAR(tiny.value, 2.0f, 1e-4f);
}

TEST(BigNumArithmetic, BasesFarApartFinishAtOnceWithTheLongLoopsResults) {
    // Each of these once ran one loop round per unit of base difference.
    expectNum(addResult(0.0f, INT_MAX, 5.0f, 0), 0.0f, 0);
    expectNum(addResult(5.0f, 0, 2.0f, INT_MAX), 2.0f, INT_MAX);
    expectNum(addResult(7.0f, INT_MIN, 3.0f, 0), 3.0f, 0);
    expectNum(subResult({2.0f, INT_MAX}, {5.0f, 0}), 2.0f, INT_MAX);
    EXPECT_EQ(GetDivResult({5.0f, 0}, {1.0f, INT_MAX}), 0);
    expectNum(GetDivResult2({0.0f, INT_MAX}, {2.0f, 0}), 0.0f, 0);
    EXPECT_EQ(GetDivResult2({0.0f, 3}, {0.0f, 0}).base, 3); // 0 / 0: the loop never ran
    // Saturated, not wrapped, bases.
    EXPECT_EQ(GetMulResult({2.0f, INT_MAX}, {3.0f, 5}).base, INT_MAX);
    EXPECT_EQ(addResult(900.0f, INT_MAX, 900.0f, INT_MAX).base, INT_MAX);
}
