// A new player's first session, scripted through taps on the headless
// director from an empty save, in every window shape: every tutorial step
// the battle raises, where its spotlight sits, the guide id stored at each
// point and which touches pass to the game and which the step blocks. The
// steps inside the upgrade screen are its own; the script goes through them
// by taps too, so a spotlight that misses its control (the screen shrinks to
// fit a wide window) leaves the player stuck and fails here.
#include "support/HudTestSupport.h"
#include "support/SpotlightCheck.h"

#include "progress/BattleProgress.h"
#include "progress/GodData.h"
#include "ui/upgrade/AssistTabNode.h"
#include "ui/upgrade/CannonInfoLayer.h"
#include "ui/upgrade/GodPurchaseItem.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/UpgradeTabNode.h"
#include "ui/upgrade/ViceCannonAssistItem.h"

#include "kelp/ui/Menu.h"

namespace hudtest {
namespace {

class FirstSessionTest : public HudTest {
protected:
    int storedGuideId() { return save().getIntegerForKey("guideId", -1); }
    size_t bullets() const { return fields().bullets.size(); }
    /// The spotlight of the step on screen (the battle's or the screen's).
    kelp::Vec2 spot() const {
        GuideLayer* g = GuideLayer::getCurrent();
        return g ? g->getSpotlightCentre() : kelp::Vec2(-1, -1);
    }
    UpgradeLayer* screen() const { return UpgradeLayer::getInstance(); }

    /// Lets the main cannon finish its shot so the next touch can fire.
    void cannonReady() { run(1.0f); }

    /// Coins reach the counter as caught coins do.
    void earn(const BigNumInfo& amount, float factor) {
        GameData::sharedGameData()->AddMyCoinInMemory(amount.value * factor, amount.base);
    }

    /// A treasure box caught by a net of the player: its gift opens once its
    /// catch animation has ended.
    FreeGiftLayer* catchTreasureBox() {
        Fish* box = placeFish(BaseFish::KIND_TREASURE, kelp::Vec2(600, 300));
        if (!box) return nullptr;
        frame();
        placeNet(kelp::Vec2(600, 300), BigNumInfo{1.0f, 30});
        runUntil([this] { return giftDialog() != nullptr; }, 5.0f);
        return giftDialog();
    }

    /// The control a step of the screen lights, found in the screen's tabs:
    /// the main cannon's level button (guide 2), vice cannon 1's unlock
    /// (guide 6) or the god summon (the gods step).
    kelp::Node* litControl(int guideId) const {
        if (!screen()) return nullptr;
        switch (guideId) {
        case 2: {
            UpgradeTabNode* tab = screen()->getTabNode(UpgradeLayer::kBattleTab);
            auto* row = tab ? dynamic_cast<MainCannonBattleItem*>(tab->getShownRow(0)) : nullptr;
            return row ? row->getUpgradeItem() : nullptr;
        }
        case 6: {
            auto* tab = dynamic_cast<AssistTabNode*>(screen()->getTabNode(UpgradeLayer::kAssistTab));
            ViceCannonAssistItem* row = tab ? tab->getRow(1) : nullptr;
            return row ? row->getUpgradeItem() : nullptr;
        }
        default: {
            UpgradeTabNode* tab = screen()->getTabNode(UpgradeLayer::kGodTab);
            auto* row = tab ? dynamic_cast<GodPurchaseItem*>(tab->getShownRow(0)) : nullptr;
            return row ? row->getBuyItem() : nullptr;
        }
        }
    }

    /// The screen's own step: modal, on the control it lights wherever the
    /// screen draws it, and on screen.
    void expectScreenStep(int guideId, int stringId, int key) const {
        GuideLayer* g = GuideLayer::getCurrent();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(screen(), nullptr);
        EXPECT_TRUE(g->isModalGuide());
        const kelp::Node* control = litControl(guideId);
        ASSERT_NE(control, nullptr);
        testsupport::expectSpotlightOn(*g, *control);
        const kelp::Size win = layer_->getWinSize();
        EXPECT_TRUE(kelp::Rect(0, 0, win.width, win.height).containsPoint(g->getSpotlightCentre()));
        EXPECT_EQ(g->getText(), stringId > 0 ? std::string(LoadString(stringId)) : std::string());
        EXPECT_EQ(g->getGuideKey(), key);
    }

