/*
 * Holds the fish kinds as a compile-time table and answers lookups by id or by stage. A lookup by
 * id is a binary search in find(); get() turns a miss into a row of defaults, and weight() and
 * isBoss() read through get(), so they accept any id. bossForStage() scans the rows instead,
 * because it matches on the stage turn. The table is constant and static, so the pointers,
 * references and span handed out stay valid for the whole run.
 */
#include "defs/FishKinds.h"

#include <algorithm>
#include <array>

namespace {

using enum FishRole;

// Ordered by id; the random shoals draw from the kinds that have a shoal size
// in this order.
constexpr std::array kKinds = {
    FishKind{.id = 1, .weight = 0.1f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 2, .weight = 0.18f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 3, .weight = 0.08f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 4, .weight = 0.12f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 5, .weight = 0.4f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 6, .weight = 0.7f, .atlas = 2, .shoalMin = 1, .shoalMax = 1, .cap = 5},
    FishKind{.id = 7, .weight = 0.3f, .atlas = 2, .shoalMin = 1, .shoalMax = 1},
    FishKind{.id = 8, .weight = 0.8f, .atlas = 2, .shoalMin = 1, .shoalMax = 1, .cap = 4},
    FishKind{.id = 9, .atlas = 1, .shoalMin = 1, .shoalMax = 1, .cap = 4, .catchSeconds = 0.8f},
    FishKind{.id = 10, .atlas = 1, .shoalMin = 1, .shoalMax = 1, .cap = 2, .catchSeconds = 0.8f},
    FishKind{.id = fishkinds::kGoldCoin,
             .role = GoldCoin,
             .weight = 0.15f,
             .cap = 2,
             .spawnSeconds = 120.0f,
             .wears = {15, 6}},
    FishKind{.id = 12, .weight = 0.5f, .atlas = 1, .shoalMin = 1, .shoalMax = 1},
    FishKind{.id = 13, .atlas = 1, .shoalMin = 1, .shoalMax = 1},
    FishKind{.id = 14, .weight = 0.2f, .atlas = 3, .shoalMin = 3, .shoalMax = 4},
    FishKind{.id = 15, .weight = 0.05f, .atlas = 1, .shoalMin = 1, .shoalMax = 1},
    FishKind{.id = fishkinds::kTreasure,
             .role = Treasure,
             .weight = 0.06f,
             .atlas = 2,
             .cap = 0,
             .spawnSeconds = 60.0f,
             .fixedHp = 1,
             .catchSeconds = 0.2f,
             .swimAnimationShare = 1.0f,
             .viceNetsCatch = false,
             .viceAim = ViceAim::Never,
             .leavesWhenCleared = false},
    FishKind{.id = 17,
             .role = Boss,
             .weight = 0.6f,
             .atlas = 4,
             .bodyId = fishkinds::kBossBody,
             .bossStageTurn = 1,
             .drawScale = 1.5f,
             .sideOn = true,
             .cryFrames = 9},
    FishKind{.id = 18,
             .role = Boss,
             .weight = 0.9f,
             .atlas = 4,
             .bodyId = fishkinds::kBossBody,
             .bossStageTurn = 3,
             .backAndForthSwim = true},
    FishKind{.id = 19,
             .role = Boss,
             .atlas = 4,
             .bodyId = fishkinds::kBossBody,
             .bossStageTurn = 2,
             .bossPathsB = true,
             .drawScale = 1.5f},
    FishKind{.id = fishkinds::kCredit,
             .role = PhoneCredit,
             .atlas = 2,
             .spawnSeconds = 5.0f,
             .firstSpawnSeconds = 10.0f,
             .viceNetsCatch = false,
             .viceAim = ViceAim::NearOnly,
             .leavesWhenCleared = false},
    FishKind{.id = 21,
             .role = Boss,
             .atlas = 4,
             .bodyId = fishkinds::kBossBody,
             .bossStageTurn = 0,
             .bossPathsB = true,
             .drawScale = 2.25f},
    FishKind{
        .id = 22, .role = Boss, .atlas = 4, .bodyId = fishkinds::kBossBody, .bossStageTurn = 4, .drawScale = 2.25f},
};

// find() relies on this order: a binary search over unsorted rows can miss a kind that is there. A
// row put in the wrong place stops the build here. Equal ids would still pass, and find() would
// then return the first of them, so each id must be given once.
static_assert(std::is_sorted(kKinds.begin(), kKinds.end(),
                             [](const FishKind& a, const FishKind& b) { return a.id < b.id; }),
              "the fish kinds are ordered by id");

// Its id is 0, so a caller of get() cannot read the id it asked for back from this row.
constexpr FishKind kUnknown{};

} // namespace

namespace fishkinds {

std::span<const FishKind> all() { return kKinds; }

const FishKind* find(int id) {
    // The search stops at the first row whose id is not below the one asked for, which is not yet
    // a match. With ids 1 to 22, asking for 23 gives the end, while asking for -1 gives the row of
    // id 1.
    const auto it =
        std::lower_bound(kKinds.begin(), kKinds.end(), id, [](const FishKind& k, int value) { return k.id < value; });
    // The end test has to come first, since the end iterator must not be dereferenced.
    return it != kKinds.end() && it->id == id ? &*it : nullptr;
}

const FishKind& get(int id) {
    const FishKind* k = find(id);
    return k ? *k : kUnknown;
}

// The 1 for an unknown id comes from the member initializer in FishKind, not from kDefaultWeight,
// so the two have to be changed together.
float weight(int id) { return get(id).weight; }

bool isBoss(int id) { return get(id).isBoss(); }

int bossForStage(int stage) {
    // A remainder below 0 (no real stage) counts as the fifth of the run.
    const int turn = stage % 5 < 0 ? 0 : stage % 5;
    // Stage 7 leaves remainder 2 and finds kind 19; stage 10 leaves 0 and finds kind 21. Stage -3
    // leaves -3, which was turned into 0, so it also finds 21.
    for (const FishKind& k : kKinds) {
        if (k.isBoss() && k.bossStageTurn == turn) return k.id;
    }
    // Reached only when no boss row has the wanted turn. The present rows cover turns 0 to 4, and
    // 0 is no kind's id, so it cannot be mistaken for a boss.
    return 0;
}

} // namespace fishkinds
