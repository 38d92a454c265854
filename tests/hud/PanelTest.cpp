// The two in-battle upgrade panels inside the real battle layer: purchases
// through taps on their buttons, the double tap that reveals x10 and x100,
// the free-running hide period, the price paid, the vice panel's choice of
// cannon, sliding, the tutorial visibility and the guide arrow.
#include "support/FakeBattleUi.h"
#include "support/HudTestSupport.h"

#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"

namespace hudtest {
namespace {

// Purchases are made either by tapping a button in the scene or by calling BattleClick() directly,
// and are then checked against the cannon data, the wallet and the panel's own figures. Two clocks
// decide whether x10 and x100 show: the time since the last purchase, where a quick second one
// reveals them, and a 2 s hide period that runs on regardless of purchases. Tests of the reveal
// have to place their purchases with both in mind. The vice panel has a 3 s period of its own, at
// whose end it chooses its cannon again.
class PanelTest : public HudTest {
protected:
    /// Enough coins for anything the tests buy.
    void rich() { setCoins(500.0f, 12); }
    /// Waits for the start of a fresh hide period, with the last purchase
    /// long enough ago that the next one counts as a first tap.
    void freshPeriod() {
        // 1.1 s is longer than the gap that still counts as a double tap, so an earlier purchase
        // cannot pair up with the next one.
        run(1.1f);
        // The exact comparison with zero catches the frame in which the timer starts over. The
        // limit of 2.5 s is longer than the 2 s period, so one restart must fall within the wait.
        ASSERT_TRUE(runUntil([this] { return mainPanel()->getHideMoreTimer() == 0.0f; }, 2.5f));
    }
    // Reads the level from the cannon data and not from the panel, so a test sees what was really
    // bought and not merely what is displayed.
    int mainLevel() const { return CannonData::getInstance()->getMainCannonInfo().level; }
};

TEST_F(PanelTest, TapWithoutCoinsChangesNothingButHidesTheArrow) {
    // At this guide id the panel agrees to show its arrow; at 10003 it would not.
    GameData::sharedGameData()->SetGuideId(10004);
    ASSERT_NE(quietBattle(), nullptr);
    const BigNumInfo cost = CannonData::getInstance()->getMainUpgradeCost();
    // Half the price, so the tap reaches the button but the purchase has to be refused.
    setCoins(cost.value * 0.5f, cost.base);
    mainPanel()->ShowGuide();
    ASSERT_NE(mainPanel()->getGuideArrow(), nullptr);
    ASSERT_TRUE(mainPanel()->getGuideArrow()->isVisible());
    audio_->clear();

    tapNode(mainPanel()->getUpgradeItem());
    EXPECT_EQ(mainLevel(), 1);
    EXPECT_FLOAT_EQ(GameData::sharedGameData()->GetMyCoin().value, cost.value * 0.5f);
    // A refused purchase makes no click sound, takes no coins and raises no level. The one thing
    // the tap does change is the arrow.
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 0u);
    EXPECT_FALSE(mainPanel()->getGuideArrow()->isVisible());
    // Hiding the arrow is not enough: its animation has to be stopped as well.
    EXPECT_EQ(mainPanel()->getGuideArrow()->getNumberOfRunningActions(), 0u);
}

TEST_F(PanelTest, TwoQuickTapsRevealTheMoreButtons) {
    struct Case {
        float gap;
        bool revealed;
    };
    // The two gaps lie on either side of the double-tap limit: 0.5 s reveals the buttons, 1.2 s
    // does not.
    for (const Case c : {Case{0.5f, true}, Case{1.2f, false}}) {
        SCOPED_TRACE(c.gap);
        pastTutorial();
        ASSERT_NE(quietBattle(), nullptr);
        rich();
        const int before = mainLevel();
        // Starting at the beginning of a hide period keeps its 2 s expiry away from both taps.
        // Otherwise the buttons could be revealed and hidden again before the check.
        freshPeriod();
        tapNode(mainPanel()->getUpgradeItem());
        // Two frame steps are taken off the wait to allow for the time the tap itself takes, so
        // that the purchases lie about c.gap apart.
        run(c.gap - 2 * kDt);
        tapNode(mainPanel()->getUpgradeItem());
        // Both taps buy a level whatever the gap; only the reveal depends on it.
        EXPECT_EQ(mainLevel(), before + 2);
        EXPECT_EQ(mainPanel()->getTenGroup().isShown(), c.revealed);
        EXPECT_EQ(mainPanel()->getHundredGroup().isShown(), c.revealed);
        TearDown();
        SetUp();
    }
}

TEST_F(PanelTest, SecondPurchaseInTheSameFrameRevealsNothing) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    rich();
    freshPeriod();
    // Called directly because a tap would let frames pass. With no time between the two purchases
    // they must not count as a double tap.
    mainPanel()->BattleClick(nullptr);
    mainPanel()->BattleClick(nullptr);
    EXPECT_EQ(mainLevel(), 3);
    // The groups are not just hidden here: they have not been created at all.
    EXPECT_FALSE(mainPanel()->getTenGroup().exists());
}

