#pragma once
// What the battle pays out besides the fish: time away from the game, the
// gifts it hands out by itself (a treasure box's, a gold-coin fish's) and the
// coin save.
//
// While the battle runs, the current time is stamped under "Time" every 3 s;
// the first battle frame of a new process takes the gap since the last stamp
// as the away time and offers the offline award for it. The gold button at
// the top right keeps the same award reachable until it is taken. Caught
// coins are only in memory until the coin save writes them: every 1.5 s, and
// through the exit hook whenever the game may end.
//
// Gifts the battle hands out on its own never open beneath another pop-up,
// where the player could not see or take them, and are never lost to one:
// they wait in the battle's one line of dialogs (DialogQueue), one gift at
// most, and open in their turn once only the battle shows. When a gift
// waits already, the caller keeps its one-time counter ("stepId",
// "coinFishFreeTime") so the gift comes with the next chance instead.
//
// The rewards reach the battle only through the Battle they are handed,
// which must outlive them.
#include "battle/DialogQueue.h"
#include "battle/RewardState.h"
#include "core/BigNumInfo.h"

#include "kelp/math/Geometry.h"

#include <string>

class BattleUi;
namespace kelp {
class Node;
} // namespace kelp

class Rewards {
public:
    /// What the rewards need of the battle they are paid in.
    class Battle {
    public:
        /// The window's size now (the gold button keeps to its top right).
        virtual kelp::Size rewardWindow() const = 0;
        /// A gift dialog (or the exit question) shows.
        virtual bool giftDialogOpen() const = 0;
        /// The instant catch of every fish is still playing.
        virtual bool instantCatchRunning() const = 0;
        /// The scene pop-ups open in exists.
        virtual bool canOpenPopups() const = 0;
        /// The door the gift and award dialogs are handed.
        virtual BattleUi* dialogUi() = 0;
        /// Adds `dialog` to the scene as the gift dialog; returns it (null: not added).
        virtual kelp::Node* addGiftDialog(kelp::Node* dialog) = 0;
        /// Adds `dialog` to the scene as the offline-award dialog; returns it (null: not added).
        virtual kelp::Node* addOfflineAwardDialog(kelp::Node* dialog) = 0;
        /// Puts a dialog in the battle's one line of dialogs; it opens when
        /// its turn comes and only the battle shows. False when refused.
        virtual bool queueDialog(DialogQueue::Entry entry) = 0;
        /// A dialog of this kind waits its turn in the line.
        virtual bool dialogWaiting(DialogQueue::Kind kind) const = 0;
        /// Adds `node` to the battle layer, kept at its distance below the visible top.
        virtual void addTopAnchored(kelp::Node* node, int z) = 0;
        /// Adds `node` to the battle layer.
        virtual void addToBattleLayer(kelp::Node* node, int z) = 0;
        /// A modal tutorial step with text `stringId`, no spotlight, an OK button.
        virtual void openGuideNote(int stringId) = 0;
        /// The treasure box's free laser (14) or free snipe strike (16) flies in.
        virtual void flySkillGift(int kind) = 0;

    protected:
        virtual ~Battle() = default;
    };

    explicit Rewards(Battle& battle) : battle(battle) {}
    Rewards(const Rewards&) = delete;
    Rewards& operator=(const Rewards&) = delete;

    /// Every frame: the time stamp, at most once every 3 s.
    void checkOfflineTime(float dt);
    /// Writes the caught coins (every 1.5 s and at exit).
    static void SaveCoin();
    /// The first frame's award offer (no tap) or a tap on the gold button.
    void onGetTimeAward(bool tapped);
    /// The gold button, once per process.
    void ShowTimeAward();
    /// The offline award was paid: its tutorial step once, the stars.
    void ShowGetOfflineAwardGuide();
    /// A gift the battle hands out by itself: it joins the battle's line of
    /// dialogs, where one such gift at most waits (it opens at once when
    /// nothing else shows). False when a gift waits already. `coins` is
    /// what a free-coin dialog announces and pays (null: the box coins).
    bool offerGift(int kind, const std::string& text, float autoCloseSeconds, const BigNumInfo* coins = nullptr);
    /// A treasure fish was paid out: its gift by the treasure step.
    void treasureCaught();
    /// A gold-coin fish was paid out: its free coins, while no gift dialog shows.
    void goldCoinFishCaught();

    /// The gold button was made in this process (tests reset it).
    static bool& timeAwardButtonShown();

private:
    friend struct GameLayerTestAccess;
    friend struct RewardsTestAccess;

    Battle& battle;
    RewardState state;
    int giftSerial = 0;
};
