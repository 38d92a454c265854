#pragma once
// The figures of the main cannon that an upgrade panel or a battle-tab row
// shows: its level, attack, and the price and gain of 1, 10 and 100 more
// levels. A snapshot: the owner re-reads it when the level moves.
#include "core/BigNumInfo.h"

#include <string>

struct MainBattleInfo {
    std::string name;      ///< display name (the panel uses string 28)
    std::string iconFrame; ///< atlas frame of the cannon icon
    int level = 1;
    BigNumInfo attack; ///< one shot, no critical hit
    BigNumInfo upgradeCost;
    BigNumInfo tenUpgradeCost;
    BigNumInfo hundredUpgradeCost;
    BigNumInfo nextAttackAdded;
    BigNumInfo nextTenAttackAdded;
    BigNumInfo nextHundredAttackAdded;

    /// Level, attack, costs and gains from the cannon data.
    void readAll();
    /// Attack, costs and gains (not the level).
    void readFigures();
};
