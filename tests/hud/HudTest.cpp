// The battle HUD in the real layer: what it builds, the coin observer's
// tutorial steps and hint refresh, the big-catch tip, the stage-progress
// bar, the sound button, the upgrade-screen button and the crystal rewards.
#include "support/HudTestSupport.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"
#include "ui/VoButton.h"
#include "ui/upgrade/UpgradeLayer.h"

namespace hudtest {
namespace {

// Each test starts a real battle layer with quietBattle() and reads the outcome from fields().hud,
// the saved data, the event log and the recorded sounds. Order matters: guide ids, crystals and
// pastTutorial() are set before quietBattle() when the layer has to start from them, while coins,
// levels and crystals changed afterwards reach the HUD through its observers. Most of those
// changes are checked at once, without running a frame. Loops that need a new battle for each case
// call TearDown() and SetUp() themselves.
class BattleHudTest : public HudTest {
protected:
    int particleCount() const {
        int n = 0;
        // Counts direct children of the layer only. Other effects may already be there, so tests
        // compare the count before and after a tip instead of expecting a fixed number.
        for (kelp::Node* c : layer_->getChildren()) n += dynamic_cast<kelp::ParticleSystem*>(c) != nullptr;
        return n;
    }
    // Finds the first label directly under the tip. The result is null both when no tip is up and
    // when the tip has no label, so tests assert on it before reading the text.
    kelp::Label* tipAmount() const {
        kelp::Node* tip = layer_->getChildByTag(GameLayer::TAG_TIP);
        if (!tip) return nullptr;
        for (kelp::Node* c : tip->getChildren()) {
            if (auto* l = dynamic_cast<kelp::Label*>(c)) return l;
        }
        return nullptr;
    }
    /// What the tip shows for a catch share: the average fish's coins times it.
    static std::string tipText(float share) {
        BigNumInfo n = StageData::getInstance()->getFishCoin(-1);
        n.value *= share;
        // Multiplying by the share can push the value past its base, so it is carried up one base
        // for each thousand: 400 at base 0 with a share of 6 gives 2400, which becomes 2.4 at base
        // 1. Exactly 1000 is left as it is, because the comparison is strict.
        while (n.value > 1000.0f) {
            n.value /= 1000.0f;
            n.base += 1;
        }
        return GetBigNumInfoExp(n);
    }
};

TEST_F(BattleHudTest, BuildsCountersLabelsCannonsAndPanels) {
    pastTutorial();
    // Added before the battle exists, so the "3" expected below shows that the label reads the
    // balance when it is built, not only when a change is announced.
    GameData::sharedGameData()->AddCrystalNum(3);
    ASSERT_NE(quietBattle(), nullptr);
    const kelp::Size& win = layer_->getWinSize();
    EXPECT_TRUE(logged("init GUI"));
    ASSERT_NE(fields().hud.background, nullptr);
    EXPECT_EQ(fields().hud.background->getLocalZOrder(), -3);
    EXPECT_NE(fields().hud.background->getGLProgram(), nullptr);
    ASSERT_NE(fields().hud.coinLabel, nullptr);
    EXPECT_EQ(fields().hud.coinLabel->getString(), GetBigNumInfoExp(GameData::sharedGameData()->GetMyCoin()));
    EXPECT_EQ(fields().hud.coinLabel->getPosition(), kelp::Vec2(win.width / 2 + 30, win.height - 15));
    ASSERT_NE(fields().hud.crystalLabel, nullptr);
    EXPECT_EQ(fields().hud.crystalLabel->getString(), "3");
    ASSERT_NE(fields().hud.stageLabel, nullptr);
    EXPECT_EQ(fields().hud.stageLabel->getString(), formatText(LoadString(94), 1));
    ASSERT_NE(layer_->getMainCannon(), nullptr);
    EXPECT_EQ(layer_->getViceCannons().size(), 10u);
    // Vice cannon ids start at 1 while the list starts at 0, so id 4 is found at index 3. Other
    // tests pick their cannon by this rule.
    for (size_t i = 0; i < layer_->getViceCannons().size(); ++i) {
        EXPECT_EQ(layer_->getViceCannons()[i]->getCannonId(), static_cast<int>(i) + 1);
    }
    ASSERT_NE(fields().hud.leftCannonPlate, nullptr);
    ASSERT_NE(fields().hud.rightCannonPlate, nullptr);
    EXPECT_FLOAT_EQ(fields().hud.leftCannonPlate->getRotation(), 180.0f);
    ASSERT_NE(fields().hud.soundButton, nullptr);
    ASSERT_NE(fields().hud.upgradeMenu, nullptr);
    EXPECT_TRUE(fields().hud.upgradeMenu->isVisible());
    ASSERT_NE(fields().hud.skillPanel, nullptr);
    EXPECT_EQ(fields().hud.skillPanel->getLocalZOrder(), 1039);
    ASSERT_NE(mainPanel(), nullptr);
    ASSERT_NE(vicePanel(), nullptr);
    // Both panels stand at the left edge, the main one 68 units above the vice one (436 against
    // 368).
    EXPECT_EQ(mainPanel()->getPosition(), kelp::Vec2(0, 436));
    EXPECT_EQ(vicePanel()->getPosition(), kelp::Vec2(0, 368));
    EXPECT_TRUE(mainPanel()->isVisible());
    ASSERT_NE(fields().hud.hpBar, nullptr);
    EXPECT_FLOAT_EQ(fields().hud.hpBar->getPercentage(), 0.0f);
}

TEST_F(BattleHudTest, NewPlayerStartsWithoutTheUpgradeButtons) {
    // Without pastTutorial() the guide id is still 0, and that is what keeps both the upgrade menu
    // and the main panel hidden until ShowRightLeftBtn() reveals them together.
    ASSERT_NE(quietBattle(), nullptr);
    EXPECT_FALSE(fields().hud.upgradeMenu->isVisible());
    EXPECT_FALSE(mainPanel()->isVisible());
    layer_->ShowRightLeftBtn();
    EXPECT_TRUE(fields().hud.upgradeMenu->isVisible());
    EXPECT_TRUE(mainPanel()->isVisible());
}

TEST_F(BattleHudTest, CoinCounterFollowsTheWallet) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // Base 1 is thousands, so 12 at base 1 has to read "12K". No frame is run in between: the
    // label must change within the wallet's own notification.
    GameData::sharedGameData()->AddMyCoinInMemory(12.0f, 1);
    EXPECT_EQ(fields().hud.coinLabel->getString(), GetBigNumInfoExp(GameData::sharedGameData()->GetMyCoin()));
    EXPECT_EQ(fields().hud.coinLabel->getString(), "12K");
}

TEST_F(BattleHudTest, OneCoinAtStepZeroRaisesNoTutorialStep) {
    ASSERT_NE(quietBattle(), nullptr);
    // Building the battle may already have used the host, so it is cleared here and the empty()
    // check below speaks only for the coin notice.
    host_->clear();
    // Announces the balance without changing it, so the observer runs while the wallet stays as it
    // was.
    GameData::sharedGameData()->NotifyCoin(GameData::sharedGameData()->GetMyCoin());
    EXPECT_EQ(guidesOpened(), 0u);
    EXPECT_TRUE(host_->empty());
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 0);
}

