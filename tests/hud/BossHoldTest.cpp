// The game never costs the player a boss, through the same input path as
// the mouse and the keyboard: while something the game opened holds the
// input (a tutorial step or hint, a gift, award or phone-credit dialog, the
// exit question, the settings panel, the paused notice, the upgrade screen
// a step opened) the
// boss's countdown and its swim hold, and go on once it is closed; the
// upgrade screen the player opens keeps the fight running with the clock on
// top; and no tutorial step or hint opens while a fight runs: it waits for
// the fight to end.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/ShotWindow.h"

#include "progress/BattleProgress.h"
#include "progress/GodData.h"
#include "ui/PausedLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/VoButton.h"
#include "ui/guide/HuaFeiChargeLayer.h"
#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/ui/Menu.h"

#include <SDL2/SDL.h>

#include <functional>

namespace hudtest {
namespace {

using testsupport::describe;

/// The recording host, with a network: the phone-credit button opens its dialog.
class NetworkHost : public battletest::RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::optional<int> callInt(const char*, const char*) override { return 1; }
};

class BossHoldTest : public HudTest {
protected:
    /// The stage's boss called as the stage budget's end calls it, and on
    /// the sea a moment later.
    Boss13* callBoss() {
        GameLayer::stageBudget() = BigNumInfo{1.0f, 0};
        GameLayer::onFishHpChange(BigNumInfo{1.0f, 0});
        for (int i = 0; i < 4 && !layer_->getBoss(); ++i) {
            layer_->stageUpdate(0.5f);
            frame();
        }
        return static_cast<Boss13*>(layer_->getBoss());
    }
    Boss13* boss() const { return static_cast<Boss13*>(layer_->getBoss()); }
    kelp::Vec2 bossAt() const { return boss()->getSprite()->getPosition(); }

    /// The battle's step or hint on screen, answered by its OK button.
    void tapOk() {
        GuideLayer* g = GuideLayer::getCurrent();
        ASSERT_NE(g, nullptr);
        tapAt(g->getBubbleNode()->convertToWorldSpace(kelp::Vec2(522, 250)));
    }
    UpgradeLayer* screen() const { return UpgradeLayer::getInstance(); }
    void tapUpgradeButton() { tapNode(fields().hud.upgradeMenu->getChildren().front()); }

    /// The fight ends as a catch ends it: the boss goes 2 s after the hit.
    void catchTheBoss() {
        ASSERT_NE(boss(), nullptr);
        boss()->CatchSkill(100);
        ASSERT_TRUE(runUntil([this] { return boss() == nullptr; }, 3.0f));
        EXPECT_FALSE(layer_->bossFightRuns());
    }
};

struct Holder {
    const char* name;
    bool beforeTheBoss;          ///< a hint opens only outside a fight: the boss comes while it shows
    std::function<void()> open;  ///< as the game opens it
    std::function<void()> close; ///< through the player's input
};

TEST_F(BossHoldTest, TheCountdownAndTheSwimHoldWhileTheGameHoldsTheInput) {
    const Holder holders[] = {
        {"the welcome-back hint", true, [this] { layer_->ShowGetOfflineAwardGuide(); }, [this] { tapOk(); }},
        {"a gift dialog", false, [this] { ASSERT_TRUE(layer_->openGiftDialog(FreeGiftLayer::kFreeCoins)); },
         [this] { tapNode(giftDialog()->getActionButton()); }},
        {"the exit question", false,
         [this] {
             input_.pressBack();
             frame();
             ASSERT_NE(giftDialog(), nullptr);
         },
         [this] {
             input_.pressBack();
             frame();
         }},
        {"the phone-credit dialog", false,
         [this] {
             HostBridge::setBackend(std::make_unique<NetworkHost>(host_));
             layer_->onShowHuaFei(nullptr); // the phone-credit button's tap
             ASSERT_TRUE(layer_->hasSceneChild(GameLayer::TAG_CHARGE));
         },
         [this] {
             auto* d = dynamic_cast<HuaFeiChargeLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_CHARGE));
             ASSERT_NE(d, nullptr);
             tapNode(d->getCloseButton());
         }},
        {"the paused notice", false, [] { PausedLayer::show(); }, [this] { tapAt(kelp::Vec2(640, 320)); }},
        {"the settings panel, closed by its X", false,
         [this] {
             tapNode(fields().hud.settingsButton);
             ASSERT_TRUE(layer_->hasSceneChild(GameLayer::TAG_SETTINGS));
         },
         [this] {
             auto* p = dynamic_cast<SettingsLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_SETTINGS));
             ASSERT_NE(p, nullptr);
             tapNode(p->getCloseButton());
         }},
        {"the settings panel, closed by Back", false,
         [this] {
             tapNode(fields().hud.settingsButton);
             ASSERT_TRUE(layer_->hasSceneChild(GameLayer::TAG_SETTINGS));
         },
         [this] {
             input_.pressBack();
             frame();
             EXPECT_FALSE(layer_->hasSceneChild(GameLayer::TAG_SETTINGS));
             EXPECT_FALSE(layer_->isGiftDialogShown());
         }},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        pastTutorial();
        ASSERT_NE(quietBattle(), nullptr);
        run(0.5f); // Back is honoured 0.3 s in
        if (h.beforeTheBoss) {
            h.open();
            ASSERT_NE(callBoss(), nullptr);
        } else {
            ASSERT_NE(callBoss(), nullptr);
            run(2.0f);
            EXPECT_LT(boss()->getCountdown(), Boss13::ESCAPE_SECONDS);
            EXPECT_FALSE(layer_->gameHoldsInput());
            h.open();
        }
        frame();
        ASSERT_TRUE(layer_->gameHoldsInput());
        const float held = boss()->getCountdown();
        const kelp::Vec2 at = bossAt();
        run(40.0f); // longer than the whole fight
        ASSERT_NE(boss(), nullptr) << "the boss waits";
        EXPECT_FLOAT_EQ(boss()->getCountdown(), held);
        EXPECT_EQ(bossAt(), at) << "and keeps still";
        EXPECT_EQ(GameLayer::runCounts().bossesEscaped, 0);

        h.close();
        EXPECT_FALSE(layer_->gameHoldsInput());
        run(2.0f);
        EXPECT_LT(boss()->getCountdown(), held - 1.5f) << "the clock goes on";
        EXPECT_NE(bossAt(), at) << "and the boss swims on";
        // It still escapes once its own 30 s are up, and only then.
        ASSERT_TRUE(runUntil([this] { return boss() == nullptr; }, 30.0f));
        EXPECT_EQ(GameLayer::runCounts().bossesEscaped, 1);
        TearDown();
        SetUp();
    }
}

