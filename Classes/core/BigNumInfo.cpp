#include "core/BigNumInfo.h"

#include "kelp/base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

void raiseBigNum(BigNumInfo& n) {
    // An infinite mantissa would never drop below 1000; leave it to show as is.
    while (std::isfinite(n.value) && n.value > 1000.0f && n.base < INT_MAX) {
        n.value = n.value / 1000.0f;
        n.base = n.base + 1;
    }
}

void lowerBigNum(BigNumInfo& n) {
    while (n.value < 1.0f && n.base > 0) {
        // A zero (or broken negative) mantissa never reaches 1: the loop
        // would end at base 0 with the same value, after up to 2^31 rounds
        // for a base read from a damaged save.
        if (n.value == 0.0f || !std::isfinite(n.value)) {
            n.base = 0;
            return;
        }
        n.value = n.value * 1000.0f;
        n.base = n.base - 1;
    }
}

namespace {
int saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// v / 1000^k, k >= 0. A float is 0 after a few dozen divisions, so a gap of
// bases near INT_MAX (a damaged save) costs no more than that.
float shrinkBy(float v, long long k) {
    for (long long i = 0; i < k && v != 0.0f && std::isfinite(v); ++i) v = v / 1000.0f;
    return v;
}
} // namespace

BigNumInfo addResult(float aValue, int aBase, float bValue, int bBase) {
    BigNumInfo r;
    if (aBase > bBase) {
        bValue = shrinkBy(bValue, static_cast<long long>(aBase) - bBase);
        r = {aValue + bValue, aBase};
    } else if (aBase < bBase) {
        aValue = shrinkBy(aValue, static_cast<long long>(bBase) - aBase);
        r = {bValue + aValue, bBase};
    } else {
        r = {aValue + bValue, aBase};
        if (r.value > 1000.0f) r = {r.value / 1000.0f, saturate(static_cast<long long>(r.base) + 1)};
    }
    // Only one overflow is corrected: the operands are expected in normal form.
    if (r.value > 1000.0f) {
        r.value = r.value / 1000.0f;
        r.base = saturate(static_cast<long long>(r.base) + 1);
    }
    lowerBigNum(r);
    return r;
}

BigNumInfo addResult(BigNumInfo a, BigNumInfo b) { return addResult(a.value, a.base, b.value, b.base); }

BigNumInfo subResult(BigNumInfo a, BigNumInfo b) {
    if (!isEnough(a, b)) {
        kelp::log("#############################subResult error");
        return a;
    }
    if (b.base < 0) return a;
    // A price whose mantissa was scaled below 1 (a god discount) can carry a
    // higher base than the wallet it fits in; bring it down to the wallet's
    // base first, or the difference would be taken a thousandfold too small.
    while (b.base > a.base && std::isfinite(b.value) && b.value != 0.0f) {
        b.value = b.value * 1000.0f;
        b.base = b.base - 1;
    }
    b.value = shrinkBy(b.value, static_cast<long long>(a.base) - b.base);
    BigNumInfo r{a.value - b.value, a.base};
    lowerBigNum(r);
    return r;
}

bool isBigger(BigNumInfo a, BigNumInfo b) {
    lowerBigNum(a);
    lowerBigNum(b);
    if (a.base != b.base) return a.base > b.base;
    return a.value > b.value;
}

bool isEnough(BigNumInfo a, BigNumInfo b) {
    lowerBigNum(a);
    lowerBigNum(b);
    if (a.base != b.base) return a.base > b.base;
    return a.value >= b.value;
}

BigNumInfo GetMulResult(BigNumInfo a, BigNumInfo b) {
    lowerBigNum(a);
    lowerBigNum(b);
    BigNumInfo r{a.value * b.value, saturate(static_cast<long long>(a.base) + b.base)};
    raiseBigNum(r);
    return r;
}

