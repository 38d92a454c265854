// The rewards on their own, over a fake battle that opens their dialogs in
// a plain scene through the battle's dialog line and says whether a pop-up
// shows: one gift waiting at most and the order gifts open in, the offline award measured
// once per process whatever kept its dialog from opening, and the one-time
// counters of the gold-coin fish and the treasure box.
#include "GuideTestSupport.h"

#include "battle/Rewards.h"
#include "core/TextUtil.h"
#include "progress/BattleProgress.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "support/FakeBattleUi.h"
#include "ui/guide/FreeGiftLayer.h"

#include "kelp/base/Clock.h"
#include "kelp/scene/Node.h"

#include <string>
#include <vector>

struct RewardsTestAccess {
    static RewardState& state(Rewards& r) { return r.state; }
};

namespace {

/// The battle as the rewards see it: pop-ups open in the test's scene, one
/// at a time through the battle's dialog line.
class FakeRewardBattle : public Rewards::Battle {
public:
    kelp::Size rewardWindow() const override { return kelp::Size(960, 540); }
    bool giftDialogOpen() const override { return scene && scene->getChildByTag(kGiftTag); }
    bool instantCatchRunning() const override { return instantCatch; }
    bool canOpenPopups() const override { return scene != nullptr; }
    BattleUi* dialogUi() override { return &ui; }
    kelp::Node* addGiftDialog(kelp::Node* dialog) override {
        scene->addChild(dialog, 0, kGiftTag);
        gifts.push_back(static_cast<FreeGiftLayer*>(dialog));
        return dialog;
    }
    kelp::Node* addOfflineAwardDialog(kelp::Node* dialog) override {
        scene->addChild(dialog, 0, kAwardTag);
        awards.push_back(static_cast<FreeGiftLayer*>(dialog));
        return dialog;
    }
    bool queueDialog(DialogQueue::Entry entry) override {
        std::function<bool()> ready = std::move(entry.ready);
        entry.ready = [this, ready] { return onlyBattleShows() && (!ready || ready()); };
        return dialogs.push(std::move(entry));
    }
    bool dialogWaiting(DialogQueue::Kind kind) const override { return dialogs.isWaiting(kind); }
    void addTopAnchored(kelp::Node* node, int) override { topAnchored.push_back(node); }
    void addToBattleLayer(kelp::Node*, int) override {}
    void openGuideNote(int stringId) override { notes.push_back(stringId); }
    void flySkillGift(int kind) override { skillGifts.push_back(kind); }

    /// No pop-up over the battle.
    bool onlyBattleShows() const {
        return scene && !popupShows && !giftDialogOpen() && !scene->getChildByTag(kAwardTag);
    }
    /// Closes the gift dialog on show, as its close button would.
    void closeGift() { scene->removeChildByTag(kGiftTag, true); }

    static constexpr int kGiftTag = 3;
    static constexpr int kAwardTag = 4;
    kelp::Node* scene = nullptr;
    bool popupShows = false; ///< another pop-up (an upgrade screen, a tutorial step)
    bool instantCatch = false;
    DialogQueue dialogs;
    testsupport::FakeBattleUi ui;
    std::vector<FreeGiftLayer*> gifts;
    std::vector<FreeGiftLayer*> awards;
    std::vector<kelp::Node*> topAnchored;
    std::vector<int> notes;
    std::vector<int> skillGifts;
};

class RewardsAloneTest : public guidetest::GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        if (!ready_) return;
        battle_.scene = scene_.get();
        Rewards::timeAwardButtonShown() = false;
    }
    void TearDown() override {
        Rewards::timeAwardButtonShown() = false;
        GuideTest::TearDown();
    }

    RewardState& state() { return RewardsTestAccess::state(rewards_); }
    static int now() { return static_cast<int>(testsupport::kNow); }

    FakeRewardBattle battle_;
    Rewards rewards_{battle_};
};

// ---- the gift queue ------------------------------------------------------------------------

