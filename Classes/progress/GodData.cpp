#include "progress/GodData.h"

#include "progress/CannonData.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "core/TextUtil.h"

#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/base/UserDefault.h"

#include <cstdio>

namespace {

GodData* g_godData = nullptr;

struct GodRow {
    int id;
    float skill; // skillBase and skillStep
    float attackBase;
    float attackStep;
    int maxLevel;
    int weight;
};

// What each god's bonus percentage does is told where it is read (gN).
constexpr GodRow kGods[20] = {
    {1, 5, 0.735f, 0.3675f, 10, 10}, // snipe strike cooldown
    {2, 5, 0.735f, 0.3675f, 10, 10}, // main skill 1 cooldown
    {3, 10, 0.7f, 0.35f, 25, 10},    {4, 5, 0.7f, 0.35f, 10, 10},
    {5, 10, 0.7f, 0.35f, 25, 10},    {6, 5, 0.735f, 0.3675f, 10, 10}, // main skill 2 cooldown
    {7, 10, 0.7f, 0.35f, 25, 10},                                     // main skills' running time
    {8, 5, 0.7f, 0.35f, 10, 10},                                      // main skill 3 cooldown
    {9, 10, 0.5f, 0.25f, 25, 5},                                      // fish coins, offline award
    {10, 100, 0.63f, 0.315f, 25, 5},                                  // boss coins
    {11, 15, 0.4f, 0.2f, 25, 5},                                      // all catch coins, offline award
    {12, 20, 0.42f, 0.21f, 25, 5},                                    // box and coin-fish coins
    {13, 2, 0.3f, 0.15f, 25, 3},                                      // every price
    {14, 5, 0.3f, 0.15f, 25, 10},                                     // crystals gained
    {15, 5, 0.7f, 0.35f, 10, 15},                                     // vice cannon repair time
    {16, 5, 0.7f, 0.35f, 10, 15},    {17, 10, 0.32f, 0.16f, 25, 30},  // main cannon attack
    {18, 5, 0.1f, 0.05f, 25, 10},                                     // vice cannon attack
    {19, 20, 0.32f, 0.16f, 25, 10},                                   // critical damage
    {20, 2, 0.54f, 0.27f, 25, 5},                                     // boss hit points
};

// ceil as the prices have always been rounded: truncate, then up by one when
// anything was cut off.
int ceilPrice(float x) {
    const int i = static_cast<int>(x);
    return x > static_cast<float>(i) ? i + 1 : i;
}

} // namespace

GodData* GodData::sharedCache() {
    if (!g_godData) g_godData = new GodData();
    return g_godData;
}

void GodData::destroy() {
    delete g_godData;
    g_godData = nullptr;
}

GodData::GodData() {
    for (int& l : levels) l = -1;
    for (const GodRow& row : kGods) {
        auto* g = new GodInfo();
        g->id = row.id;
        g->skillBase = row.skill;
        g->skillStep = row.skill;
        g->attackBase = row.attackBase;
        g->attackStep = row.attackStep;
        g->maxLevel = row.maxLevel;
        g->weight = row.weight;
        const char* name = LoadString(row.id + 7);
        g->name = name ? name : "";
        gods.push_back(g);
    }
}

GodData::~GodData() {
    for (GodInfo* g : gods) delete g;
}

GodInfo* GodData::findGod(int id) const {
    if (id < 1 || id > static_cast<int>(gods.size())) return nullptr;
    return gods[static_cast<size_t>(id - 1)];
}

const GodInfo* GodData::getGodInfoById(int id) const { return findGod(id); }

int GodData::getGodLevel(int id) {
    if (id < 1 || id > 21) return 0;
    int& cached = levels[id - 1];
    if (cached == -1) {
        char key[16];
        std::snprintf(key, sizeof key, "God%d", id);
        // Past its maximum a god's bonus leaves its range (god 20 at 51 made
        // boss hit points negative).
        const GodInfo* g = findGod(id);
        cached = storedrange::loadInt("GodData", key, 0, 0, g ? g->maxLevel : storedrange::kMaxGodLevel);
    }
    return cached;
}

int GodData::getGodMaxLevel(int id) const {
    const GodInfo* g = findGod(id);
    return g ? g->maxLevel : 10;
}

float GodData::getSkillTimeByIdx(int id) {
    const GodInfo* g = findGod(id);
    const int level = getGodLevel(id);
    if (!g || level < 1) return 0.0f;
    return static_cast<float>(level - 1) * g->skillStep + g->skillBase;
}

