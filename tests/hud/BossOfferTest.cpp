// The boss's instant-catch offer is about its boss: once the boss has
// escaped or been caught, the unanswered offer closes; a treasure box's offer of the same
// gift is about nothing that leaves and stays.
#include "support/HudTestSupport.h"

#include "battle/objects/Boss13.h"
#include "ui/guide/FreeGiftLayer.h"

namespace hudtest {
namespace {

class BossOfferTest : public HudTest {
protected:
    FreeGiftLayer* offer() const {
        return dynamic_cast<FreeGiftLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_GIFT_DIALOG));
    }
};

TEST_F(BossOfferTest, TheBossOfferClosesWhenItsBossEscapes) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_TRUE(layer_->openGiftDialog(FreeGiftLayer::kFreeSecKill)); // as the boss opens it
    ASSERT_NE(offer(), nullptr);
    layer_->bossRunAway();
    frame();
    EXPECT_EQ(offer(), nullptr) << "its boss is gone";
    EXPECT_EQ(GameLayer::runCounts().bossesEscaped, 1);

    // The treasure box's instant catch is not the boss's and stays.
    FreeGiftLayer* box = FreeGiftLayer::create(FreeGiftLayer::kFreeSecKill, "", false, 0.0f, layer_);
    ASSERT_NE(box, nullptr);
    layer_->getGameScene()->addChild(box, 0, GameLayer::TAG_GIFT_DIALOG);
    layer_->bossRunAway();
    frame();
    EXPECT_EQ(offer(), box);
}

TEST_F(BossOfferTest, TheBossOfferClosesAsItsBossIsCaught) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    layer_->createBoss(17, 51);
    auto* boss = static_cast<Boss13*>(fields().boss);
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(layer_->openGiftDialog(FreeGiftLayer::kFreeSecKill));
    ASSERT_NE(offer(), nullptr);
    boss->cannonCatch(BigNumInfo{1.0f, 99}); // caught: its catch plays on for a while
    frame();
    EXPECT_EQ(offer(), nullptr) << "nothing left to catch";
    EXPECT_EQ(GameLayer::runCounts().bossesCaught, 0) << "closed before the catch ends";
}

} // namespace
} // namespace hudtest
