#pragma once
// What each skill a vice-cannon slot can learn adds to the cannons. Loaded
// once from "TrackPlist/ViceCannonSkillInfo.plist"; the cannon formulas sum
// these values over the learnt skills.
#include <map>
#include <vector>

/// One skill of one slot. Percentages are whole percent unless noted.
struct ViceCannonSkillInfoItem {
    int skillId = 0;              ///< skill number within the slot, from 1
    int attackSelfPercent = 0;    ///< percent on this slot's own attack
    int allAttack = 0;            ///< percent on the main cannon's and every vice cannon's attack
    int mainCritAttack = 0;       ///< percent on the main cannon's critical damage
    int mainCritAttackRate = 0;   ///< percentage points on the main cannon's critical chance
    int mainAttack = 0;           ///< percent on the main cannon's attack
    int coinAdd = 0;              ///< carried by the table; no formula reads it
    int boxCoinAdd = 0;           ///< carried by the table; no formula reads it
    int bossAttack = 0;           ///< carried by the table; no formula reads it
    float mainTotalAttack = 0.0f; ///< percent on the main cannon's final attack (fractional)
};

class ViceCannonSkillInfoCache {
public:
    static ViceCannonSkillInfoCache* sharedCache();
    /// Deletes the cache and its items; the next call starts empty.
    static void destory();

    ~ViceCannonSkillInfoCache();

    /// Adds the slots of a table; a slot already held keeps its first list.
    /// A slot whose value is not an array of dictionaries is rejected with a log line.
    void addViceCannonSkillInfoWithFile(const char* file);
    /// The slot's list (the items are owned by the cache), valid until the
    /// cache is destroyed or the slot loaded; empty for a slot that was not
    /// loaded. Not a copy: the attack formulas walk it for every figure.
    const std::vector<ViceCannonSkillInfoItem*>& getViceCannonSkillInfoById(int slot) const;
    int getSlotCount() const { return static_cast<int>(slots_.size()); }
    /// Changes whenever a table is added or the cache destroyed, so a sum
    /// kept elsewhere knows when to read the lists again.
    static unsigned generation();

private:
    ViceCannonSkillInfoCache() = default;
    std::map<int, std::vector<ViceCannonSkillInfoItem*>> slots_;
};
