#pragma once
// The game's unbounded amounts (coins, hit points, attack, prices): a float
// mantissa scaled by a power of one thousand.
//
// Normal form: base >= 0; 1 <= value <= 1000 when base > 0 (1000 itself is not
// moved up); 0 <= value <= 1000 when base == 0. Every function below works in
// single precision, left to right, unless its comment says double: prices and
// hit points must come out the same on every build, so do not "simplify" the
// order of the products.
#include <string>

struct BigNumInfo {
    float value = 0.0f; ///< mantissa
    int base = 0;       ///< count of thousands: the number is value x 1000^base
};

/// Divides the mantissa by 1000 while it is above 1000 (a non-finite mantissa is left alone).
void raiseBigNum(BigNumInfo& n);
/// Multiplies the mantissa by 1000 while it is below 1 and base > 0.
void lowerBigNum(BigNumInfo& n);

/// a + b. The operands are not normalised first; one overflow is corrected.
BigNumInfo addResult(float aValue, int aBase, float bValue, int bBase);
BigNumInfo addResult(BigNumInfo a, BigNumInfo b);
/// a - b; when b exceeds a, logs and returns a unchanged (the payment is refused).
BigNumInfo subResult(BigNumInfo a, BigNumInfo b);
/// a > b (on lowered copies).
bool isBigger(BigNumInfo a, BigNumInfo b);
/// a >= b: whether a can pay b.
bool isEnough(BigNumInfo a, BigNumInfo b);
/// a x b, raised.
BigNumInfo GetMulResult(BigNumInfo a, BigNumInfo b);
/// a / b. Not raised; base is negative when a.base < b.base.
BigNumInfo GetDivResult2(BigNumInfo a, BigNumInfo b);
/// 100 x a / b truncated toward zero (hit-point bars; a <= b in use).
int GetDivResult(BigNumInfo a, BigNumInfo b);
/// factor x growth^(level x ratio), the power taken in chunks of at most
/// `step` so no single power overflows a float.
BigNumInfo getCommonBigNumInfo(int level, float ratio, int step, float growth, float factor);
/// The unit written after a mantissa at `base`: none, K, M, B, T, then the
/// doubled letters aa to zz (bases 5 to 30), then the same letters three
/// times (aaa at 31 to zzz at 56), four times (aaaa at 57), and so on: one
/// letter longer every 26 bases, never ending. Nothing for a base below 1.
std::string bigNumSuffix(int base);
/// Display text: the mantissa truncated toward zero, then its unit ("1K",
/// "12aa", "3aaa"). Every amount the player or a tool reads goes through it.
std::string GetBigNumInfoExp(BigNumInfo n);
