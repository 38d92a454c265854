#pragma once
// The cannon progression: the main cannon's level and damage, its three
// skills and the snipe strike, and the up to ten vice cannons.
//
// Persisted: "MainCannonInfoLevel"; the main skill levels as the JSON record
// "MainCannonSkillInfo"; the vice cannons as the JSON record
// "ViceCannonSkillInfo"; skill start times "MainCannonSkillClickTime%d"; the
// snipe strike's "MainCannonSkillLevel" and "MainCannonSkillClickTime".
// Every change is written through at once. The JSON records are written
// compactly with their members in a fixed order; a stored record that does
// not parse or has the wrong shape loads as empty (logged) and the next
// change writes a well-formed one.
//
// Damage and prices are single-precision, left to right, except where a
// comment says double. They read the gods' bonuses (GodData, gN) and the
// learnt vice-cannon skills (ViceCannonSkillInfoCache). Main thread only.
#include "core/BigNumInfo.h"
#include "progress/ObserverList.h"

#include <string>
#include <vector>

/// A main skill the player owns (persisted).
struct LevelInfo {
    int skillId = 0;   ///< 1 to 3
    int level = 0;     ///< 0 or more
    int clickTime = 0; ///< carried in the record; the running timers use their own keys
};

/// The main cannon level at which each main skill (ids 1 to 3) comes: the
/// level grants the skill's first level, and the upgrade screen asks for the
/// same level before the skill can be raised, so the two never disagree.
constexpr int kMainSkillGrantLevels[3] = {50, 200, 300};

/// A main skill's definition, built at start-up.
struct MainCannonSkillInfo {
    int id = 0;                ///< skill id 1 to 3
    std::string name;          ///< localized name
    std::string desc;          ///< localized description with the current effect value
    float continueTime = 0.0f; ///< seconds of running time before god 7's bonus
    float cdTime = 0.0f;       ///< seconds of cooldown before the gods' bonus
    int needLevel = 0;         ///< main cannon level that grants it (kMainSkillGrantLevels)
    int level = 0;             ///< copy of the skill's level
};

/// One built vice cannon (persisted).
struct CannonInfo {
    int idx = 0;         ///< slot 1 to 10
    int level = 0;       ///< 1 when built
    int skillIdx = -1;   ///< skills learnt; -1 = never learnt one
    int recast = 0;      ///< recasts (x1.3 attack each); kept as stored
    int destroyTime = 0; ///< seconds (getcurrTime) when put out of action; 0 = never
};

/// The main cannon as the screens show it.
struct MainCannonInfo {
    int level = 1;
    std::vector<LevelInfo> levelInfos;
};

class CannonData {
public:
    using MainChangeNotify = void (*)();
    using ViceNotify = void (*)(int slot);

    static CannonData* getInstance();
    static void destroy();

    // ---- main cannon ----
    MainCannonInfo getMainCannonInfo() const;
    int getMainCannonLevel() const { return mainCannonLevel; }
    /// One shot at `level` without a critical hit.
    BigNumInfo getMainCannonBaseAttack(int level);
    /// One shot at the current level; unless noCrit, rolls for a critical hit
    /// (which also asks the battle to show its effect).
    BigNumInfo getMainCannonAttack(bool noCrit);
    /// A critical shot: 4 to 10 times the base, raised by god 19 and vice skills.
    BigNumInfo getMainCannonCritAttack();
    /// Critical-hit chance in percent.
    float getMainCannonCritRate();
    BigNumInfo getMainCannonNextAttackAdded();
    BigNumInfo getMainCannonNextTenAttackAdded();
    BigNumInfo getMainCannonNextHundredAttackAdded();
    /// The cost associated with one level.
    BigNumInfo getMainUpgradeBaseCost(int level);
    BigNumInfo getMainUpgradeCost();
    BigNumInfo getMainTenUpgradeCost();
    BigNumInfo getMainHundredUpgradeCost();
    /// Raises the level by n; crossing 50, 200 and 300 grants main skills 1, 2, 3.
    void addMainCannonLevel(int n);
    void AddMainChangeNotify(MainChangeNotify fn) { mainChangeNotifies.add(fn); }
    void DelMainChangeNotify(MainChangeNotify fn) { mainChangeNotifies.remove(fn); }
    void NotifyMainCannonChange() { mainChangeNotifies.notify(); }