TEST_F(BattleHudTest, UpgradeMainStepPointsAtTheUpgradeButton) {
    GameData::sharedGameData()->SetGuideId(0);
    ASSERT_NE(quietBattle(), nullptr);
    // The id moves to 1 only once the battle stands, which leaves the coin change below as the one
    // thing that can raise the step.
    GameData::sharedGameData()->SetGuideId(1);
    const BigNumInfo cost = CannonData::getInstance()->getMainUpgradeCost();
    // Pays in exactly the price of the next level: having just enough must already raise the step.
    GameData::sharedGameData()->AddMyCoinInMemory(cost.value, cost.base);
    ASSERT_EQ(guidesOpened(), 1u);
    // On the button (46 x 146 at x 26), its box the hit box.
    expectGuide(true, kelp::Rect(26.0f, layer_->getWinSize().height / 2 - 10.0f, 46.0f, 146.0f), 267);
    EXPECT_EQ(events("onEvent GUIDE_ID_UPGRADE_MAIN_CANNON"), 1u);
    EXPECT_TRUE(fields().hud.upgradeMenu->isVisible());
    EXPECT_TRUE(layer_->hasSceneChild(GameLayer::TAG_GUIDE));
    // While the step is open nothing else is raised.
    GameData::sharedGameData()->AddMyCoinInMemory(cost.value, cost.base);
    EXPECT_EQ(guidesOpened(), 1u);
}