TEST_F(PanelTest, PurchasesWhileX100ShowsKeepTheButtons) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    rich();
    run(0.2f);
    mainPanel()->BattleClick(nullptr);
    run(0.3f);
    mainPanel()->BattleClick(nullptr);
    ASSERT_TRUE(mainPanel()->getHundredGroup().isShown());
    // Ten purchases 0.5 s apart last at least 5 s, longer than two hide periods, so the period
    // must run out during the loop. The buttons have to survive that because purchases keep
    // coming.
    for (int i = 0; i < 10; ++i) {
        run(0.5f);
        tapNode(mainPanel()->getUpgradeItem());
        ASSERT_TRUE(mainPanel()->getHundredGroup().isShown()) << "purchase " << i;
    }
    // Without purchases the next expiry of the 2 s period hides them.
    run(2.1f);
    EXPECT_FALSE(mainPanel()->getHundredGroup().isShown());
    EXPECT_FALSE(mainPanel()->getTenGroup().isShown());
}

TEST_F(PanelTest, PurchasePaysThePriceShownBeforeTheRaise) {
    struct Case {
        int levels;
    };
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    rich();
    run(0.2f);
    mainPanel()->BattleClick(nullptr);
    run(0.3f);
    mainPanel()->BattleClick(nullptr); // reveals x10 and x100
    for (const Case c : {Case{1}, Case{10}, Case{100}}) {
        SCOPED_TRACE(c.levels);
        // A copy and not a reference, because the tap renews the panel's info and the price has to
        // be the one shown before it.
        const MainBattleInfo shown = mainPanel()->getInfo();
        const BigNumInfo price = c.levels == 1    ? shown.upgradeCost
                                 : c.levels == 10 ? shown.tenUpgradeCost
                                                  : shown.hundredUpgradeCost;
        const BigNumInfo coins = GameData::sharedGameData()->GetMyCoin();
        const int level = mainLevel();
        const kelp::Node* button = c.levels == 1    ? mainPanel()->getUpgradeItem()
                                   : c.levels == 10 ? mainPanel()->getTenGroup().item
                                                    : mainPanel()->getHundredGroup().item;
        tapNode(button);
        // The cases build on one another. From level 1 the two purchases above lead to 3, and the
        // three taps then to 4, 14 and 114.
        EXPECT_EQ(mainLevel(), level + c.levels);
        // The wallet must lose the price shown before the tap, not the higher one that the panel
        // works out after it.
        const BigNumInfo expected = subResult(coins, price);
        testsupport::expectNum(GameData::sharedGameData()->GetMyCoin(), expected.value, expected.base);
        EXPECT_TRUE(isBigger(mainPanel()->getInfo().upgradeCost, shown.upgradeCost));
        EXPECT_EQ(mainPanel()->getCostLabel()->getString(), GetBigNumInfoExp(mainPanel()->getInfo().upgradeCost));
        // The purchase also has to reach the battle, where the main cannon lights up its upgrade
        // flash.
        EXPECT_NE(layer_->getMainCannon()->getUpgradeFlash(), nullptr);
    }
}