    // ---- main skills (ids 1 to 3) ----
    int GetMainSkillLevel(int id) const;
    void AddMainSkillLevel(int id, int n);
    BigNumInfo getMainSkillCostByIdx(int id);
    std::vector<MainCannonSkillInfo> getMainCannonSkillInfoList() const { return skillInfos; }
    void SaveMainSkillInfo();
    void SetMainCannonSkillClickTime(int id, int time);
    int GetMainCannonSkillClickTime(int id);
    /// Cooldown left (seconds) of skills 1, 2 and 3; never below 0.
    float GetSkill1CDTime();
    float GetSkill3CDTime();
    float GetSkill4CDTime();
    /// Full cooldown (seconds) of skills 1, 2 and 3 after the gods' bonus.
    float GetSkill1TotalCDTime();
    float GetSkill3TotalCDTime();
    float GetSkill4TotalCDTime();
    /// Running time left (seconds), with god 7's bonus.
    float GetSkillContinueTime(int id);
    /// The definition's running time (seconds), without bonus.
    float GetSkillTotalContinueTime(int id) const;
    int getSkill2Mul() const;
    int getMainSkill4CritRate() const;
    int getMainSkill5CoinRate() const;
    BigNumInfo getMainSkill2Attack();

    // ---- snipe strike ----
    int GetMainCannonPurchaseSkillLevel();
    void AddMainCannonPurchaseSkillLevel(int n);
    BigNumInfo getMainCannonSKill1Cost();
    int getMainCannonSkillAttackMul();
    BigNumInfo getMainCannonSkillAttack();
    void SetMainCannonPurchasedSkillClickTime(int time);
    int GetMainCannonPurchasedSkillClickTime();
    float GetSkill0CDTime();
    float GetSkill0TotalCDTime();

    // ---- vice cannons (slots 1 to 10) ----
    std::vector<CannonInfo> getCannonInfoList() const { return cannonInfos; }
    /// 0 when the slot has no cannon.
    int getViceCannonLevel(int slot) const;
    /// Coins for the slot's next level (the first one builds it).
    BigNumInfo getViceCannonCost(int slot);
    BigNumInfo getViceTenCannonCost(int slot);
    BigNumInfo getViceHundredCannonCost(int slot);
    BigNumInfo getBaseViceCannonCost(int level, int multiplier);
    BigNumInfo getViceCannonCostByLevelAndIdx(int level, int slot);
    /// The skill the slot can learn now, or -1.
    int GetStudySkillId(int slot) const;
    BigNumInfo getViceCannonSkillCost(int slot);
    BigNumInfo getBaseViceCannonAttack(int level, int multiplier, int recast);
    /// Attack per shot; {0, 0} when not built.
    BigNumInfo getViceCannonAttack(int slot);
    BigNumInfo getTotalViceCannonAttack();
    BigNumInfo getNextViceCannonAddedAttack(int slot);
    BigNumInfo getNextTenViceCannonAddedAttack(int slot);
    BigNumInfo getNextHundredViceCannonAddedAttack(int slot);
    int GetViceCannonRecastTime(int slot) const;
    // Sums of the learnt skills' effects (percent).
    int getTotalAttackSelfPercent(int slot) const;
    int getAllAttack() const;
    int getMainAttack() const;
    int getMainCritAttack() const;
    int getMainCritAttackRate() const;
    float getMainTotalAttack() const;
    /// Raises the slot by n levels, building the cannon when the slot is empty.
    void AddViceCannonLevel(int slot, int n);
    /// The slot learns its next skill (nothing when it has no cannon).
    void AddViceCannonSkill(int slot, int skill);
    /// Sets a slot outright (balancing tools): level 0 removes the cannon.
    /// Written, not notified.
    void SetViceCannonRecord(int slot, int level, int skillIdx);
    void SaveViceCannonInfo();
    float GetBuildViceCannonTime();
    float ReGetBuildViceCannonTime();
    bool isViceCannonInRepair(int slot);
    void AddViceChangeNotify(ViceNotify fn) { viceChangeNotifies.add(fn); }
    void DelViceChangeNotify(ViceNotify fn) { viceChangeNotifies.remove(fn); }
    void AddViceAddNotify(ViceNotify fn) { viceAddNotifies.add(fn); }
    void DelViceAddNotify(ViceNotify fn) { viceAddNotifies.remove(fn); }
    void NotifyCannonChange(int slot) { viceChangeNotifies.notify(slot); }
    void NotifyCannonAdd(int slot) { viceAddNotifies.notify(slot); }

private:
    CannonData() = default;
    void init();
    void loadMainSkillInfo();
    void buildSkillDefinitions();
    void refreshSkillDefinition(int id);
    void loadViceCannonInfo();
    const CannonInfo* findCannon(int slot) const;
    CannonInfo* findCannon(int slot);
    MainCannonSkillInfo* findSkillInfo(int id);
    const MainCannonSkillInfo* findSkillInfo(int id) const;
    /// The slot's attack at `level` with its skills (steps shared by the attack and the gains).
    BigNumInfo viceAttackAtLevel(int slot, int level, int recast);
    float skillCooldownLeft(int id, float godPercent);
    int sumAllAttack() const;

