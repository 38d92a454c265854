#pragma once
// The stage flow: the 0.5 s stage update that follows the wave cycle
// (StageChange) and asks for random shoals and the special fish on their own
// timers; the stage's damage budget, whose end announces the boss; the boss's
// arrival, its escape when its countdown runs out and its catch; the stage
// change behind the wave animation, with the stage number, the background
// and the music that go with it; the phone-credit fish and their notice.
//
// The flow owns its timers, its phase flags and its notices. The fish, the
// boss and the HUD are the battle's: it reaches them only through the Battle
// it is handed, which must outlive it, and it places its notices through the
// battle's ScreenLayout. The damage observer runs inside the world step (a
// net's damage), so what it starts only sets flags and adds nodes.
//
// The stage progress (the damage counted towards the boss and the stage's
// budget) and the last draws of the spawns are process-wide: a battle built
// again in the same process goes on with them.
#include "battle/BannerBoard.h"
#include "core/BigNumInfo.h"

#include "kelp/math/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace kelp {
class Armature;
class Node;
class Sprite;
} // namespace kelp
class ScreenLayout;

/// The flow's own state: the spawn timers, the stage type and boss phase,
/// the stage-change wave, the notices and the lists the spawning draws from.
/// The sprites are children of the battle layer.
struct StageFlowState {
    float spawnTimer = 0.0f;
    float coinFishTimer = 0.0f;
    float boxFishTimer = 0.0f;
    float creditFishTimer = 0.0f;
    int currentStageType = 0;
    bool bossPhase = false;
    bool bossComeShown = false;
    bool stageChanging = false;
    /// After a strike: shoals start in view until the sea is full again.
    bool refillInView = false;
    int waveNewStageId = 0;
    kelp::Sprite* warningOverlay = nullptr;
    kelp::Armature* waveArmature = nullptr;
    kelp::Sprite* runawaySprite = nullptr;
    kelp::Sprite* creditNotice = nullptr;
    kelp::Sprite* stageCrystalSprite = nullptr;
    std::vector<int> bossPathsA;
    std::vector<int> bossPathsB;
    std::vector<int> spawnKinds;
};

class StageFlow {
public:
    /// What the stage flow asks of the battle it runs.
    class Battle {
    public:
        // The sea and its fish.
        virtual int shoalCount() const = 0;
        /// Fish of the kind swimming (caught ones not counted).
        virtual int GetCurrentFishNum(int kind) const = 0;
        virtual void createShoal(int kind, int pathId, int count) = 0;
        /// The same shoal, starting where its path comes into the window.
        virtual void createShoalInView(int kind, int pathId, int count) = 0;
        /// Phone-credit fish worth `creditValue`, of stage `stageId`.
        virtual void createShoal(int kind, int pathId, int count, int creditValue, int stageId) = 0;
        /// The scripted fish groups of a stage entry.
        virtual void createStage(int stageEntryId) = 0;
        /// Every fish swims off (or goes, when already off the screen).
        virtual void drivingAllShoal() = 0;
        virtual void createBoss(int kind, int pathId) = 0;
        /// The caught boss's coin, flying from where the boss is (none without a boss).
        virtual void payBossCoin(const BigNumInfo& coins) = 0;
        /// A boss caught (true) or escaped, for the run's counts.
        virtual void countBoss(bool caught) = 0;

        // The battle layer the flow's notices and the wave are children of.
        /// The window's size in design points now.
        virtual const kelp::Size& getWinSize() const = 0;
        /// `tag` -1: none.
        virtual void addToBattleLayer(kelp::Node* node, int z, int tag) = 0;
        virtual bool hasBattleLayerChild(int tag) const = 0;
        virtual void removeBattleLayerChild(int tag) = 0;
        /// Runs `run` once after `seconds` of battle time (a later call with the same key replaces it).
        virtual void afterSeconds(float seconds, std::function<void()> run, const std::string& key) = 0;