BigNumInfo GetDivResult2(BigNumInfo a, BigNumInfo b) {
    int k = saturate(static_cast<long long>(a.base) - b.base);
    float v = a.value;
    while (v < b.value && k > 0 && v != 0.0f) {
        v = v * 1000.0f;
        k = k - 1;
    }
    if (v == 0.0f && v < b.value && k > 0) k = 0; // where the full loop would have ended
    return {v / b.value, k};
}

int GetDivResult(BigNumInfo a, BigNumInfo b) {
    const long long k = static_cast<long long>(b.base) - a.base;
    float p = shrinkBy(a.value / b.value * 100.0f, k);
    // A zero divisor or a caller breaking a <= b must not turn into an
    // out-of-range conversion.
    if (std::isnan(p)) return 0;
    if (p >= 2147483520.0f) return INT_MAX;
    if (p <= -2147483520.0f) return INT_MIN;
    return static_cast<int>(p);
}

namespace {
// Rounds of getCommonBigNumInfo: 2^20 is ten times the most an accepted level
// or stage needs (100000 at step 1), so only damaged input meets the bound.
constexpr int kMaxPowerRounds = 1 << 20;
// A result past 1000^(2^20) is beyond any amount the game can store or pay
// (the coin base stops at 10000); further rounds could only grow it.
constexpr int kBaseCeiling = 1 << 20;
} // namespace

BigNumInfo getCommonBigNumInfo(int level, float ratio, int step, float growth, float factor) {
    BigNumInfo r{1.0f, 0};
    float x = static_cast<float>(level) * ratio;
    const float s = static_cast<float>(step);
    int passes = 1;
    if (s > 0.0f) {
        const float q = std::ceil(x / s);
        if (!(q <= static_cast<float>(kMaxPowerRounds)))
            passes = kMaxPowerRounds; // also NaN
        else if (q > 1.0f)
            passes = static_cast<int>(q);
    }
    // One whole chunk's power, the same every pass (prices ask this loop a
    // hundred times after each purchase).
    const float chunk = static_cast<float>(std::pow(static_cast<double>(growth), static_cast<double>(step)));
    for (int i = 0; i < passes; ++i) {
        if (!std::isfinite(r.value) || r.value == 0.0f || r.base >= kBaseCeiling) break;
        if (s > 0.0f && x > s) {
            x = x - s;
            r.value = r.value * chunk;
        } else {
            r.value = r.value * std::pow(growth, x);
        }
        raiseBigNum(r);
    }
    r.value = r.value * factor;
    raiseBigNum(r);
    lowerBigNum(r);
    return r;
}

std::string bigNumSuffix(int base) {
    static const char* const kNamed[] = {"", "K", "M", "B", "T"};
    if (base <= 0) return "";
    if (base < 5) return kNamed[base];
    // From base 5 on: one letter of a..z, written twice for 5 to 30, three
    // times for the next 26 bases, four times for the 26 after, and so on.
    const int step = base - 5;
    const size_t repeats = static_cast<size_t>(step / 26) + 2;
    return std::string(repeats, static_cast<char>('a' + step % 26));
}

std::string GetBigNumInfoExp(BigNumInfo n) {
    // Show the amount the pair holds, whichever way it was left: a mantissa
    // below 1 (a division's result) comes down a unit and one above 1000
    // goes up, so neither reads "0K" nor "25000M". 1000 itself stays, as the
    // sums keep it.
    if (std::isfinite(n.value) && n.value > 0.0f && n.value < 1.0f && n.base > 0) lowerBigNum(n);
    raiseBigNum(n);
    if (n.base < 0) {
        // Below one: what is left of it after the thousands it lacks.
        n.value = static_cast<float>(static_cast<double>(n.value) * std::pow(1000.0, static_cast<double>(n.base)));
        n.base = 0;
    }
    int shown = 0;
    if (std::isnan(n.value))
        shown = 0;
    else if (n.value >= 2147483520.0f)
        shown = INT_MAX;
    else if (n.value <= -2147483520.0f)
        shown = INT_MIN;
    else
        shown = static_cast<int>(n.value);
    return std::to_string(shown) + bigNumSuffix(n.base);
}
