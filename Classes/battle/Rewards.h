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
// such a gift waits in one waiting place and opens as soon as only the
// battle shows. When that place is taken too, the caller keeps its one-time
// counter ("stepId", "coinFishFreeTime") so the gift comes with the next
// chance instead.
//
// The rewards reach the battle only through the Battle they are handed,
// which must outlive them.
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
        /// Only the battle shows: no pop-up over it.
        virtual bool onlyBattleShows() const = 0;
        /// A gift dialog (or the exit question) shows.
        virtual bool giftDialogOpen() const = 0;
        /// The instant catch of every fish is still playing.
        virtual bool instantCatchRunning() const = 0;
        /// The scene pop-ups open in exists.
        virtual bool canOpenPopups() const = 0;
        /// The door the gift and award dialogs are handed.
        virtual BattleUi* dialogUi() = 0;
        /// Opens `dialog` as the gift dialog.
        virtual void addGiftDialog(kelp::Node* dialog) = 0;
        /// The offline-award dialog shows.
        virtual bool offlineAwardDialogOpen() const = 0;
        /// Opens `dialog` as the offline-award dialog.
        virtual void addOfflineAwardDialog(kelp::Node* dialog) = 0;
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
    /// A gift the battle hands out by itself: it opens at once when only
    /// the battle shows, else it waits for its turn in the one waiting place.
    /// False when that place is taken too. `coins` is what a free-coin
    /// dialog announces and pays (null: the box coins).
    bool offerGift(int kind, const std::string& text, float autoCloseSeconds, const BigNumInfo* coins = nullptr);
    /// Every frame: opens the waiting gift once only the battle shows.
    void openPendingGift();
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
};
