#pragma once
// The twenty gods: bonuses bought and levelled with crystals. Each owned god
// gives a bonus percentage (its "skill", read by one formula elsewhere as gN)
// and an attack bonus that all owned gods add up for the cannons.
//
// Levels live under "God%d" (0 = not owned), read once per id and written by
// AddGodLevel (and SetGodLevel, for tools). Main thread only.
#include "progress/ObserverList.h"

#include <string>
#include <vector>

/// One god's fixed definition. Percentages are whole percent.
struct GodInfo {
    int id = 0;              ///< 1 to 20
    float skillBase = 0.0f;  ///< bonus percentage at level 1
    float attackBase = 0.0f; ///< attack bonus at level 1 (fraction of the attack)
    float skillStep = 0.0f;  ///< bonus percentage per further level
    float attackStep = 0.0f; ///< attack bonus per further level
    int maxLevel = 10;       ///< highest level the god tab sells
    int weight = 0;          ///< relative chance of being drawn by a purchase
    std::string name;        ///< localized name (text id + 7); may be empty
};

class GodData {
public:
    using GodNotify = void (*)(int godId);

    static GodData* sharedCache();
    /// Deletes the singleton (tests, tools); the next sharedCache() reloads.
    static void destroy();
    ~GodData();

    /// Level of god id; 0 for ids outside 1..21 and for gods never bought.
    int getGodLevel(int id);
    /// The god's maxLevel; 10 for an id without a god.
    int getGodMaxLevel(int id) const;
    /// gN: the god's bonus percentage, 0 while not owned.
    float getSkillTimeByIdx(int id);
    /// The god's attack bonus, 0 while not owned.
    float getAttackAdded(int id);
    /// Gsum: the summed attack bonus of every owned god, as a fraction.
    float getTotalAttackAdded();

    /// Crystals for the n-th god bought (n squared, less god 13's percentage, rounded up).
    int getPurchaseGodCost(int n);
    /// Crystals for god id's next level; 0 while not owned.
    int getUpgradeCost(int id);

    /// Owned gods: those owned when first asked, by id, then later purchases in order.
    std::vector<GodInfo*> getOwnedGodList();
    int getGodNum() { return static_cast<int>(getOwnedGodList().size()); }
    bool isPurchaseAllGod() { return getGodNum() == 20; }
    /// Draws (does not buy) the god of the next purchase among those not
    /// owned, weighted; 0 when all are owned.
    int purchaseGod();
    /// Raises god id by one level (level 1 = bought), writes it, and notifies.
    void AddGodLevel(int id);
    /// Sets a level outright and writes it (balancing tools). Not notified.
    void SetGodLevel(int id, int level);
    /// The definition of god id, or null.
    const GodInfo* getGodInfoById(int id) const;

    void AddGodNotify(GodNotify fn) { godNotifies.add(fn); }
    void DelGodNotify(GodNotify fn) { godNotifies.remove(fn); }
    void NotifyGodChangeNotif(int id) { godNotifies.notify(id); }

private:
    GodData();
    GodInfo* findGod(int id) const;

    int levels[21];                  ///< ids 1..21; -1 = not read yet
    std::vector<GodInfo*> gods;      ///< the twenty definitions in id order (owned)
    std::vector<GodInfo*> ownedGods; ///< shares pointers with gods
    ObserverList<GodNotify> godNotifies;
};

/// gN of the formulas: the bonus percentage of god `n` (0 while not owned).
inline float godBonus(int n) { return GodData::sharedCache()->getSkillTimeByIdx(n); }
