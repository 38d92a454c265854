// Filling the figure records the upgrade panels and rows show.
#include "ui/upgrade/MainBattleInfo.h"
#include "ui/upgrade/ViceCannonAssistInfo.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/CannonData.h"

// readFigures does not touch level, so after the main cannon's level changes either call this
// again or set level separately.
void MainBattleInfo::readAll() {
    level = CannonData::getInstance()->getMainCannonInfo().level;
    readFigures();
}

void MainBattleInfo::readFigures() {
    CannonData* data = CannonData::getInstance();
    // Attack without the critical roll: reading a figure must not show a crit.
    attack = data->getMainCannonAttack(true);
    upgradeCost = data->getMainUpgradeCost();
    tenUpgradeCost = data->getMainTenUpgradeCost();
    hundredUpgradeCost = data->getMainHundredUpgradeCost();
    nextAttackAdded = data->getMainCannonNextAttackAdded();
    nextTenAttackAdded = data->getMainCannonNextTenAttackAdded();
    nextHundredAttackAdded = data->getMainCannonNextHundredAttackAdded();
}

void ViceCannonAssistInfo::readAll(const CannonInfo& record) {
    // The id is set first because the icon, the name and every lookup in readFigures use it: id 3
    // gives cannon3.png and string 33.
    id = record.idx;
    listedLevel = record.level;
    skillIdx = record.skillIdx;
    recast = record.recast;
    destroyTime = record.destroyTime;
    iconFrame = formatText("cannon%d.png", id);
    name = LoadString(30 + id);
    readFigures();
}

// Needs only id, so it can be repeated after a purchase. It renews level from CannonData, while
// listedLevel keeps what the record held at readAll.
void ViceCannonAssistInfo::readFigures() {
    CannonData* data = CannonData::getInstance();
    upgradeCost = data->getViceCannonCost(id);
    tenUpgradeCost = data->getViceTenCannonCost(id);
    hundredUpgradeCost = data->getViceHundredCannonCost(id);
    attack = data->getViceCannonAttack(id);
    level = data->getViceCannonLevel(id);
    nextAttackAdded = data->getNextViceCannonAddedAttack(id);
    nextTenAttackAdded = data->getNextTenViceCannonAddedAttack(id);
    nextHundredAttackAdded = data->getNextHundredViceCannonAddedAttack(id);
}