    /// The left-edge spotlight: on the upgrade-screen button (at rest), its
    /// box the hit box.
    kelp::Rect leftEdge() const {
        const kelp::Node* button = fields().hud.upgradeMenu->getChildren().front();
        const kelp::Size s = button->getContentSize();
        const kelp::Vec2 mid = button->getParent()->convertToWorldSpace(button->getPosition());
        return kelp::Rect(mid.x, mid.y, s.width, s.height);
    }

    void closeUpgradeScreen() {
        ASSERT_NE(screen(), nullptr);
        tapNode(screen()->getCloseItem());
        EXPECT_EQ(screen(), nullptr);
    }
};

struct SessionShape {
    const char* name;
    float width, height; // window pixels
};

class FirstSessionShapeTest : public FirstSessionTest, public ::testing::WithParamInterface<SessionShape> {
protected:
    void TearDown() override {
        kelp::Director::getInstance()->setFrameSize(960, 540);
        FirstSessionTest::TearDown();
    }
};

TEST_P(FirstSessionShapeTest, ANewPlayerIsGuidedFromTheFirstShotToTheFirstGod) {
    kelp::Director::getInstance()->setFrameSize(GetParam().width, GetParam().height);
    GameLayer::firstFrameDone() = false; // a new process
    GameLayer::timeAwardPending() = true;
    ASSERT_NE(quietBattle(), nullptr);
    EXPECT_EQ(storedGuideId(), -1) << "an empty save";
    EXPECT_FALSE(fields().hud.upgradeMenu->isVisible());
    EXPECT_FALSE(mainPanel()->isVisible());

    // ---- shoot: the hint after 3 s -----------------------------------------
    run(2.9f);
    EXPECT_EQ(guideShown(), nullptr);
    run(0.2f);
    expectGuide(true, kelp::Rect(300, 200, 150, 150), 266);
    EXPECT_EQ(spot(), kelp::Vec2(300, 200));
    EXPECT_EQ(events("onEvent GUIDE_ID_START_SHOOT"), 1u);
    EXPECT_EQ(giftsOpened().size(), 0u) << "no offline award in a new player's first process";

    tapAt(kelp::Vec2(700, 400)); // beside the spotlight: blocked
    EXPECT_EQ(bullets(), 0u);
    ASSERT_NE(guideShown(), nullptr);
    tapAt(spot()); // inside: the game fires, the shot completes the step
    EXPECT_EQ(bullets(), 1u);
    EXPECT_EQ(guideShown(), nullptr);
    EXPECT_EQ(storedGuideId(), 1);

    // ---- upgrade main: once the coins pass the one-level price -------------
    cannonReady();
    const BigNumInfo mainCost = CannonData::getInstance()->getMainUpgradeCost();
    earn(mainCost, 0.5f);
    EXPECT_EQ(guideShown(), nullptr) << "not yet affordable";
    earn(mainCost, 1.0f);
    expectGuide(true, leftEdge(), 267);
    EXPECT_EQ(spot(), leftEdge().origin);
    EXPECT_TRUE(fields().hud.upgradeMenu->isVisible()) << "the spotlit button shows";
    EXPECT_TRUE(mainPanel()->isVisible());
    EXPECT_EQ(storedGuideId(), 1);

    const size_t shots = bullets();
    tapAt(kelp::Vec2(600, 300));            // the water: blocked
    tapNode(mainPanel()->getUpgradeItem()); // the panel too: the step wants the screen
    EXPECT_EQ(bullets(), shots);
    EXPECT_EQ(CannonData::getInstance()->getMainCannonInfo().level, 1);
    tapAt(spot());
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->getCurrentTab(), UpgradeLayer::kBattleTab);
    EXPECT_EQ(guideShown(), nullptr) << "the battle's step went with the tap";

    // ---- main in the screen: the buy button of the main cannon's row --------
    EXPECT_EQ(storedGuideId(), 2);
    expectScreenStep(2, 268, 0);
    EXPECT_FALSE(screen()->getTabButton(UpgradeLayer::kAssistTab)->isVisible());
    EXPECT_FALSE(screen()->getTabButton(UpgradeLayer::kGodTab)->isVisible());
    tapNode(screen()->getCloseItem()); // beside the spotlight: blocked
    ASSERT_NE(screen(), nullptr);
    tapAt(spot());
    EXPECT_EQ(CannonData::getInstance()->getMainCannonInfo().level, 2);
    EXPECT_EQ(storedGuideId(), 3);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
    closeUpgradeScreen();
    EXPECT_EQ(storedGuideId(), 3);
    EXPECT_TRUE(fields().hud.upgradeMenu->isVisible());