TEST_F(RewardsAloneTest, GiftsOpenInTheOrderOfferedWithOneWaitingPlace) {
    const BigNumInfo coins{5.0f, 1};
    // Only the battle shows: the gift opens at once.
    EXPECT_TRUE(rewards_.offerGift(FreeGiftLayer::kFreeCoins, "first", 2.9f, &coins));
    ASSERT_EQ(battle_.gifts.size(), 1u);
    EXPECT_EQ(battle_.gifts[0]->getGiftType(), FreeGiftLayer::kFreeCoins);
    EXPECT_EQ(battle_.gifts[0]->getText(), "first");
    EXPECT_FLOAT_EQ(battle_.gifts[0]->getAutoCloseTime(), 2.9f);

    // While it shows, the next gift waits and the one after finds the place taken.
    EXPECT_TRUE(rewards_.offerGift(FreeGiftLayer::kFreeCrystal, "second", 0.0f));
    EXPECT_FALSE(rewards_.offerGift(FreeGiftLayer::kFreeSecKill, "third", 0.0f));
    battle_.dialogs.update();
    EXPECT_EQ(battle_.gifts.size(), 1u) << "nothing opens beneath another pop-up";
    EXPECT_TRUE(battle_.dialogs.isWaiting(DialogQueue::Kind::Gift));
    EXPECT_EQ(battle_.dialogs.waitingCount(), 1u);

    // Another kind of pop-up holds it back as well.
    battle_.closeGift();
    battle_.popupShows = true;
    battle_.dialogs.update();
    EXPECT_EQ(battle_.gifts.size(), 1u);
    battle_.popupShows = false;
    battle_.dialogs.update();
    ASSERT_EQ(battle_.gifts.size(), 2u);
    EXPECT_EQ(battle_.gifts[1]->getGiftType(), FreeGiftLayer::kFreeCrystal);
    EXPECT_EQ(battle_.gifts[1]->getText(), "second");
    EXPECT_EQ(battle_.dialogs.waitingCount(), 0u);

    // A free instant catch waits for the running one to end, even with only the battle showing.
    battle_.closeGift();
    battle_.instantCatch = true;
    EXPECT_TRUE(rewards_.offerGift(FreeGiftLayer::kFreeSecKill, "", 0.0f));
    EXPECT_EQ(battle_.gifts.size(), 2u);
    EXPECT_FALSE(rewards_.offerGift(FreeGiftLayer::kFreeCoins, "", 0.0f, &coins)) << "the place is taken";
    battle_.instantCatch = false;
    battle_.dialogs.update();
    ASSERT_EQ(battle_.gifts.size(), 3u);
    EXPECT_EQ(battle_.gifts[2]->getGiftType(), FreeGiftLayer::kFreeSecKill);
}

TEST_F(RewardsAloneTest, EveryGoldCoinGiftStaysAsLongAsTheFirst) {
    GameData* data = GameData::sharedGameData();
    while (data->GetCoinFishFreeTime() <= 1) data->AddCoinFishFreeTime(); // the sure ones are used
    // From then on one catch in four gives; each gift must be readable as long as the first.
    int offered = 0;
    for (int catchNo = 0; catchNo < 200 && offered < 3; ++catchNo) {
        const size_t before = battle_.gifts.size();
        rewards_.goldCoinFishCaught();
        if (battle_.gifts.size() == before) continue;
        ++offered;
        EXPECT_GE(battle_.gifts.back()->getAutoCloseTime(), 2.9f);
        battle_.closeGift();
    }
    EXPECT_EQ(offered, 3);
}