TEST_F(PanelTest, PayingTheWholeWalletLeavesNothing) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    const BigNumInfo price = mainPanel()->getInfo().upgradeCost;
    // Exactly the price, so the purchase is allowed and has to leave zero, with no remainder from
    // rounding.
    setCoins(price.value, price.base);
    tapNode(mainPanel()->getUpgradeItem());
    EXPECT_EQ(mainLevel(), 2);
    EXPECT_EQ(GameData::sharedGameData()->GetMyCoin().value, 0.0f);
    // The default of -1 tells a stored zero from a missing entry: if nothing had been saved, this
    // would read -1.
    EXPECT_EQ(save().getFloatForKey("Coin", -1.0f), 0.0f);
    // Lets the battle run on to see that the balance is still zero and that nothing brings the
    // spent coins back.
    run(1.6f);
    EXPECT_EQ(GameData::sharedGameData()->GetMyCoin().value, 0.0f);
}

TEST_F(PanelTest, ButtonImageFollowsTheWallet) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // Gives the frame the button shows now, or null when its image is not a sprite. It is asked
    // again after each wallet change, since the button may swap its image.
    auto frameOf = [this] {
        auto* image = dynamic_cast<kelp::Sprite*>(mainPanel()->getUpgradeItem()->getNormalImage());
        return image ? image->getSpriteFrame() : nullptr;
    };
    const BigNumInfo cost = CannonData::getInstance()->getMainUpgradeCost();
    setCoins(cost.value * 0.5f, cost.base);
    // The frame shown while the price is out of reach, kept so that the next check can prove that
    // the image changed.
    kelp::SpriteFrame* grey = frameOf();
    rich();
    EXPECT_NE(frameOf(), grey);
    EXPECT_EQ(frameOf(), kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("upgradeH.png"));
}

// The panel writes its texts and images only when they change: after every
// wallet and level change they must still be what the figures say.
TEST_F(PanelTest, TextsAndImagesFollowTheWalletBackAndForth) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    rich();
    run(0.2f);
    mainPanel()->BattleClick(nullptr);
    run(0.3f);
    mainPanel()->BattleClick(nullptr); // reveals x10 and x100
    ASSERT_TRUE(mainPanel()->getHundredGroup().exists());
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    auto frameOf = [](kelp::MenuItemSprite* item) {
        auto* image = item ? dynamic_cast<kelp::Sprite*>(item->getNormalImage()) : nullptr;
        return image ? image->getSpriteFrame() : nullptr;
    };
    // Works out from the wallet and the panel's info what should be on display and compares
    // everything with it. A text or image left stale by a skipped write therefore fails at the
    // step where it went wrong.
    auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        const MainBattleInfo& info = mainPanel()->getInfo();
        const bool one = isEnough(GameData::sharedGameData()->GetMyCoin(), info.upgradeCost);
        const bool hundred = isEnough(GameData::sharedGameData()->GetMyCoin(), info.hundredUpgradeCost);
        EXPECT_EQ(frameOf(mainPanel()->getUpgradeItem()),
                  frames->getSpriteFrameByName(one ? rowparts::kPanelBuyImage : rowparts::kPanelDearImage));
        EXPECT_EQ(mainPanel()->getCostLabel()->getString(), GetBigNumInfoExp(info.upgradeCost));
        EXPECT_EQ(mainPanel()->getGainLabel()->getString(), rowparts::gainCaption(info.nextAttackAdded));
        EXPECT_EQ(mainPanel()->getAttackLabel()->getString(), GetBigNumInfoExp(info.attack));
        const rowparts::MoreGroup& group = mainPanel()->getHundredGroup();
        EXPECT_EQ(frameOf(group.item),
                  frames->getSpriteFrameByName(hundred ? rowparts::kPanelBuyImage : rowparts::kPanelDearImage));
        EXPECT_EQ(group.cost->getString(), GetBigNumInfoExp(info.hundredUpgradeCost));
        EXPECT_EQ(group.gain->getString(), rowparts::gainCaption(info.nextHundredAttackAdded));
    };
    expectShown("rich");
    struct Step {
        const char* what;
        float share; ///< of the x1 price; 0 = buy one level instead
    };
    // The order matters. The same half price twice gives a change that needs no new image, and
    // exactly the price must turn the button back. The level bought next empties the wallet, so
    // the button has to turn again, this time against a higher price.
    const Step steps[] = {{"half the price", 0.5f},   {"half again", 0.5f},         {"just the price", 1.0f},
                          {"one level bought", 0.0f}, {"half the new price", 0.5f}, {"the hundred", 1000.0f},
                          {"twice the price", 2.0f}};
    for (const Step& step : steps) {
        if (step.share == 0.0f) {
            tapNode(mainPanel()->getUpgradeItem());
        } else {
            // Read anew at each step, because the level bought on the way raises the price that
            // the later shares refer to.
            const BigNumInfo price = mainPanel()->getInfo().upgradeCost;
            BigNumInfo coins{price.value * step.share, price.base};
            // A share of 1000 takes the value beyond its base, so it is carried up before it goes
            // into the wallet: 5 at base 0 becomes 5000, that is 5 at base 1.
            raiseBigNum(coins);
            setCoins(coins.value, coins.base);
        }
        expectShown(step.what);
    }
}