    // ---- upgrade vice: vice cannon 1 unbuilt and affordable -----------------
    const BigNumInfo viceCost = CannonData::getInstance()->getViceCannonCost(1);
    earn(viceCost, 1.5f);
    expectGuide(true, leftEdge(), 269);
    EXPECT_EQ(storedGuideId(), 5);
    EXPECT_EQ(events("onEvent GUIDE_ID_UPGRADE_VICE_CANNON"), 1u);
    tapAt(kelp::Vec2(600, 300));
    EXPECT_EQ(bullets(), shots);
    tapAt(spot());
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->getCurrentTab(), UpgradeLayer::kAssistTab);

    // ---- vice in the screen: vice cannon 1's buy button ----------------------
    EXPECT_EQ(storedGuideId(), 6);
    expectScreenStep(6, 270, 0);
    tapAt(spot());
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 1);
    EXPECT_EQ(storedGuideId(), 7);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
    closeUpgradeScreen(); // leaving the screen at 7 goes on to 9
    EXPECT_EQ(storedGuideId(), 9);

    // ---- treasure box: the hint goes with the first touch, which fires nothing
    fields().flow.boxFishTimer = 60.0f;
    fields().flow.spawnTimer = 10.0f;
    for (int i = 0; i < 200 && !guideShown(); ++i) layer_->stageUpdate(0.5f);
    expectGuide(false, kelp::Rect(), 271);
    EXPECT_EQ(events("onEvent GUIDE_ID_BOX"), 1u);
    EXPECT_EQ(layer_->GetCurrentFishNum(BaseFish::KIND_TREASURE), 1) << "the box swims";
    clearSea();
    cannonReady();
    const size_t before = bullets();
    tapAt(kelp::Vec2(600, 300));
    EXPECT_EQ(guideShown(), nullptr);
    EXPECT_EQ(bullets(), before) << "the dismissing touch is consumed";
    EXPECT_TRUE(BattleProgress::isGuideIdFlagSet(100));

    // ---- the boxes' gifts: free coins, then a free crystal and the gods step
    FreeGiftLayer* coins = catchTreasureBox();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getGiftType(), 12);
    const BigNumInfo wallet = GameData::sharedGameData()->GetMyCoin();
    tapNode(coins->getActionButton());
    EXPECT_TRUE(isBigger(GameData::sharedGameData()->GetMyCoin(), wallet));
    EXPECT_EQ(giftDialog(), nullptr);
    clearSea();

    FreeGiftLayer* crystal = catchTreasureBox();
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->getGiftType(), 13);
    const int crystals = GameData::sharedGameData()->GetCrystalNum();
    tapNode(crystal->getActionButton());
    EXPECT_EQ(GameData::sharedGameData()->GetCrystalNum(), crystals + 1);
    EXPECT_EQ(giftDialog(), nullptr);
    expectGuide(true, leftEdge(), 309, false, 10002);
    EXPECT_EQ(storedGuideId(), 10002);
    EXPECT_FALSE(GameData::sharedGameData()->IsHaveDiamondGuide());

    tapAt(kelp::Vec2(600, 300)); // blocked
    EXPECT_NE(guideShown(), nullptr);
    tapAt(spot()); // key 10002: the touch closes the step and reaches the button
    EXPECT_EQ(guideShown(), nullptr);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->getCurrentTab(), UpgradeLayer::kGodTab);

    // ---- gods in the screen: the buy button of the god tab -------------------
    expectScreenStep(10003, 43, 10002);
    EXPECT_EQ(storedGuideId(), 10004);
    GodData* gods = GodData::sharedCache();
    EXPECT_EQ(gods->getGodNum(), 0);
    tapAt(spot()); // closes the step at once and buys
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
    EXPECT_EQ(gods->getGodNum(), 1) << "the first god";
    run(1.0f);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr) << "the closing line waits for the battle";
    closeUpgradeScreen();

    // ---- the closing line: the steps' bubble; the next touch takes it away -
    expectGuide(false, kelp::Rect(), GameLayer::kTutorialEndString);
    EXPECT_FALSE(std::string(LoadString(GameLayer::kTutorialEndString)).empty());
    ASSERT_NE(guideShown(), nullptr);
    kelp::Node* bubble = nullptr; // the speech bubble's plate
    for (kelp::Node* c : guideShown()->getBubbleNode()->getChildren())
        if (dynamic_cast<kelp::Scale9Sprite*>(c)) bubble = c;
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisibleInTree());
    const kelp::Size win = layer_->getWinSize();
    const kelp::Rect window(0, 0, win.width, win.height);
    EXPECT_TRUE(window.containsPoint(bubble->convertToWorldSpace(kelp::Vec2(0, 0)))) << "the bubble on screen";
    EXPECT_TRUE(window.containsPoint(
        bubble->convertToWorldSpace(kelp::Vec2(bubble->getContentSize().width, bubble->getContentSize().height))));
    cannonReady();
    const size_t beforeLine = bullets();
    tapAt(kelp::Vec2(600, 300));
    EXPECT_EQ(guideShown(), nullptr);
    EXPECT_EQ(bullets(), beforeLine) << "the dismissing touch is consumed";
    EXPECT_TRUE(BattleProgress::isGuideIdFlagSet(GameLayer::kTutorialEndFlag));

    EXPECT_FALSE(layer_->canTipDiamondGuide());
    layer_->ShowDiamondGuide(); // another free crystal later: no second gods step
    EXPECT_EQ(guideShown(), nullptr);
    EXPECT_EQ(storedGuideId(), 10004);

    layer_->ShowTutorialEnd(); // said once
    run(0.5f);
    EXPECT_EQ(guideShown(), nullptr);

    // The battle plays on: the next shot fires.
    cannonReady();
    const size_t last = bullets();
    tapAt(kelp::Vec2(600, 300));
    EXPECT_EQ(bullets(), last + 1);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, FirstSessionShapeTest,
                         ::testing::Values(SessionShape{"4x3", 960, 720}, SessionShape{"16x9", 960, 540},
                                           SessionShape{"20x9", 1200, 540}, SessionShape{"21x9", 1260, 540},
                                           SessionShape{"tall", 540, 960}),
                         [](const ::testing::TestParamInfo<SessionShape>& i) { return std::string(i.param.name); });