float GodData::getAttackAdded(int id) {
    const GodInfo* g = findGod(id);
    const int level = getGodLevel(id);
    if (!g || level < 1) return 0.0f;
    return static_cast<float>(level - 1) * g->attackStep + g->attackBase;
}

float GodData::getTotalAttackAdded() {
    // The level term is added unscaled (not times attackStep): a god at level
    // L gives attackBase + attackStep + L - 1 here, more than getAttackAdded.
    // The cannon balance is built on this sum; keep it.
    float total = 0.0f;
    for (GodInfo* g : gods) {
        const int level = getGodLevel(g->id);
        if (level > 0) total += (g->attackBase + g->attackStep) + static_cast<float>(level - 1);
    }
    return total;
}

int GodData::getPurchaseGodCost(int n) {
    const float g13 = getSkillTimeByIdx(13);
    return ceilPrice(static_cast<float>(n * n) * (1.0f - g13 / 100.0f));
}

int GodData::getUpgradeCost(int id) {
    const int L = getGodLevel(id);
    if (L == 0) return 0;
    float b = 0.0f;
    switch (id) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 8:
    case 15: b = static_cast<float>(2 * L + 1); break;
    case 3:
    case 5:
    case 7:
    case 11:
    case 17:
    case 19: b = static_cast<float>((L + 1) * (L + 2)) * 0.25f + 0.5f; break;
    case 9:
    case 12:
    case 14:
    case 20: b = static_cast<float>(((L + 1) * (L + 2)) / 2); break;
    case 10: b = static_cast<float>(3 * L - 1); break;
    case 13: b = static_cast<float>(((L + 1) * (L + 2)) / 5); break;
    case 16: b = static_cast<float>((L + 1) * (L + 1) + 1); break;
    case 18: b = static_cast<float>(3 * (L + 1) * (L + 1) - 7 * (L + 1) + 5); break;
    default: b = 0.0f; break;
    }
    const float g13 = getSkillTimeByIdx(13);
    return ceilPrice(b * (1.0f - g13 / 100.0f));
}

std::vector<GodInfo*> GodData::getOwnedGodList() {
    if (ownedGods.empty()) {
        for (GodInfo* g : gods)
            if (getGodLevel(g->id) > 0) ownedGods.push_back(g);
    }
    return ownedGods;
}

int GodData::purchaseGod() {
    std::vector<GodInfo*> candidates;
    int total = 0;
    for (GodInfo* g : gods) {
        if (getGodLevel(g->id) == 0) {
            candidates.push_back(g);
            total += g->weight;
        }
    }
    if (candidates.empty() || total <= 0) return 0;
    int r = kelp::Random::randomInt(1, total);
    for (GodInfo* g : candidates) {
        if (r <= g->weight) return g->id;
        r -= g->weight;
    }
    return candidates.back()->id;
}

void GodData::AddGodLevel(int id) {
    if (id < 1 || id > 21) {
        kelp::log("GodData: AddGodLevel(%d) ignored, there is no such god", id);
        return;
    }
    const int L = getGodLevel(id);
    if (L >= getGodMaxLevel(id)) {
        kelp::log("GodData: god %d is at its highest level %d already; AddGodLevel ignored", id, L);
        return;
    }
    if (L == 0) {
        // Build the list from the store first, or a purchase made before
        // anyone asked for it would leave the gods owned earlier out of it.
        getOwnedGodList();
        if (GodInfo* g = findGod(id)) ownedGods.push_back(g);
    }
    char key[16];
    std::snprintf(key, sizeof key, "God%d", id);
    ProgressStore::get().setIntegerForKey(key, L + 1);
    levels[id - 1] = L + 1;
    if (id == 15) CannonData::getInstance()->ReGetBuildViceCannonTime();
    NotifyGodChangeNotif(id);
}

void GodData::SetGodLevel(int id, int level) {
    if (id < 1 || id > 21 || level < 0) return;
    if (const GodInfo* g = findGod(id); g && level > g->maxLevel) {
        kelp::log("GodData: god %d goes up to level %d; %d set as %d", id, g->maxLevel, level, g->maxLevel);
        level = g->maxLevel;
    }
    char key[16];
    std::snprintf(key, sizeof key, "God%d", id);
    ProgressStore::get().setIntegerForKey(key, level);
    levels[id - 1] = level;
    ownedGods.clear(); // rebuilt by id on the next request
    if (id == 15) CannonData::getInstance()->ReGetBuildViceCannonTime();
}