TEST_F(PanelTest, VicePanelShowsTheHighestAffordableCannon) {
    pastTutorial();
    CannonData* cannons = CannonData::getInstance();
    // Levels and coins are in place before the battle is built, so the panel makes its first
    // choice at once and need not wait for its 3 s period.
    cannons->AddViceCannonLevel(1, 1);
    cannons->AddViceCannonLevel(3, 1);
    rich();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(vicePanel()->getInfo(), nullptr);
    // The index is the id less one, so cannon 3 is index 2. The names follow the ids as well: text
    // 33 for cannon 3 and 31 for cannon 1.
    EXPECT_EQ(vicePanel()->getShownIndex(), 2);
    EXPECT_EQ(vicePanel()->getInfo()->id, 3);
    EXPECT_EQ(vicePanel()->getNameLabel()->getString(), LoadString(33));

    // Only cannon 1 affordable: the panel switches at the next 3 s expiry, not before.
    const BigNumInfo cost1 = cannons->getViceCannonCost(1);
    // The test only means something if cannon 3 costs more than cannon 1. Otherwise the wallet set
    // below would still pay for cannon 3 and the panel would have no reason to switch.
    ASSERT_TRUE(isBigger(cannons->getViceCannonCost(3), cost1));
    setCoins(cost1.value, cost1.base);
    // Straight after the coins change the panel still shows cannon 3, although it can no longer be
    // paid for.
    EXPECT_EQ(vicePanel()->getShownIndex(), 2);
    ASSERT_TRUE(runUntil([this] { return vicePanel()->getShownIndex() == 0; }, 3.2f));
    EXPECT_EQ(vicePanel()->getInfo()->id, 1);
    EXPECT_EQ(vicePanel()->getNameLabel()->getString(), LoadString(31));
}