TEST_F(RewardsAloneTest, TheOneTimeGiftsCountOnlyWhatWasOffered) {
    // The gold-coin fish's first two gifts are sure, and counted once offered.
    GameData* data = GameData::sharedGameData();
    const int free = data->GetCoinFishFreeTime();
    ASSERT_LE(free, 1);
    rewards_.goldCoinFishCaught();
    ASSERT_EQ(battle_.gifts.size(), 1u);
    EXPECT_FLOAT_EQ(battle_.gifts[0]->getAutoCloseTime(), 2.9f);
    EXPECT_EQ(data->GetCoinFishFreeTime(), free + 1);
    rewards_.goldCoinFishCaught(); // a gift dialog shows: the fish gives nothing
    EXPECT_EQ(battle_.gifts.size(), 1u);
    EXPECT_EQ(battle_.dialogs.waitingCount(), 0u);
    EXPECT_EQ(data->GetCoinFishFreeTime(), free + 1);

    // A treasure box whose gift finds the waiting place taken keeps its step.
    BattleProgress::setTreasureStep(1);
    EXPECT_TRUE(rewards_.offerGift(FreeGiftLayer::kFreeCrystal, "", 0.0f)); // waits behind the open one
    rewards_.treasureCaught();
    EXPECT_EQ(BattleProgress::getTreasureStep(), 1);
    battle_.closeGift();
    battle_.dialogs.update();
    rewards_.treasureCaught(); // waits behind the crystal gift
    EXPECT_EQ(BattleProgress::getTreasureStep(), 2);
    EXPECT_TRUE(battle_.dialogs.isWaiting(DialogQueue::Kind::Gift));
    battle_.closeGift();
    battle_.dialogs.update();
    ASSERT_EQ(battle_.gifts.size(), 3u);
    EXPECT_EQ(battle_.gifts.back()->getGiftType(), FreeGiftLayer::kFreeCoins);
    rewards_.treasureCaught();
    EXPECT_EQ(BattleProgress::getTreasureStep(), 3);
    // The third is the free laser, which needs no dialog.
    battle_.closeGift();
    battle_.dialogs.update();
    rewards_.treasureCaught();
    EXPECT_EQ(battle_.skillGifts, std::vector<int>{14});
    EXPECT_EQ(BattleProgress::getTreasureStep(), 4);
}

// ---- the offline award ---------------------------------------------------------------------

TEST_F(RewardsAloneTest, TheAwayTimeIsMeasuredOnceWhateverKeptItsDialogClosed) {
    CannonData::getInstance()->AddViceCannonLevel(1, 1); // the award is worth something
    BattleProgress::setTimeStamp(now() - 300);
    const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(300.0f);
    struct Case {
        const char* name;
        bool scene;      ///< the scene pop-ups open in exists
        bool awardShows; ///< an award dialog already shows
    };
    const Case cases[] = {
        {"no scene yet", false, false},
        {"an award dialog already shows", true, true},
        {"nothing in the way", true, false},
    };
    kelp::Node* blocker = kelp::Node::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle_.scene = c.scene ? scene_.get() : nullptr;
        if (c.awardShows) scene_->addChild(blocker, 0, FakeRewardBattle::kAwardTag);
        const size_t before = battle_.awards.size();
        rewards_.onGetTimeAward(false);
        EXPECT_EQ(state().awaySeconds, 300);
        testsupport::expectNum(state().offlineAward, award.value, award.base);
        EXPECT_EQ(battle_.awards.size(), before + (c.scene && !c.awardShows ? 1u : 0u));
        if (c.awardShows) scene_->removeChild(blocker, true);
        kelp::Clock::advance(60.0); // later calls measure nothing new
    }
    ASSERT_EQ(battle_.awards.size(), 1u);
    testsupport::expectNum(battle_.awards[0]->getOfflineAward(), award.value, award.base);
    EXPECT_EQ(battle_.topAnchored.size(), 1u) << "one gold button per process";

    // Taken: the tutorial note once, then a tap only clicks.
    rewards_.ShowGetOfflineAwardGuide();
    EXPECT_EQ(battle_.notes, std::vector<int>{273});
    EXPECT_TRUE(state().awardTaken);
    scene_->removeChildByTag(FakeRewardBattle::kAwardTag, true);
    audio_->clear();
    rewards_.onGetTimeAward(true);
    EXPECT_EQ(battle_.awards.size(), 1u);
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);
}

} // namespace