TEST_F(BattleHudTest, UpgradeViceStepOnlyEarlyInTheTutorial) {
    struct Case {
        int guideId;
        bool raised;
    };
    // Ids 2 and 5 raise the step and both end at 5, so 5 may raise it again without moving on. Ids
    // 9 and 10004 are past it and must stay as they are.
    for (const Case c : {Case{2, true}, Case{5, true}, Case{9, false}, Case{10004, false}}) {
        SCOPED_TRACE(c.guideId);
        // The counts below are for one case alone, so what the case before it logged has to go
        // first.
        clearLog();
        GameData::sharedGameData()->SetGuideId(c.guideId);
        ASSERT_NE(quietBattle(), nullptr);
        const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(1);
        // Half as much again as the price, so when no step is raised at 9 or 10004 the reason is
        // the guide id and not a lack of coins.
        GameData::sharedGameData()->AddMyCoinInMemory(cost.value * 1.5f, cost.base);
        EXPECT_EQ(guidesOpened(), c.raised ? 1u : 0u);
        EXPECT_EQ(events("onEvent GUIDE_ID_UPGRADE_VICE_CANNON"), c.raised ? 1u : 0u);
        EXPECT_EQ(GameData::sharedGameData()->getGuideId(), c.raised ? 5 : c.guideId);
        if (c.raised) {
            expectGuide(true, layer_->leftEdgeSpotlight(), 269);
            EXPECT_TRUE(fields().hud.upgradeMenu->isVisible()) << "the spotlit button shows";
        } else {
            // No step: the coin change refreshes the vice cannons' hints instead.
            auto* vice1 = static_cast<ViceCannon*>(layer_->getViceCannons()[0]);
            ASSERT_NE(vice1->getUnlockHint(), nullptr);
            EXPECT_TRUE(vice1->getUnlockHint()->isVisible());
        }
        // The test framework calls these two only around the whole test, so the loop does it by
        // hand to give the next case a new battle. SetUp() has to come last, because the framework
        // still runs its own TearDown() after the final case.
        TearDown();
        SetUp();
    }
}

TEST_F(BattleHudTest, TipShowsTheCatchAndGoesAfterASecond) {
    struct Case {
        int kind;
        float share;
        const char* sound;
    };
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    for (const Case c : {Case{1, 3.0f, "Sound/ogg/11_Rewardmiddle.ogg"}, Case{2, 6.0f, "Sound/ogg/12_Rewardbig.ogg"}}) {
        SCOPED_TRACE(c.kind);
        audio_->clear();
        // Taken just before the tip, since the test wants one more emitter than there was,
        // whatever else is on the layer.
        const int particles = particleCount();
        layer_->ShowTip(c.kind, c.share);
        ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
        ASSERT_NE(tipAmount(), nullptr);
        EXPECT_EQ(tipAmount()->getString(), tipText(c.share));
        EXPECT_FLOAT_EQ(tipAmount()->getPosition().y, c.kind == 1 ? 220.0f : 213.0f);
        EXPECT_EQ(soundsOf(c.sound), 1u);
        EXPECT_EQ(particleCount(), particles + 1);

        // A second tip while one shows is dropped whole.
        layer_->ShowTip(2, 9.0f);
        EXPECT_EQ(tipAmount()->getString(), tipText(c.share));
        // The recorder was cleared before the first tip, so a total of one means that the refused
        // tip made no sound either.
        EXPECT_EQ(audio_->count("playEffect"), 1u);
        // 0.9 s and then 0.2 s more bracket the one-second life of a tip: still up at 0.9 s, gone
        // by 1.1 s. The second case depends on this, as a tip still showing would block its own.
        run(0.9f);
        EXPECT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
        run(0.2f);
        EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    }
}

