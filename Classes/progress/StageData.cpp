/*
 * Computes hit points, coin payouts and the offline award from the current stage. Most amounts
 * pass a stage number, a growth base and a factor to getCommonBigNumInfo, with god bonuses
 * multiplied into the factor; fish, box and boss coins use a linear formula on stages 1 to 10.
 * Results are a value with a base that counts powers of 1000. The offline award combines the fish
 * coins, the fish hit points and the vice cannons' attack.
 */
#include "progress/StageData.h"

#include "defs/FishKinds.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"

#include "kelp/base/Random.h"

#include <cmath>

namespace {

StageData* g_stageData = nullptr;

int stage() { return GameData::sharedGameData()->GetStageId(); }

// Takes a copy, so a temporary can go through raiseBigNum and be returned in one expression.
BigNumInfo raised(BigNumInfo n) {
    raiseBigNum(n);
    return n;
}

// The boss's share by the stage's place in its run of five (1, 2, 3, 4, 0).
int bossShare(int s) {
    // The second modulo keeps the place in 0 to 4 for negative stages too: -1 % 5 is -1, and (-1 +
    // 5) % 5 is 4.
    switch (((s % 5) + 5) % 5) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    case 4: return 7;
    default: return 10;
    }
}

} // namespace

StageData* StageData::getInstance() {
    if (!g_stageData) g_stageData = new StageData();
    return g_stageData;
}

void StageData::destroy() {
    delete g_stageData;
    g_stageData = nullptr;
}

float StageData::getBase(int s) const {
    if (s <= 80) return 1.57f;
    // Integer division makes this a staircase: stages 81 to 109 give 1.52 and stage 110 gives
    // 1.49. From stage 410 the floor applies, since 1.52 - 11 * 0.03 is 1.19.
    const float g = static_cast<float>(1.52 - static_cast<double>((s - 80) / 30) * 0.03);
    return g < 1.2f ? 1.2f : g;
}

int StageData::getDiv() const {
    const int s = stage();
    if (s <= 30) return 1;
    // Stage 31 gives 31 / 20 + 1 = 2, so a divisor of 4; stages 120 to 139 give 128, and stage 140
    // reaches 8 and the cap.
    const int exponent = s / 20 + 1;
    if (exponent >= 8) return 180; // 2^8 is past the cap; also keeps the power finite
    const int d = static_cast<int>(std::pow(2.0, static_cast<double>(exponent)));
    return d < 180 ? d : 180;
}

BigNumInfo StageData::getCurrentStageHp() const {
    const int s = stage();
    // Both operands are int, so the quotient is cut before the cast: a divisor of 4 gives 46 and
    // 180 gives 1. The fish and boss formulas divide in double and keep the fraction.
    return getCommonBigNumInfo(s, 1.0f, 40, getBase(s), static_cast<float>(185 / getDiv()));
}

BigNumInfo StageData::getCurrentStageMonsterHp(int fishKind) const {
    const int s = stage();
    // A fish of weight 1 counts 18.5 here, a tenth of the 185 in the stage budget.
    const float factor = static_cast<float>(static_cast<double>(getFishPercent(fishKind)) * 18.5 / getDiv());
    return getCommonBigNumInfo(s, 1.0f, 40, getBase(s), factor);
}

BigNumInfo StageData::getCurrentBossHp() const {
    const int s = stage();
    const float lowered = 1.0f - godBonus(20) / 100.0f; // god 20 lowers boss hit points
    // With god 20 at 25 percent and a divisor of 1 the factor is 0.75 * 185 = 138.75.
    const float factor = static_cast<float>(static_cast<double>(lowered) * 185.0 / getDiv());
    return getCommonBigNumInfo(s, 1.0f, 40, getBase(s), factor);
}

float StageData::getFishPercent(int fishKind) const { return fishkinds::weight(fishKind); }

// Coins have a linear form for stages 1 to 10 and an exponential one above.
BigNumInfo StageData::getFishCoin(int fishKind) const {
    // Handed over before bonuses are read, because the coin fish uses god 12 where other fish use
    // god 9.
    if (fishkinds::get(fishKind).role == FishRole::GoldCoin) return getCoinFishCoin();
    const int s = stage();
    const float p = getFishPercent(fishKind);
    const float g11 = godBonus(11);
    const float g9 = godBonus(9);
    if (s >= 1 && s <= 10) {
        // Stage 5 at weight 1 without bonuses pays 2 * 5 + 18 = 28. The 18 is added last, so
        // neither weight nor bonuses scale it.
        const float v = static_cast<float>(2 * s) * p * (1.0f + g11 / 100.0f) * (1.0f + g9 / 100.0f) + 18.0f;
        return raised({v, 0});
    }
    return raised(
        getCommonBigNumInfo(s - 10, 1.0f, 40, 1.57f, p * 41.0f * (1.0f + g11 / 100.0f) * (1.0f + g9 / 100.0f)));
}

