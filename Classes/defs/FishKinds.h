#pragma once
// The one table of fish kinds: for every kind the part it plays and the game's
// numbers for it (weight, atlas, shoal size, cap, timers, catch time, boss
// looks). The fish table file ("SPSprite/FishInfo.plist") adds the kind's
// picture numbers (frames, spacing, speed); the content generator writes
// that file, the atlases and the physics shapes from this table and
// content/art/fish.txt.
//
// Read by the stage economy, the battle's spawn rules, the fish and boss
// objects and the content generator, which builds this file into itself: keep
// it free of engine and game includes. docs/howto.md tells how to add a kind.
#include <span>

/// The part a kind plays.
enum class FishRole {
    Plain,       ///< swims in random shoals and fish groups
    Boss,        ///< ends a stage
    GoldCoin,    ///< its own timer; wears a plain kind's body with a gold ring
    Treasure,    ///< the treasure box: its own timer, one hit point, gifts
    PhoneCredit, ///< won only by the phone-credit rule; never turns
};

/// How a vice cannon may aim at a kind.
enum class ViceAim {
    Always,
    NearOnly, ///< only when it is the nearest choice (within reach)
    Never,
};

struct FishKind {
    int id = 0;
    FishRole role = FishRole::Plain;
    /// Share of a fish of the kind: scales its hit points and coins and the
    /// frame's catch share.
    float weight = 1.0f;
    /// The battle atlas "Images/Game/Fish0<atlas>" its frames live in; the
    /// atlases draw in that order, so big fish go low and bosses on top.
    /// 0: no frames of its own.
    int atlas = 0;
    /// Fish of a random shoal, drawn from shoalMin to shoalMax; 0 = the kind
    /// is never drawn for a random shoal.
    int shoalMin = 0;
    int shoalMax = 0;
    /// A spawn is refused while more than this many fish of the kind swim; -1 no cap.
    int cap = -1;
    /// Seconds between two spawns of a kind on a timer of its own; 0 = none.
    float spawnSeconds = 0.0f;
    /// Before the first spawn ever (the phone-credit fish) the timer waits this long.
    float firstSpawnSeconds = 0.0f;
    /// Hit points whatever the stage; 0 = the stage's hit points for the weight.
    int fixedHp = 0;
    /// Seconds the catch animation lasts.
    float catchSeconds = 0.4f;
    /// Share of the speed factor the swim animation runs at while swimming.
    float swimAnimationShare = 0.5f;
    /// Vice cannons' nets catch it.
    bool viceNetsCatch = true;
    ViceAim viceAim = ViceAim::Always;
    /// Clearing the sea drives it off (the others swim on).
    bool leavesWhenCleared = true;
    /// Physics body id (PhysicsShapes); 0 = the kind's own id.
    int bodyId = 0;
    /// Gold-coin fish: the two kinds whose body it wears (drawn 1 or 2).
    int wears[2] = {0, 0};

    // ---- bosses -------------------------------------------------------------
    /// The stage in each run of five (1, 2, 3, 4, 0 = stage mod 5) it ends.
    int bossStageTurn = -1;
    /// Draws its path from the second boss path list.
    bool bossPathsB = false;
    /// The scale the boss is drawn at.
    float drawScale = 1.0f;
    /// Drawn side-on: flipped while it swims right, and it cries once.
    bool sideOn = false;
    /// Frames of the cry ("<id>_W_N_S_<nn>.png").
    int cryFrames = 0;
    /// Swims back and forth through frames 1 2 3 2 1 3 instead of round.
    bool backAndForthSwim = false;

    int body() const { return bodyId != 0 ? bodyId : id; }
    bool isBoss() const { return role == FishRole::Boss; }
    bool inRandomShoals() const { return shoalMax > 0; }
};

namespace fishkinds {

/// The kinds with rules of their own, by the ids the tables use.
constexpr int kGoldCoin = 11;
constexpr int kTreasure = 16;
constexpr int kCredit = 20;
/// The physics body every boss shares (with the great shark, kind 13).
constexpr int kBossBody = 13;
/// A kind not in the table (or -1, an average fish) weighs this much.
constexpr float kDefaultWeight = 1.0f;

/// Every kind, ordered by id.
std::span<const FishKind> all();
/// The kind's row, or null when the table has no such kind.
const FishKind* find(int id);
/// The row of `id`, or a row of defaults (a plain kind of weight 1) for an
/// id the table does not have, such as -1 for an average fish.
const FishKind& get(int id);
/// The kind's weight (kDefaultWeight when unknown).
float weight(int id);
bool isBoss(int id);
/// The boss of a stage (by its place in the run of five); 0 when none.
int bossForStage(int stage);

} // namespace fishkinds