// The first boss came while a tutorial step held the player, who then
// followed the step into the upgrade screen: the boss waits until the
// player leaves the screen the step opened.
TEST_F(BossHoldTest, ABossThatComesDuringATutorialStepWaitsUntilTheStepsScreenCloses) {
    GameData::sharedGameData()->SetGuideId(1);
    ASSERT_NE(quietBattle(), nullptr);
    const BigNumInfo cost = CannonData::getInstance()->getMainUpgradeCost();
    GameData::sharedGameData()->AddMyCoinInMemory(cost.value * 2, cost.base);
    GuideLayer* step = guideShown();
    ASSERT_NE(step, nullptr) << "the step to the upgrade screen";
    ASSERT_NE(callBoss(), nullptr);
    const float held = boss()->getCountdown();
    run(5.0f);
    EXPECT_FLOAT_EQ(boss()->getCountdown(), held);

    tapAt(step->getSpotlightCentre());
    ASSERT_NE(screen(), nullptr);
    run(1.0f);
    ASSERT_NE(GuideLayer::getCurrent(), nullptr) << "the screen's own step";
    tapAt(GuideLayer::getCurrent()->getSpotlightCentre());
    EXPECT_EQ(CannonData::getInstance()->getMainCannonInfo().level, 2);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
    run(5.0f);
    EXPECT_FLOAT_EQ(boss()->getCountdown(), held) << "the screen the step opened still holds the boss";

    tapNode(screen()->getCloseItem());
    ASSERT_EQ(screen(), nullptr);
    run(2.0f);
    EXPECT_LT(boss()->getCountdown(), held - 1.5f);
}

TEST_F(BossHoldTest, TheScreenThePlayerOpensKeepsTheFightGoingWithTheClockOnTop) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(callBoss(), nullptr);
    kelp::Node* clock = boss()->getCountdownLabel();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->getParent(), layer_);
    const kelp::Vec2 place = clock->getPosition();

    tapUpgradeButton();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(layer_->gameHoldsInput());
    const float before = boss()->getCountdown();
    run(3.0f);
    EXPECT_LT(boss()->getCountdown(), before - 2.5f) << "the idle battle runs on";
    // The clock is drawn last in the screen, at its height, beside the panel.
    ASSERT_EQ(clock->getParent(), screen());
    const kelp::Vec2 shown = clock->getParent()->convertToWorldSpace(clock->getPosition());
    EXPECT_FLOAT_EQ(shown.y, place.y);
    EXPECT_GE(shown.x, place.x);
    for (const kelp::Node* other : screen()->getChildren())
        EXPECT_LE(other->getLocalZOrder(), clock->getLocalZOrder()) << "over everything of the screen";
    EXPECT_TRUE(clock->isVisibleInTree());

    tapNode(screen()->getCloseItem());
    frame();
    EXPECT_EQ(clock->getParent(), layer_) << "back on the battle";
    EXPECT_EQ(clock->getPosition(), place);

    // The game ends while the screen shows the clock: the scene takes the
    // battle and the screen down, in either order, and the clock with them.
    tapUpgradeButton();
    frame();
    ASSERT_EQ(clock->getParent(), screen());
}