TEST_F(PanelTest, VicePanelStaysEmptyUntilACannonIsAffordable) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    EXPECT_EQ(vicePanel()->getInfo(), nullptr);
    // With nothing to sell the panel does not even build its content, so code that reads its parts
    // has to check for null first.
    EXPECT_EQ(vicePanel()->getContentNode(), nullptr);
    CannonData::getInstance()->AddViceCannonLevel(2, 1);
    rich();
    // Just over the 3 s period, so the panel has looked for a cannon once more and found number 2.
    run(3.1f);
    ASSERT_NE(vicePanel()->getInfo(), nullptr);
    EXPECT_EQ(vicePanel()->getInfo()->id, 2);
    ASSERT_NE(vicePanel()->getOfflineAwardLabel(), nullptr);
    // 86400 seconds are 24 hours of 3600 each: the label shows what one day away would bring.
    EXPECT_EQ(vicePanel()->getOfflineAwardLabel()->getString(),
              GetBigNumInfoExp(StageData::getInstance()->getOfflineTimeAward(86400.0f)));
}

TEST_F(PanelTest, VicePurchaseRaisesItsCannonAndPaysTheShownPrice) {
    pastTutorial();
    CannonData* cannons = CannonData::getInstance();
    cannons->AddViceCannonLevel(1, 1);
    rich();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(vicePanel()->getInfo(), nullptr);
    // Kept before the tap, since the purchase replaces the figures in the panel's info.
    const BigNumInfo price = vicePanel()->getInfo()->upgradeCost;
    const BigNumInfo coins = GameData::sharedGameData()->GetMyCoin();
    tapNode(vicePanel()->getUpgradeItem());
    EXPECT_EQ(cannons->getViceCannonLevel(1), 2);
    EXPECT_EQ(vicePanel()->getInfo()->level, 2);
    // Both levels in the info have to follow the purchase, not only the one in the cannon data.
    EXPECT_EQ(vicePanel()->getInfo()->listedLevel, 2);
    const BigNumInfo expected = subResult(coins, price);
    testsupport::expectNum(GameData::sharedGameData()->GetMyCoin(), expected.value, expected.base);
    EXPECT_NE(layer_->getViceCannons()[0]->getUpgradeFlash(), nullptr);
}

TEST_F(PanelTest, TogglingTwiceReturnsThePanel) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // The content node is what slides; its x is measured inside the panel, which itself stays in
    // place.
    kelp::Node* content = mainPanel()->getContentNode();
    // The background, away from the x1 button.
    const kelp::Vec2 onBackground = mainPanel()->convertToWorldSpace(kelp::Vec2(20, 8));
    tapAt(onBackground);
    EXPECT_FALSE(mainPanel()->getIsExpanded());
    EXPECT_FALSE(mainPanel()->getUpgradeItem()->isVisible());
    EXPECT_FALSE(mainPanel()->getAttackLabel()->isVisible());
    run(0.5f);
    // Folded away, the content stands 140 units to the left. Of the panel's width of 180 a strip
    // of 40 stays on screen.
    EXPECT_NEAR(content->getPosition().x, -140.0f, 0.01f);
    // The way back calls the handler itself instead of tapping. The same handler must undo all of
    // it: position, state and the visibility of the button.
    mainPanel()->onHideOrShow(nullptr);
    run(0.5f);
    EXPECT_NEAR(content->getPosition().x, 0.0f, 0.01f);
    EXPECT_TRUE(mainPanel()->getIsExpanded());
    EXPECT_TRUE(mainPanel()->getUpgradeItem()->isVisible());
}

TEST_F(PanelTest, TutorialHidesTheMainPanelUntilItCanSell) {
    ASSERT_EQ(GameData::sharedGameData()->getGuideId(), 0);
    ASSERT_NE(quietBattle(), nullptr);
    EXPECT_FALSE(mainPanel()->isVisible());
    const BigNumInfo cost = CannonData::getInstance()->getMainUpgradeCost();
    // The amounts below are set with a literal base of 0, which is half the price only while the
    // price has base 0 too.
    ASSERT_EQ(cost.base, 0);
    setCoins(cost.value * 0.5f, 0); // not yet affordable
    EXPECT_FALSE(mainPanel()->isVisible());
    rich();
    // The panel appears as soon as the wallet can pay for a level, with no frame in between.
    EXPECT_TRUE(mainPanel()->isVisible());
    setCoins(cost.value * 0.5f, 0);
    EXPECT_TRUE(mainPanel()->isVisible()) << "once shown it stays";
}

