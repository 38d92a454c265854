// CannonData: the singleton and the main cannon (level, damage, prices).
// The main skills are in CannonDataSkills.cpp, the vice cannons in
// CannonDataVice.cpp.
#include "progress/CannonData.h"

#include "progress/GodData.h"
#include "progress/ProgressHooks.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "kelp/base/Random.h"
#include "kelp/base/UserDefault.h"

namespace {
CannonData* g_cannonData = nullptr;
constexpr const char* kMainCannonLevel = "MainCannonInfoLevel";

} // namespace

CannonData* CannonData::getInstance() {
    if (!g_cannonData) {
        // The pointer is set before init() runs, so a getInstance() call made during init() gets
        // this object instead of building a second one.
        g_cannonData = new CannonData();
        g_cannonData->init();
    }
    return g_cannonData;
}

void CannonData::destroy() {
    // The observer lists are members, so registered callbacks go with the object and must be added
    // again to the next one.
    delete g_cannonData;
    g_cannonData = nullptr;
}

void CannonData::init() {
    mainCannonLevel = storedrange::loadInt("CannonData", kMainCannonLevel, 1, 1, storedrange::kMaxLevel);
    for (int& t : clickTimes) t = -1;
    loadMainSkillInfo();
    if (skillInfos.empty()) buildSkillDefinitions();
    loadViceCannonInfo();
}

// Returned by value: the caller holds a snapshot that later level or skill changes do not touch.
MainCannonInfo CannonData::getMainCannonInfo() const {
    MainCannonInfo info;
    info.level = mainCannonLevel;
    info.levelInfos = levelInfos;
    return info;
}

BigNumInfo CannonData::getMainCannonBaseAttack(int level) {
    const float g17 = godBonus(17);
    const float gsum = GodData::sharedCache()->getTotalAttackAdded();
    // The bonuses multiply instead of adding up. At level 10 with g17 = 50, gsum = 0.2 and no vice
    // skills the factor is 10 * 1.5 * 1.2 = 18.
    const float factor = static_cast<float>(level) * (g17 / 100.0f + 1.0f) * (gsum + 1.0f) *
                         (static_cast<float>(getAllAttack()) / 100.0f + 1.0f) *
                         (static_cast<float>(getMainAttack()) / 100.0f + 1.0f);
    BigNumInfo r = getCommonBigNumInfo(level, 1.0f, 200, 1.05f, factor);
    // Not normalised again: the mantissa may pass 1000 here.
    r.value = r.value * (getMainTotalAttack() / 100.0f + 1.0f);
    return r;
}

float CannonData::getMainCannonCritRate() {
    double rate = 2.5 + static_cast<double>(getMainCritAttackRate());
    // The cast drops fractions, so the skill's bonus already ends when less than one second of its
    // running time is left.
    if (static_cast<int>(GetSkillContinueTime(2)) > 0) rate += static_cast<double>(getMainSkill4CritRate());
    return static_cast<float>(rate);
}

BigNumInfo CannonData::getMainCannonAttack(bool noCrit) {
    if (!noCrit) {
        const int a = kelp::Random::randomInt(1, 100);
        // Strictly less: at a rate of 2.5 the rolls 1 and 2 are critical and 3 is not.
        if (static_cast<float>(a) < getMainCannonCritRate()) {
            ProgressHooks::showCrit();
            return getMainCannonCritAttack();
        }
    }
    return getMainCannonBaseAttack(mainCannonLevel);
}

BigNumInfo CannonData::getMainCannonCritAttack() {
    const int m = kelp::Random::randomInt(4, 10);
    BigNumInfo r = getMainCannonBaseAttack(mainCannonLevel);
    const float g19 = godBonus(19);
    // The drawn multiple and both bonuses multiply: m = 4, g19 = 50 and a crit attack sum of 20
    // give 4 * 1.5 * 1.2 = 7.2 times the base.
    r.value = r.value * ((g19 / 100.0f + 1.0f) * (static_cast<float>(getMainCritAttack()) / 100.0f + 1.0f) *
                         static_cast<float>(m));
    return r;
}

BigNumInfo CannonData::getMainCannonNextAttackAdded() {
    // Passing true skips the critical roll, so the gain shown does not jump about and asking for
    // it never triggers the crit effect.
    return subResult(getMainCannonBaseAttack(mainCannonLevel + 1), getMainCannonAttack(true));
}

BigNumInfo CannonData::getMainCannonNextTenAttackAdded() {
    return subResult(getMainCannonBaseAttack(mainCannonLevel + 10), getMainCannonAttack(true));
}

BigNumInfo CannonData::getMainCannonNextHundredAttackAdded() {
    return subResult(getMainCannonBaseAttack(mainCannonLevel + 100), getMainCannonAttack(true));
}

BigNumInfo CannonData::getMainUpgradeBaseCost(int level) {
    BigNumInfo r = getCommonBigNumInfo(level + 1, 0.1f, 30, 1.8363f, static_cast<float>(level + 5));
    // God 13 lowers every upgrade price; not normalised again.
    r.value = r.value * (1.0f - godBonus(13) / 100.0f);
    return r;
}

// Priced by the level being reached: at level 1 this asks for level 2, whose factor is 2 + 5 = 7.
BigNumInfo CannonData::getMainUpgradeCost() { return getMainUpgradeBaseCost(mainCannonLevel + 1); }

const CannonData::LevelSums& CannonData::mainSums() {
    // The sums start at the same level as getMainUpgradeCost(). God 13's bonus is already inside
    // every kept price, so it is passed along and a change of it makes update() price all hundred
    // again.
    mainLevelSums.update(mainCannonLevel + 1, godBonus(13),
                         [this](int level) { return getMainUpgradeBaseCost(level); });
    return mainLevelSums;
}

BigNumInfo CannonData::getMainTenUpgradeCost() { return mainSums().ten; }

BigNumInfo CannonData::getMainHundredUpgradeCost() { return mainSums().hundred; }

void CannonData::addMainCannonLevel(int n) {
    // The level and the skills it grants in one commit.
    kelp::UserDefault::Transaction tx(ProgressStore::get());
    const int L = mainCannonLevel;
    // One raise that crosses several thresholds grants each skill.
    for (int id = 1; id <= 3; ++id) {
        const int at = kMainSkillGrantLevels[id - 1];
        // True only for the raise that crosses the threshold: 45 raised by 160 reaches 205 and
        // grants skills 1 and 2, while a raise starting at 50 does not grant skill 1 again.
        if (L < at && L + n >= at) {
            AddMainSkillLevel(id, 1);
            ProgressHooks::reflashSkillRow(id);
        }
    }
    mainCannonLevel = L + n;
    ProgressStore::get().setIntegerForKey(kMainCannonLevel, mainCannonLevel);
    // Observers run once the member and the store both hold the new level, but before tx goes out
    // of scope.
    NotifyMainCannonChange();
}