// Each step's spotlight on its control at each window shape: its centre on
// the middle of the control's box, that box its hit box, the rings and the
// hand there; for the screen's steps again after the window changes shape
// and after the list scrolls under the step.
class StepSpotlightTest : public FirstSessionTest, public ::testing::WithParamInterface<SessionShape> {};

constexpr SessionShape kSpotShapes[] = {
    {"w960x540", 960, 540},   {"w1280x720", 1280, 720}, {"w1024x768", 1024, 768},
    {"w1260x540", 1260, 540}, {"w720x1280", 720, 1280},
};

TEST_P(StepSpotlightTest, EveryStepsSpotlightSitsOnItsControl) {
    enum class Opens { FirstShot, Coins, Screen };
    struct Case {
        const char* name;
        int guideId; ///< stored before the battle starts
        Opens opens;
    };
    const Case cases[] = {
        {"the first shot, on open water", 0, Opens::FirstShot},
        {"the upgrade button, for the main cannon", 1, Opens::Coins},
        {"the upgrade button, for vice cannon 1", 3, Opens::Coins},
        {"the main cannon's level button", 2, Opens::Screen},
        {"vice cannon 1's unlock", 6, Opens::Screen},
        {"the god summon", 10003, Opens::Screen},
    };
    const SessionShape& shape = GetParam();
    // The shape the window changes to while a screen's step shows.
    const SessionShape& other = std::string(shape.name) == kSpotShapes[0].name ? kSpotShapes[4] : kSpotShapes[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        GameData::sharedGameData()->SetGuideId(c.guideId);
        CannonData* cannons = CannonData::getInstance();
        if (c.opens == Opens::FirstShot) {
            GameLayer::firstFrameDone() = false;
            GameLayer::timeAwardPending() = true;
        }
        ASSERT_NE(quietBattle(), nullptr);
        const BigNumInfo coins =
            c.guideId == 3 || c.guideId == 6 ? cannons->getViceCannonCost(1) : cannons->getMainUpgradeCost();
        switch (c.opens) {
        case Opens::FirstShot: run(3.2f); break;
        case Opens::Coins: earn(coins, 1.5f); break;
        case Opens::Screen:
            earn(coins, 2.0f);
            GameData::sharedGameData()->AddCrystalNum(1);
            tapNode(fields().hud.upgradeMenu->getChildren().front());
            ASSERT_NE(screen(), nullptr);
            break;
        }
        run(1.0f); // a pressed button's bounce settles
        GuideLayer* step = GuideLayer::getCurrent();
        ASSERT_NE(step, nullptr);
        const kelp::Size win = layer_->getWinSize();
        const kelp::Rect window(0, 0, win.width, win.height);
        EXPECT_TRUE(window.containsPoint(step->getSpotlightCentre()));
        switch (c.opens) {
        case Opens::FirstShot: testsupport::expectDrawnAt(*step, kelp::Vec2(300, 200)); break;
        case Opens::Coins:
            testsupport::expectSpotlightOn(*step, *fields().hud.upgradeMenu->getChildren().front());
            break;
        case Opens::Screen: {
            ASSERT_NE(litControl(c.guideId), nullptr);
            testsupport::expectSpotlightOn(*step, *litControl(c.guideId));
            {
                SCOPED_TRACE(other.name);
                kelp::Director::getInstance()->setFrameSize(other.width, other.height);
                run(0.1f);
                ASSERT_EQ(GuideLayer::getCurrent(), step);
                testsupport::expectSpotlightOn(*step, *litControl(c.guideId));
            }
            SCOPED_TRACE("the list scrolled");
            kelp::TableView* list = screen()->getTabNode(screen()->getCurrentTab())->getTableView();
            ASSERT_NE(list, nullptr);
            list->setContentOffset(list->getContentOffset() + kelp::Vec2(0, -24));
            frame();
            ASSERT_EQ(GuideLayer::getCurrent(), step);
            testsupport::expectSpotlightOn(*step, *litControl(c.guideId));
            break;
        }
        }
        TearDown();
        SetUp();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, StepSpotlightTest, ::testing::ValuesIn(kSpotShapes),
                         [](const ::testing::TestParamInfo<SessionShape>& i) { return std::string(i.param.name); });

TEST_F(FirstSessionTest, FirstBossEndsTheEarlyStepsOnceNothingElseShows) {
    struct Case {
        const char* name;
        int guideBefore;
        bool popupOpen;
        int guideAfter;
        bool flag;
    };
    const Case cases[] = {
        {"the first boss of the tutorial", 3, false, 9, true},
        {"a dialog shows: the step waits for a later boss", 3, true, 3, false},
        {"past the early steps nothing changes", 10002, false, 10002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::sharedGameData()->SetGuideId(c.guideBefore);
        ASSERT_NE(quietBattle(), nullptr);
        layer_->stopGameStage();
        if (c.popupOpen) scene_->addChild(kelp::Node::create(), 0, GameLayer::TAG_GIFT_DIALOG);
        GameLayer::stageBudget() = BigNumInfo{1.0f, 0};
        GameLayer::onFishHpChange(BigNumInfo{1.0f, 0});
        for (int i = 0; i < 4 && !layer_->getBoss(); ++i) layer_->stageUpdate(0.5f);
        ASSERT_NE(layer_->getBoss(), nullptr);
        EXPECT_EQ(storedGuideId(), c.guideAfter);
        EXPECT_EQ(BattleProgress::isGuideFlagSet(8), c.flag);
        TearDown();
        SetUp();
    }
}

TEST_F(FirstSessionTest, AScreenStepLeftOpenByAnEndedProcessResumesOnItsTab) {
    struct Case {
        const char* name;
        int guideId; ///< stored when the last process ended
        int tab;
        int guideAfter; ///< once the spotlit control is tapped
    };
    const Case cases[] = {
        {"the main cannon level", 2, UpgradeLayer::kBattleTab, 3},
        {"the first vice cannon", 6, UpgradeLayer::kAssistTab, 7},
        {"the first god", 10003, UpgradeLayer::kGodTab, 10004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::sharedGameData()->SetGuideId(c.guideId);
        CannonData* cannons = CannonData::getInstance();
        const BigNumInfo coins = c.guideId == 6 ? cannons->getViceCannonCost(1) : cannons->getMainUpgradeCost();
        GameData::sharedGameData()->AddMyCoinInMemory(coins.value * 2, coins.base);
        GameData::sharedGameData()->AddCrystalNum(1);
        ASSERT_NE(quietBattle(), nullptr);
        tapNode(fields().hud.upgradeMenu->getChildren().front());
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->getCurrentTab(), c.tab);
        ASSERT_NE(GuideLayer::getCurrent(), nullptr);
        tapAt(spot());
        EXPECT_EQ(GuideLayer::getCurrent(), nullptr) << "the step is done";
        EXPECT_EQ(storedGuideId(), c.guideAfter);
        TearDown();
        SetUp();
    }
}

TEST_F(FirstSessionTest, TheViceStepCannotEndWithoutAViceCannon) {
    GameData::sharedGameData()->SetGuideId(6);
    CannonData* cannons = CannonData::getInstance();
    ASSERT_NE(quietBattle(), nullptr);
    tapNode(fields().hud.upgradeMenu->getChildren().front());
    ASSERT_NE(screen(), nullptr);
    ASSERT_EQ(screen()->getCurrentTab(), UpgradeLayer::kAssistTab);
    ASSERT_NE(GuideLayer::getCurrent(), nullptr);

    // The strip beside the lit button over the Battle tab's edge (inside
    // the spotlight's box once) switches nothing.
    const kelp::Vec2 strip = spot() + kelp::Vec2(66, -20);
    ASSERT_FALSE(GuideLayer::getCurrent()->isInsideSpotlight(strip)) << "the hit box is the button's";
    tapAt(strip);
    EXPECT_EQ(screen()->getCurrentTab(), UpgradeLayer::kAssistTab);
    EXPECT_FALSE(screen()->getTabButton(UpgradeLayer::kBattleTab)->isVisible());

    // The lit button without the coins for it: no vice cannon, the step stays.
    tapAt(spot());
    EXPECT_EQ(cannons->getViceCannonLevel(1), 0);
    EXPECT_EQ(storedGuideId(), 6);
    ASSERT_NE(GuideLayer::getCurrent(), nullptr) << "a click alone ends nothing";
    EXPECT_EQ(cannons->getMainCannonInfo().level, 1);

    const BigNumInfo cost = cannons->getViceCannonCost(1);
    GameData::sharedGameData()->AddMyCoin(cost.value * 2, cost.base);
    run(0.5f); // the row sees the coins
    tapAt(spot());
    EXPECT_EQ(cannons->getViceCannonLevel(1), 1);
    EXPECT_EQ(storedGuideId(), 7);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
}

TEST_F(FirstSessionTest, ATouchInTheViceSpotlightBesideItsButtonOpensNothing) {
    // The spotlight's box is larger than the lit button: a touch on its rim
    // reached the row behind, whose details dialog opened over the step and
    // took every later touch, the button's too (once the coins were there).
    const kelp::Vec2 rims[] = {{0.5f, 0}, {0.5f, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0.5f}, {1, 0.5f}};
    for (const kelp::Vec2& rim : rims) {
        SCOPED_TRACE(testing::Message() << "rim " << rim.x << "," << rim.y);
        GameData::sharedGameData()->SetGuideId(6);
        ASSERT_NE(quietBattle(), nullptr);
        tapNode(fields().hud.upgradeMenu->getChildren().front());
        ASSERT_NE(screen(), nullptr);
        GuideLayer* step = GuideLayer::getCurrent();
        ASSERT_NE(step, nullptr);
        const kelp::Size box = step->getFocusRect().size;
        const kelp::Vec2 at = spot() + kelp::Vec2(box.width * (rim.x - 0.5f), box.height * (rim.y - 0.5f));
        ASSERT_TRUE(step->isInsideSpotlight(at));
        tapAt(at); // the vice cannon still too dear
        run(0.5f);
        bool details = false;
        for (kelp::Node* c : scene_->getChildren()) details |= dynamic_cast<CannonInfoLayer*>(c) != nullptr;
        EXPECT_FALSE(details) << "no dialog over the step";
        EXPECT_EQ(GuideLayer::getCurrent(), step);

        const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(1);
        GameData::sharedGameData()->AddMyCoin(cost.value * 2, cost.base);
        run(0.5f);
        tapAt(spot());
        EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 1) << "the lit button still answers";
        EXPECT_EQ(storedGuideId(), 7);
        TearDown();
        SetUp();
    }
}

TEST_F(FirstSessionTest, ScreenStepsSitInTheScreensDesignSpace) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    const float H = layer_->getWinSize().height;
    layer_->ShowScreenGuide([] { return kelp::Rect(364, 450, 138, 65); }, 268, 0);
    GuideLayer* g = GuideLayer::getCurrent();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(guideShown(), nullptr) << "the screen's steps carry no battle tag";
    EXPECT_EQ(g->getSpotlightCentre(), kelp::Vec2(364, H - 90));
    EXPECT_EQ(g->getText(), LoadString(268));
    EXPECT_TRUE(g->isModalGuide());
    layer_->HideGuide();
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
}

} // namespace
} // namespace hudtest