TEST_F(BattleHudTest, TipOfTheBoxShowsTheBoxCoins) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // Kind 0 is given a share of 0 and still shows the stage's box coins, so its amount does not
    // come from the share.
    layer_->ShowTip(0, 0.0f);
    ASSERT_NE(tipAmount(), nullptr);
    EXPECT_EQ(tipAmount()->getString(), GetBigNumInfoExp(StageData::getInstance()->getStageBoxCoin()));
}

TEST_F(BattleHudTest, NoTipSoundWhileACaughtBossIsOnScreen) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    layer_->createBoss(17, 51);
    ASSERT_NE(layer_->getBoss(), nullptr);
    // Brings the boss to the caught state the test is about. The assertion after it stops the test
    // if that did not happen, because the missing sound would then prove nothing.
    layer_->getBoss()->CatchSkill(100);
    ASSERT_TRUE(layer_->isBossCatched());
    // Cleared only after the boss is made and caught, so sounds from those steps are not counted
    // against the tip.
    audio_->clear();
    const int particles = particleCount();
    layer_->ShowTip(2, 7.0f);
    EXPECT_EQ(soundsOf("Sound/ogg/12_Rewardbig.ogg"), 0u);
    // The tip and its particles still appear as usual; a caught boss holds back the sound alone.
    EXPECT_EQ(particleCount(), particles + 1);
    EXPECT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
}

TEST_F(BattleHudTest, ProgressBarStopsAtAHundredPercent) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    GameLayer::stageDamage() = GameLayer::stageBudget();
    // Halving the value and leaving the base alone gives half the budget, hence 50 percent. The
    // damage is state of GameLayer itself, reached by reference, so ShowHp() is called after each
    // change to bring the bar up to date.
    GameLayer::stageDamage().value *= 0.5f;
    layer_->ShowHp(false);
    EXPECT_FLOAT_EQ(fields().hud.hpBar->getPercentage(), 50.0f);
    // Three times the budget would come to 300 percent, and the bar has to stop at 100.
    GameLayer::stageDamage() = GetMulResult(GameLayer::stageBudget(), BigNumInfo{3.0f, 0});
    layer_->ShowHp(false);
    EXPECT_FLOAT_EQ(fields().hud.hpBar->getPercentage(), 100.0f);
    layer_->HideHp();
    EXPECT_FALSE(fields().hud.hpContainer->isVisible());
    layer_->ShowHp(true);
    EXPECT_TRUE(fields().hud.hpContainer->isVisible());
}

TEST_F(BattleHudTest, StageLabelHides) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    layer_->HideStageIdx();
    EXPECT_FALSE(fields().hud.stageLabel->isVisible());
    EXPECT_FALSE(fields().hud.stageLabelPlate->isVisible());
    layer_->ShowStageIdx();
    EXPECT_FALSE(fields().hud.stageLabel->isVisible()) << "showing is the stage flow's";
}

TEST_F(BattleHudTest, SoundButtonTwiceReturnsToSoundAndMusic) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_TRUE(Config::isSoundOn());
    ASSERT_TRUE(Config::isMusicOn());
    // One button governs both settings, so each tap must switch sound and music together.
    tapNode(fields().hud.soundButton);
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_FALSE(Config::isMusicOn());
    auto* image = dynamic_cast<kelp::Sprite*>(fields().hud.soundButton->getNormalImage());
    ASSERT_NE(image, nullptr);
    // Compares frames by identity: the cache hands out the same frame object for a name, so equal
    // pointers mean the same picture.
    EXPECT_EQ(image->getSpriteFrame(), kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("soundClose.png"));
    tapNode(fields().hud.soundButton);
    EXPECT_TRUE(Config::isSoundOn());
    EXPECT_TRUE(Config::isMusicOn());
    // The image is fetched again because the tap may have replaced the sprite and not just its
    // frame.
    image = dynamic_cast<kelp::Sprite*>(fields().hud.soundButton->getNormalImage());
    EXPECT_EQ(image->getSpriteFrame(), kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("soundOpen.png"));
}

