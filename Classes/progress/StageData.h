#pragma once
// The stage economy: hit points, coins, boss values and the offline award,
// all grown from the current stage id (GameData) and raised or lowered by the
// gods' bonuses. No state of its own. Products are single-precision, left to
// right, unless a comment says double.
#include "core/BigNumInfo.h"

class StageData {
public:
    static StageData* getInstance();
    static void destroy();

    /// Growth base of a stage: 1.57 up to stage 80, then 0.03 less every 30 stages, at least 1.2.
    float getBase(int stage) const;
    /// Divisor of the current stage: 1 up to stage 30, then 2^(s div 20 + 1), at most 180.
    int getDiv() const;
    /// The stage's hit-point budget.
    BigNumInfo getCurrentStageHp() const;
    /// Hit points of one fish of the kind (-1 = an average fish).
    BigNumInfo getCurrentStageMonsterHp(int fishKind) const;
    BigNumInfo getCurrentBossHp() const;
    /// Weight of a fish kind (the fish-kind table's); 1 for -1 and any kind not listed.
    float getFishPercent(int fishKind) const;
    /// Coins of a caught fish; the gold-coin kind (11) pays the coin fish's (random).
    BigNumInfo getFishCoin(int fishKind) const;
    /// Coins of the coin fish: 2 to 5 shares, drawn at random.
    BigNumInfo getCoinFishCoin() const;
    BigNumInfo getStageBoxCoin() const;
    BigNumInfo getBossCoin() const;
    /// 2, 4, 6, 7 or 10 by the stage's place in each run of five.
    float getBossPercent() const;
    /// The stage's reference amount for gifts and awards.
    BigNumInfo getCurrentBuyCoinNum() const;
    /// Coins for `seconds` away (at most one day): what the vice cannons
    /// would have earned on average fish.
    BigNumInfo getOfflineTimeAward(float seconds) const;

private:
    StageData() = default;
};