TEST_F(PanelTest, GuideArrowOnlyLateInTheTutorialAndOnce) {
    struct Case {
        int guideId;
        bool arrow;
    };
    for (const Case c : {Case{10003, false}, Case{10004, true}}) {
        SCOPED_TRACE(c.guideId);
        GameData::sharedGameData()->SetGuideId(c.guideId);
        ASSERT_NE(quietBattle(), nullptr);
        // The battle layer asks for it on every crystal change.
        GameData::sharedGameData()->AddCrystalNum(1);
        EXPECT_EQ(mainPanel()->getGuideArrow() != nullptr, c.arrow);
        // The flag says that the arrow is still to be shown, so it stays set at 10003 and is
        // cleared once the arrow appears at 10004.
        EXPECT_EQ(GameData::sharedGameData()->IsShowMainCannonSmallGuide(), !c.arrow);
        if (c.arrow) {
            kelp::Sprite* first = mainPanel()->getGuideArrow();
            EXPECT_GT(first->getNumberOfRunningActions(), 0u);
            GameData::sharedGameData()->AddCrystalNum(1);
            // A further crystal change must leave the same sprite in place and not build a second
            // arrow.
            EXPECT_EQ(mainPanel()->getGuideArrow(), first);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PanelTest, CoinChangesAfterThePanelsAreGoneAreHarmless) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    mainPanel()->removeFromParent();
    vicePanel()->removeFromParent();
    // The layer keeps plain pointers to both panels, so they are cleared along with the removal;
    // the layer would otherwise go on using nodes that are gone.
    fields().hud.cannonUpgradeInfo = nullptr;
    fields().hud.viceCannonUpgradeInfo = nullptr;
    frame();
    EXPECT_EQ(CannonUpgradeInfoNode::getCurrent(), nullptr);
    EXPECT_EQ(ViceCannonUpgradeInfoNode::getCurrent(), nullptr);
    // From here on coin and level changes are announced with no panel left to hear them. The test
    // passes if the notices and the frame after them run through.
    rich();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    frame();
}

TEST_F(PanelTest, APanelTellsTheBattleItWasGivenOfEachLevelBought) {
    pastTutorial();
    CannonData* cannons = CannonData::getInstance();
    cannons->AddViceCannonLevel(2, 1);
    rich();
    ASSERT_NE(quietBattle(), nullptr);
    // Records the calls it receives by name. It is declared before the panels and so destroyed
    // after them, which keeps the pointer they were given valid for as long as they live.
    testsupport::FakeBattleUi battle;
    // These panels are never added to a scene, so the RefPtrs are what keeps them alive until the
    // test ends.
    kelp::RefPtr<CannonUpgradeInfoNode> main(CannonUpgradeInfoNode::create(&battle));
    kelp::RefPtr<ViceCannonUpgradeInfoNode> vice(ViceCannonUpgradeInfoNode::create(&battle));
    ASSERT_NE(vice->getInfo(), nullptr);
    main->BattleClick(nullptr);
    vice->BattleClick(nullptr);
    // One call for each purchase, in the order bought; the vice cannon's call carries its id, 2,
    // and not its index in the list.
    EXPECT_EQ(battle.calls,
              (std::vector<std::string>{"ShowMainCannonUpgradeEffect", "ShowViceCannonUpgradeEffectById:2"}));
    // Not this battle's panels: its own cannons show no flash.
    EXPECT_EQ(layer_->getMainCannon()->getUpgradeFlash(), nullptr);

    // A panel given no battle still sells.
    const int level = mainLevel();
    kelp::RefPtr<CannonUpgradeInfoNode> alone(CannonUpgradeInfoNode::create());
    alone->BattleClick(nullptr);
    EXPECT_EQ(mainLevel(), level + 1);
}

} // namespace
} // namespace hudtest