    ObserverList<MainChangeNotify> mainChangeNotifies;
    ObserverList<ViceNotify> viceChangeNotifies;
    ObserverList<ViceNotify> viceAddNotifies;
    int mainCannonLevel = 1;
    std::vector<LevelInfo> levelInfos;
    std::vector<CannonInfo> cannonInfos; ///< in the order built
    std::vector<MainCannonSkillInfo> skillInfos;
    int clickTimes[7] = {-1, -1, -1, -1, -1, -1, -1}; ///< skill start times; -1 = not read
    int purchasedSkillClickTime = -1;                 ///< snipe strike start time; -1 = not read
    /// The snipe strike's level as read (checked, and written back when
    /// damaged, on that read); 0 = read it again. Its own write clears it.
    int snipeLevel = 0;
    float buildViceCannonTime = -1.0f; ///< seconds; -1 = not computed

    /// The prices of the next ten and hundred levels, kept while the first of
    /// them and the price bonus stay: the rows ask after every coin change,
    /// and each sum prices a hundred levels. The ten are the hundred's first
    /// ten terms, so one pass gives both, to the last bit as when asked apart.
    /// The hundred prices themselves are kept too: after a purchase of n
    /// levels only the n new ones are priced (a price takes a pass per ten
    /// or thirty levels, so pricing all grew with the level), and the sums
    /// are added up again in the same order, to the same bits.
    struct LevelSums {
        static constexpr int kCount = 100;
        int first = -1;         ///< the first level summed; -1 = none kept
        float discount = -1.0f; ///< the price bonus they were worked out with
        BigNumInfo ten, hundred;
        BigNumInfo prices[kCount]; ///< prices[i] is level first + i's

        /// Brings the sums to `next`, pricing with price(level) the levels not kept.
        template <class Price>
        void update(int next, float bonus, Price&& price) {
            if (first == next && discount == bonus) return;
            int kept = 0;
            if (first >= 0 && discount == bonus && next > first && next - first < kCount) {
                kept = kCount - (next - first);
                for (int i = 0; i < kept; ++i) prices[i] = prices[i + (next - first)];
            }
            for (int i = kept; i < kCount; ++i) prices[i] = price(next + i);
            BigNumInfo sum{0.0f, 0};
            for (int i = 0; i < kCount; ++i) {
                sum = addResult(sum, prices[i]);
                if (i == 9) ten = sum;
            }
            hundred = sum;
            first = next;
            discount = bonus;
        }
    };
    const LevelSums& mainSums();
    const LevelSums& viceSums(int slot);
    /// getAllAttack's sum, for the slots in `learnt` (a bit per slot that has
    /// learnt a skill) and the skill table of `table` (its generation).
    struct KeptAllAttack {
        bool valid = false;
        unsigned learnt = 0, table = 0;
        int sum = 0;
    };
    mutable KeptAllAttack allAttackKept;
    LevelSums mainLevelSums;
    LevelSums viceLevelSums[11]; ///< by slot, 1 to 10
};
