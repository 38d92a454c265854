#pragma once
// The figures of one vice cannon that the vice upgrade panel or an assist-tab
// row shows. A snapshot of the cannon data, re-read by its owner.
#include "core/BigNumInfo.h"

#include <string>

struct CannonInfo;

struct ViceCannonAssistInfo {
    int id = 0;          ///< vice cannon slot, 1 to 10
    int listedLevel = 0; ///< the level as held in the cannon's record
    // The rest of the record, copied as it was (not used by the panels).
    int skillIdx = -1;
    int recast = 0;
    int destroyTime = 0;
    std::string iconFrame; ///< "cannon%d.png" with the id
    BigNumInfo upgradeCost;
    BigNumInfo tenUpgradeCost;
    BigNumInfo hundredUpgradeCost;
    std::string name; ///< string 30 + id
    int level = 0;
    BigNumInfo attack;
    BigNumInfo nextAttackAdded;
    BigNumInfo nextTenAttackAdded;
    BigNumInfo nextHundredAttackAdded;

    /// Everything from a record of the cannon list.
    void readAll(const CannonInfo& record);
    /// Costs, attack, level and gains of `id` (not the record copy).
    void readFigures();
};