        // The HUD and the pop-ups over the battle.
        /// No pop-up shows over the battle (automatic steps may open).
        virtual bool onlyBattleShows() const = 0;
        /// Something the game opened (a tutorial step or hint, a dialog, the
        /// paused notice, the upgrade screen a step opened) holds the
        /// player's input.
        virtual bool gameHoldsInput() const = 0;
        /// A non-modal tutorial hint with that string and no spotlight.
        virtual void openStageHint(int stringId) = 0;
        /// The stage-progress bar refreshed; `show` also makes it visible.
        virtual void ShowHp(bool show) = 0;
        virtual void HideHp() = 0;
        /// The stage number shown.
        virtual void showStageLabel(int stageId) = 0;
        virtual void showStageBackground(int stageId) = 0;
        /// The prize ticker starts over the battle.
        virtual void startPrizeTicker() = 0;

    protected:
        virtual ~Battle() = default;
    };

    /// Special fish wait until the tutorial is past this step.
    static constexpr int kGuideGate = 8;
    /// Z-order of the flow's notices (boss coming, boss escaped, credit fish).
    static constexpr int kNoticeZ = 1038;
    /// The tag of the boss announcement among the battle layer's children.
    static constexpr int kBossComeTag = 12;

    StageFlow(Battle& battle, ScreenLayout& screen) : battle(battle), screen(screen) {}
    StageFlow(const StageFlow&) = delete;
    StageFlow& operator=(const StageFlow&) = delete;

    // ---- process-wide stage progress -----------------------------------------
    static BigNumInfo& stageDamage();
    static BigNumInfo& stageBudget();
    /// The kind drawn by the last random-shoal attempt, the path of the last credit attempt.
    static int& lastSpawnKind();
    static int& lastCreditPath();
    /// Counts `damage` towards the budget; true when that reached it (the count starts over).
    static bool countDamage(const BigNumInfo& damage);
    /// A stage's count begins: nothing counted, the current stage's budget.
    static void startCounting();

    /// The boss paths and the random shoals' kinds (initialisation step 16).
    void initSpecialFishLists();
    /// Every 0.5 s: the wave cycle, the boss's arrival, the random and special spawns.
    void stageUpdate(float dt);
    /// A fish took `damage`: counted, and at the budget's end the boss is announced.
    void onFishHpChange(const BigNumInfo& damage);
    /// The snipe strike caught every fish, those on their way in too: the
    /// next shoal comes at the next update, and every shoal until the sea
    /// holds its full count again starts where its path comes into view, so
    /// the sea is not left bare while new shoals swim their stretch off
    /// screen. What spawns and how often stays.
    void seaStruck();

    // ---- the boss ------------------------------------------------------------
    void OnBossCome();
    void ShowBossCome();
    void onHideBossCome();
    /// The count starts over and the progress bar shows (after an escape).
    void ShowBattleBoss();
    /// The boss's countdown ran out: the same stage starts over.
    void bossRunAway();
    void onShowRunawayEnd();
    /// The boss was caught: the stage change starts, the boss coin flies;
    /// returns the catch share the boss adds to the frame's tip.
    float onBossCatched();

    // ---- the stage change ----------------------------------------------------
    void ChangeStage(int oldStageId, int newStageId);
    bool isStageChange() const { return state.stageChanging; }
    /// The end of the stage crystal's flight.
    void onDiamondAnimatonEnd();
    /// The warning overlay goes and the stage's music plays.
    void playNormalFishBgm();

    // ---- phone-credit fish ---------------------------------------------------
    void ShowHuaFeiFish();
    void ShowHuaFei();
    void onShowHuaFeiEnd();

    /// The window changed shape: the warning overlay covers it at `coverScale`.
    void followWindow(float coverScale);

    bool isBossPhase() const { return state.bossPhase; }
    /// The boss's countdown and escape hold while the game holds the
    /// player's input: the player never loses a boss to a screen the game
    /// opened.
    bool isBossHeld() const { return state.bossPhase && battle.gameHoldsInput(); }
    bool isBossComeShown() const { return state.bossComeShown; }
    int getCurrentStageType() const { return state.currentStageType; }
    kelp::Armature* getWaveArmature() const { return state.waveArmature; }
    kelp::Sprite* getWarningOverlay() const { return state.warningOverlay; }

private:
    friend struct GameLayerTestAccess;

    void showWarningOverlay();
    void onWaveMovementEnd();

    Battle& battle;
    ScreenLayout& screen;
    StageFlowState state;
};