// Written to build/shots/boss-clock/ for a person to look at: the clock
// reads over the screen, clear of the screen's buttons and texts.
TEST_F(BossHoldTest, TheClockOverTheUpgradeScreenInFourWindowShapes) {
    struct Shape {
        const char* name;
        int w, h;
    };
    constexpr Shape kShapes[] = {
        {"960x540", 960, 540}, {"1260x540", 1260, 540}, {"1024x768", 1024, 768}, {"720x1280", 720, 1280}};
    testsupport::ShotWindow shots("boss-clock");
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        if (!ready_) GTEST_SKIP() << "no content";
        if (!shots.open("boss clock", s.w, s.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
        pastTutorial();
        ASSERT_NE(quietBattle(), nullptr);
        ASSERT_NE(callBoss(), nullptr);
        run(2.0f);
        tapUpgradeButton();
        ASSERT_NE(screen(), nullptr);
        run(1.0f);
        kelp::Node* clock = boss()->getCountdownLabel();
        ASSERT_EQ(clock->getParent(), screen());
        const kelp::Rect box = kelp::worldBoundingBox(*clock);
        const kelp::Size win = layer_->getWinSize();
        EXPECT_TRUE(box.getMinX() >= 0 && box.getMinY() >= 0 && box.getMaxX() <= win.width &&
                    box.getMaxY() <= win.height)
            << describe(box);
        for (const testsupport::Boxed& b : testsupport::tappableBoxes(screen()))
            EXPECT_FALSE(testsupport::overlap(box, b.box)) << b.what;
        for (const testsupport::Boxed& b : testsupport::labelBoxes(screen())) {
            if (b.node == clock) continue;
            EXPECT_FALSE(testsupport::overlap(box, b.box)) << b.what << " at " << describe(b.box);
        }
        EXPECT_TRUE(shots.shoot(s.name, [this] { frame(); }));
        TearDown();
        SetUp();
    }
}

TEST_F(BossHoldTest, NoStepOrHintOpensDuringABossFightItWaitsForItsEnd) {
    struct Case {
        const char* name;
        int guideId;
        /// What would open a step or hint, done during the fight.
        std::function<void()> during;
        /// What brings it after the fight (null: it comes by itself).
        std::function<void()> after;
        int stringId; ///< of the step that comes then
    };
    auto earn = [](const BigNumInfo& cost) {
        return [cost] { GameData::sharedGameData()->AddMyCoinInMemory(cost.value * 2, cost.base); };
    };
    CannonData* cannons = CannonData::getInstance();
    const auto earnMainLevel = earn(cannons->getMainUpgradeCost());
    const auto earnViceCannon = earn(cannons->getViceCannonCost(1));
    const Case cases[] = {
        {"the step to the main cannon's level", 1, earnMainLevel, earnMainLevel, 267},
        {"the step to the first vice cannon", 3, earnViceCannon, earnViceCannon, 269},
        {"the welcome-back hint", 10, [this] { layer_->ShowGetOfflineAwardGuide(); }, nullptr, 273},
        {"the gods step after a free crystal", 10,
         [this] {
             GameData::sharedGameData()->setHaveDiamondGuide(true);
             GameData::sharedGameData()->AddCrystalNum(1);
             layer_->ShowDiamondGuide(); // as the crystal gift's claim calls it
         },
         nullptr, 309},
        {"the tutorial's closing word after its first god", 10004,
         [this] {
             GodData::sharedCache()->AddGodLevel(1);
             layer_->ShowTutorialEnd(); // as the first summon calls it
         },
         nullptr, GameLayer::kTutorialEndString},
        {"the vice step inside a screen the player opened", 6,
         [this, earnViceCannon] {
             earnViceCannon();
             tapUpgradeButton();
             ASSERT_NE(screen(), nullptr);
         },
         nullptr, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::sharedGameData()->SetGuideId(c.guideId);
        BattleProgress::setGuideFlag(8); // not the tutorial's first boss, which ends its early steps
        ASSERT_NE(quietBattle(), nullptr);
        ASSERT_NE(callBoss(), nullptr);
        ASSERT_TRUE(layer_->bossFightRuns());
        c.during();
        run(1.0f);
        EXPECT_EQ(GuideLayer::getCurrent(), nullptr) << "nothing over the fight";

        catchTheBoss();
        if (c.after) c.after();
        run(0.5f);
        GuideLayer* g = GuideLayer::getCurrent();
        ASSERT_NE(g, nullptr) << "once the fight is over";
        EXPECT_EQ(g->getText(), std::string(LoadString(c.stringId)));
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace hudtest