BigNumInfo StageData::getCoinFishCoin() const {
    // Drawn anew on each call, so two calls on one stage can differ. Without bonuses, n = 3 on
    // stage 1 pays 3 * 2 * 10 = 60.
    const int n = kelp::Random::randomInt(2, 5);
    const int s = stage();
    const float g12 = godBonus(12);
    const float g11 = godBonus(11);
    if (s >= 1 && s <= 10) {
        BigNumInfo r{static_cast<float>(n * 2 * (s + 9)) * (1.0f + g12 / 100.0f) * (1.0f + g11 / 100.0f), 0};
        // This one amount has always moved up at 1000 itself.
        while (std::isfinite(r.value) && r.value >= 1000.0f) {
            // 2500 becomes 2.5 with base 1. The finite check matters because infinity divided by
            // 1000 stays infinite and the loop would not end.
            r.value = r.value / 1000.0f;
            r.base = r.base + 1;
        }
        return r;
    }
    return raised(getCommonBigNumInfo(s - 10, 1.0f, 40, 1.57f,
                                      static_cast<float>(41 * n) * (1.0f + g12 / 100.0f) * (1.0f + g11 / 100.0f)));
}

BigNumInfo StageData::getStageBoxCoin() const {
    const int s = stage();
    const float g12 = godBonus(12);
    const float g11 = godBonus(11);
    if (s >= 1 && s <= 10) {
        // Equals nine coin-fish shares of 2 * (s + 9): 180 on stage 1 without bonuses.
        const float v = static_cast<float>(18 * (s + 9)) * (1.0f + g12 / 100.0f) * (1.0f + g11 / 100.0f);
        return raised({v, 0});
    }
    // 369 is 9 * 41, again nine shares. Keep the order of the factors, as single-precision
    // rounding depends on it.
    return raised(getCommonBigNumInfo(s - 10, 1.0f, 40, 1.57f, (1.0f + g11 / 100.0f) * 369.0f * (1.0f + g12 / 100.0f)));
}

BigNumInfo StageData::getBossCoin() const {
    const int s = stage();
    const float g11 = godBonus(11);
    const float g10 = godBonus(10);
    if (s >= 1 && s <= 10) {
        const float v = static_cast<float>(20 * (s + 9)) * (1.0f + g11 / 100.0f) * (1.0f + g10 / 100.0f);
        return raised({v, 0});
    }
    // The run of five counts only in this form: without bonuses stage 11 has a factor of 41 * 2 =
    // 82 and stage 15 has 41 * 10 = 410.
    const int p = bossShare(s);
    return raised(getCommonBigNumInfo(s - 10, 1.0f, 40, 1.57f,
                                      static_cast<float>(41 * p) * (1.0f + g11 / 100.0f) * (1.0f + g10 / 100.0f)));
}

float StageData::getBossPercent() const { return static_cast<float>(bossShare(stage())); }

BigNumInfo StageData::getCurrentBuyCoinNum() const {
    return getCommonBigNumInfo(stage() - 1, 1.0f, 30, 1.598f, 3000.0f);
}

BigNumInfo StageData::getOfflineTimeAward(float seconds) const {
    const float t = seconds > 86400.0f ? 86400.0f : seconds;
    const BigNumInfo c = getFishCoin(-1);
    const BigNumInfo v = CannonData::getInstance()->getTotalViceCannonAttack();
    const BigNumInfo h = getCurrentStageMonsterHp(-1);
    // Coins per average fish times the average fish the vice cannons sink per second.
    BigNumInfo r = GetDivResult2(GetMulResult(c, v), h);
    raiseBigNum(r);
    const float g11 = godBonus(11);
    const float g9 = godBonus(9);
    // Turns the per-second amount into one for the whole absence. An hour multiplies it by 3600,
    // so it has to be raised again afterwards.
    r.value = r.value * (t * (1.0f + g11 / 100.0f) * (1.0f + g9 / 100.0f));
    raiseBigNum(r);
    // A quotient below one thousandth (weak vice cannons on a high stage)
    // keeps a negative base; scale it down into base 0 rather than reading
    // the mantissa as whole coins, which would pay a thousandfold per step.
    while (r.base < 0) {
        // For example, 500 with base -1 becomes 0.5 with base 0.
        r.value = r.value / 1000.0f;
        r.base = r.base + 1;
    }
    return r;
}