TEST_F(BattleHudTest, UpgradeButtonOpensTheTabTheTutorialNeeds) {
    struct Case {
        int guideBefore, guideAfter, tab;
    };
    // At 10002 the battle moves to 10003 and the god tab's own step, one
    // frame later, to 10004.
    for (const Case c : {Case{1, 2, 0}, Case{5, 6, 1}, Case{10002, 10004, 2}, Case{10, 10, 0}}) {
        SCOPED_TRACE(c.guideBefore);
        GameData::sharedGameData()->SetGuideId(c.guideBefore);
        if (c.guideBefore == 10002) GameData::sharedGameData()->AddCrystalNum(1); // the summon the step points at
        ASSERT_NE(quietBattle(), nullptr);
        audio_->clear();
        tapNode(fields().hud.upgradeMenu->getChildren().front());
        EXPECT_EQ(GameData::sharedGameData()->getGuideId(), c.guideAfter);
        // The upgrade screen hangs under the game scene, not under the battle layer, so it is
        // looked up there by its tag.
        auto* screen = dynamic_cast<UpgradeLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_UPGRADE));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getCurrentTab(), c.tab);
        EXPECT_FALSE(fields().hud.upgradeMenu->isVisible());
        EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(BattleHudTest, ClosingTheUpgradeScreenAtStepSevenSkipsToNine) {
    struct Case {
        int before, after;
    };
    for (const Case c : {Case{7, 9}, Case{6, 6}, Case{8, 8}}) {
        GameData::sharedGameData()->SetGuideId(c.before);
        // Only the first case builds a battle; the other two reuse it, since nothing but the guide
        // id differs between them. Of the three ids only 7 is moved, to 9, while 6 and 8 stay.
        if (!layer_) {
            ASSERT_NE(quietBattle(), nullptr);
        }
        layer_->HideUpgradeLayerNotify();
        EXPECT_EQ(GameData::sharedGameData()->getGuideId(), c.after) << c.before;
    }
}

TEST_F(BattleHudTest, CrystalCounterAndFreeCrystalFlight) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    GameData::sharedGameData()->AddCrystalNum(2);
    EXPECT_EQ(fields().hud.crystalLabel->getString(), "2");
    layer_->ShowDiamondFreeAnimation();
    ASSERT_NE(fields().hud.freeCrystalSprite, nullptr);
    // The two waits bracket the flight: the sprite is still there after 1.7 s and its field is
    // null again by 1.9 s.
    run(1.7f);
    EXPECT_NE(fields().hud.freeCrystalSprite, nullptr);
    run(0.2f);
    EXPECT_EQ(fields().hud.freeCrystalSprite, nullptr);
}

TEST_F(BattleHudTest, GodsStepWaitsForNoGodAndTheFlag) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // The flag starts out set and is used up by the first ShowDiamondGuide(), which also moves the
    // guide id to 10002. The second call therefore opens nothing and the count stays at 1.
    ASSERT_TRUE(GameData::sharedGameData()->IsHaveDiamondGuide());
    EXPECT_TRUE(layer_->canTipDiamondGuide());
    layer_->ShowDiamondGuide();
    ASSERT_EQ(guidesOpened(), 1u);
    expectGuide(true, layer_->leftEdgeSpotlight(), 309, false, 10002);
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 10002);
    EXPECT_FALSE(GameData::sharedGameData()->IsHaveDiamondGuide());
    EXPECT_FALSE(layer_->canTipDiamondGuide());
    layer_->ShowDiamondGuide();
    EXPECT_EQ(guidesOpened(), 1u);
}

TEST_F(BattleHudTest, ViceCannonChangesReachTheirCannon) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    auto* vice4 = static_cast<ViceCannon*>(layer_->getViceCannons()[3]);
    ASSERT_TRUE(vice4->isLocked());
    // The level is raised in the cannon data, not on the cannon, so the unlocking has to arrive by
    // notification. Cannon 3, next to it, stays locked, which shows that the change goes to the
    // right id.
    CannonData::getInstance()->AddViceCannonLevel(4, 1);
    EXPECT_FALSE(vice4->isLocked());
    EXPECT_TRUE(static_cast<ViceCannon*>(layer_->getViceCannons()[2])->isLocked());
}

} // namespace
} // namespace hudtest
