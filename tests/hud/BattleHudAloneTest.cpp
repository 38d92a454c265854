// The HUD without a battle: a fake battle layer (a plain node the HUD's
// pieces go into, with a door that records what the HUD asks), a fresh
// save and the generated content. The stage-progress bar's states, the
// upgrade-screen button's tab by tutorial step and the button kept when the
// screen cannot open, the sound switch, one tip at a time, and the panels and
// button following a window that changes shape.
#include "battle/BattleHud.h"
#include "battle/ScreenLayout.h"

#include "progress/GameData.h"
#include "progress/SettingsData.h"
#include "support/ContentTestSupport.h"
#include "support/FakeBattleUi.h"
#include "ui/VoButton.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/Scene.h"
#include "kelp/ui/Label.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"
#include "media/Config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// The door of the HUD over a plain layer. Outside an anonymous namespace:
/// the fixture holds one.
struct BattleHudFakeBattle : BattleHud::Battle, ScreenLayout::Battle {
    // getWinSize returns a reference to this field, so a test changes the window by writing here;
    // the HUD's pieces move only when they are told to follow.
    kelp::Size window{960.0f, 540.0f};
    kelp::RefPtr<kelp::Node> layer{kelp::Node::create()};
    testsupport::FakeBattleUi ui;
    // When false, both the upgrade screen and the settings panel are refused, as if there were no
    // scene to put them in.
    bool sceneThere = true;
    // The screen is added to no scene here, so this reference is what keeps it alive for the test
    // to inspect. It must be dropped before the loaded content is released.
    kelp::RefPtr<kelp::Node> openedScreen;
    bool bossCaught = false;
    int soundOffs = 0;
    int creditTaps = 0;

    const kelp::Size& getWinSize() const override { return window; }
    void addToBattleLayer(kelp::Node* node, int z, int tag) override {
        // A piece without a tag goes through the addChild that takes none, so the invalid value is
        // never passed on as if it were a real tag.
        if (tag == kelp::Node::INVALID_TAG) {
            layer->addChild(node, z);
        } else {
            layer->addChild(node, z, tag);
        }
    }
    bool hasBattleLayerChild(int tag) const override { return layer->getChildByTag(tag) != nullptr; }
    void removeBattleLayerChild(int tag) override { layer->removeChildByTag(tag, true); }
    BattleUi& hudUi() override { return ui; }
    bool openUpgradeScreen(kelp::Node* screen) override {
        // A refusal leaves openedScreen as it was, so a test must clear it first to tell a refusal
        // from an earlier success.
        if (!sceneThere) return false;
        openedScreen = kelp::RefPtr<kelp::Node>(screen);
        return true;
    }
    bool isBossCatched() const override { return bossCaught; }
    void hudSoundGoingOff() override { ++soundOffs; }
    void onShowHuaFei(kelp::Ref*) override { ++creditTaps; }
    bool openSettingsPanel(SettingsLayer::Host&) override {
        // Counted before the answer is given, so a refused request is recorded too.
        ++settingsOpened;
        return sceneThere;
    }
    int settingsOpened = 0;

    // The layout gets no panel or menu from this battle, so it has to work with null for all
    // three.
    const kelp::Node* layoutMainPanel() const override { return nullptr; }
    const kelp::Node* layoutVicePanel() const override { return nullptr; }
    const kelp::Node* layoutUpgradeMenu() const override { return nullptr; }
};

class BattleHudAloneTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        // The skip returns before root_ is made. Teardown reads the empty root_ as a sign that
        // nothing was loaded and there is nothing to undo.
        if (!testsupport::exists(testsupport::resource("Images/Game/BattleObject1.plist"))) {
            GTEST_SKIP() << "content not generated";
        }
        root_ = std::make_unique<testsupport::ContentRoot>();
        kelp::FileUtils::getInstance().addSearchPath("Images/Font");
        kelp::Director::getInstance()->reset();
        // The loading steps run before any piece is built, because the HUD draws on the loaded
        // sprite frames.
        testsupport::runLoadingSteps();
        // Step 10 is one at which the upgrade button opens the first tab and moves no tutorial
        // step, so tests start clear of the guided taps.
        GameData::sharedGameData()->SetGuideId(10);
        hud = std::make_unique<BattleHud>(battle, screen);
        hud->buildProgressHolder(1028);
        hud->buildBackground();
        hud->buildTopBar(1, BigNumInfo{5.0f, 0}, 3);
        hud->buildEdges();
        hud->buildCreditButton();
        hud->ShowCannonUpgradeInfo();
    }
    void TearDown() override {
        if (root_) {
            // The HUD goes first, while the layer holding its pieces still stands. The layer's
            // children and the opened screen follow, then the director is reset, and only then is
            // the content they drew from released. The content root goes last.
            hud.reset();
            battle.layer->removeAllChildrenWithCleanup(true);
            battle.openedScreen = kelp::RefPtr<kelp::Node>();
            kelp::Director::getInstance()->reset();
            testsupport::releaseLoadedContent();
            root_.reset();
        }
        testsupport::ProgressTest::TearDown();
    }

    const HudWidgets& w() const { return hud->widgets(); }

    // The order of these members matters: screen is built from battle, and the HUD from both, so
    // battle must come first. Destruction runs the other way round.
    BattleHudFakeBattle battle;
    ScreenLayout screen{battle};
    std::unique_ptr<BattleHud> hud;
    std::unique_ptr<testsupport::ContentRoot> root_;
};

TEST_F(BattleHudAloneTest, TheProgressBarCountsToAHundredAndShowsOnlyWhenAsked) {
    ASSERT_NE(w().hpBar, nullptr) << "the edge furniture makes the bar";
    ASSERT_NE(w().hpContainer, nullptr);
    EXPECT_TRUE(w().hpContainer->isVisible());

    // Hiding first makes the next call meaningful: ShowHp with false must update the percentage
    // without bringing the bar back.
    hud->HideHp();
    hud->ShowHp(false, 40); // a hit while the boss is coming: refreshed, still hidden
    EXPECT_FLOAT_EQ(w().hpBar->getPercentage(), 40.0f);
    EXPECT_FALSE(w().hpContainer->isVisible());
    // The value is clamped, so 250 fills the bar to 100, and the true flag shows it again.
    hud->ShowHp(true, 250); // more counted than the budget
    EXPECT_FLOAT_EQ(w().hpBar->getPercentage(), 100.0f);
    EXPECT_TRUE(w().hpContainer->isVisible());
    hud->ShowHp(true, 0); // a new stage
    EXPECT_FLOAT_EQ(w().hpBar->getPercentage(), 0.0f);
}

TEST_F(BattleHudAloneTest, TheUpgradeButtonOpensTheStepsTabAndStaysWhenTheScreenCannotShow) {
    struct Case {
        int guideId;
        int tab;       ///< the tab the screen opens on
        int guideThen; ///< the step after the tap
    };
    // Steps 1, 5 and 10002 are waiting for this tap and move on by one. Steps 6 and 10003, which
    // two of them lead to, open the same tabs but stay, so a repeated tap does not skip a step.
    // Step 10 stands for no guided tap: first tab, no change.
    const Case cases[] = {
        {1, 0, 2}, {5, 1, 6}, {10002, 2, 10003}, {6, 1, 6}, {10003, 2, 10003}, {10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guideId);
        GameData::sharedGameData()->SetGuideId(c.guideId);
        // The case before left the button hidden, so it is brought back here; otherwise the
        // visibility check below would pass without the tap doing anything.
        hud->ShowRightLeftBtn();
        // Cleared so that the screen of the case before cannot pass for this one's.
        battle.openedScreen = kelp::RefPtr<kelp::Node>();
        hud->ShowUpgradeLayer();
        auto* opened = dynamic_cast<UpgradeLayer*>(battle.openedScreen.get());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->getCurrentTab(), c.tab);
        EXPECT_EQ(GameData::sharedGameData()->getGuideId(), c.guideThen);
        EXPECT_FALSE(w().upgradeMenu->isVisible()) << "the button hides under the screen";
    }

    // Nowhere to show the screen: the button stays, or the player loses it.
    battle.sceneThere = false;
    battle.openedScreen = kelp::RefPtr<kelp::Node>();
    hud->ShowRightLeftBtn();
    hud->ShowUpgradeLayer();
    EXPECT_EQ(battle.openedScreen.get(), nullptr);
    EXPECT_TRUE(w().upgradeMenu->isVisible());
}

TEST_F(BattleHudAloneTest, TheSoundSwitchTurnsBothOffAndOnAgain) {
    // Both switches are put on first, so the first tap is known to be the one that turns the sound
    // off.
    Config::switchSoundOn();
    Config::switchMusicOn();
    hud->onSettingTalk();
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_EQ(battle.soundOffs, 1) << "the coin rush's loop is told before the sound goes";
    hud->onSettingTalk();
    EXPECT_TRUE(Config::isSoundOn());
    // Still one: turning the sound on again does not send the notice.
    EXPECT_EQ(battle.soundOffs, 1);
}

TEST_F(BattleHudAloneTest, TheSoundButtonShowsTheStoredSwitchFromTheFirstFrame) {
    // Gives null for a missing button or for an image that is not a sprite, so the comparisons
    // below fail instead of crashing.
    const auto frameOf = [](VoButton* button) -> kelp::SpriteFrame* {
        auto* image = button ? dynamic_cast<kelp::Sprite*>(button->getNormalImage()) : nullptr;
        return image ? image->getSpriteFrame() : nullptr;
    };
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    for (const bool storedOn : {false, true}) {
        SCOPED_TRACE(storedOn);
        // A restart: the switch read back from the save, then the HUD built.
        SettingsData::storeSound(storedOn);
        SettingsData::storeMusic(storedOn);
        // The stored values reach Config through the load, as at a start of the game. The HUD must
        // be built after it, since the picture is checked before any tap.
        Config::loadGameConfig();
        BattleHud fresh(battle, screen);
        // The edges alone are enough here, as they include the sound button.
        fresh.buildEdges();
        VoButton* button = fresh.widgets().soundButton;
        ASSERT_NE(button, nullptr);
        const char* shown = storedOn ? "soundOpen.png" : "soundClose.png";
        const char* other = storedOn ? "soundClose.png" : "soundOpen.png";
        // Frames are compared by pointer, so the button must show the very object that the cache
        // holds under this name.
        EXPECT_EQ(frameOf(button), frames->getSpriteFrameByName(shown));
        // The first tap turns it to the other state, and the picture with it.
        fresh.onSettingTalk();
        EXPECT_EQ(Config::isSoundOn(), !storedOn);
        EXPECT_EQ(frameOf(button), frames->getSpriteFrameByName(other));
    }
}

TEST_F(BattleHudAloneTest, OneTipAtATimeAndItGoesAfterItsSecond) {
    hud->ShowTip(1, 3.0f);
    ASSERT_NE(battle.layer->getChildByTag(BattleHud::kTipTag), nullptr);
    // Taken with the first tip already up, so an equal count later means that the second added
    // nothing, not even an untagged node.
    const size_t children = battle.layer->getChildren().size();
    hud->ShowTip(2, 9.0f);
    EXPECT_EQ(battle.layer->getChildren().size(), children) << "a second tip while one shows is dropped";
    // The tip's time is run by the screen layout, not by the HUD or the director, so one call with
    // a full second is enough to end it.
    screen.updateBanners(1.0f);
    EXPECT_EQ(battle.layer->getChildByTag(BattleHud::kTipTag), nullptr);
    hud->ShowTip(2, 9.0f);
    EXPECT_NE(battle.layer->getChildByTag(BattleHud::kTipTag), nullptr) << "the board is free again";
}

TEST_F(BattleHudAloneTest, ThePanelsAndTheButtonFollowAWindowThatChangesShape) {
    const kelp::Vec2 plateBefore = w().stageLabelPlate->getPosition();
    for (const kelp::Size& to : {kelp::Size(960.0f, 720.0f), kelp::Size(960.0f, 411.0f), kelp::Size(960.0f, 540.0f)}) {
        SCOPED_TRACE(to.height);
        // The change is measured from the window of the step before and must be worked out before
        // the new size is stored. The three steps give 180, -309 and 129, which add up to zero.
        const float dy = to.height - battle.window.height;
        battle.window = to;
        // Top-anchored pieces are shifted by the difference, while followWindow places the panels,
        // the button and the background from the new size. Both calls are needed after a change.
        screen.followTopEdge(dy);
        hud->followWindow();
        EXPECT_FLOAT_EQ(w().cannonUpgradeInfo->getPositionY(), to.height - 104.0f);
        EXPECT_FLOAT_EQ(w().viceCannonUpgradeInfo->getPositionY(), to.height - 172.0f);
        // It is the item inside the menu that is moved, so the position is read from the first
        // child and not from the menu.
        EXPECT_EQ(w().upgradeMenu->getChildren().front()->getPosition(), screen.upgradeButtonPosition());
        EXPECT_FLOAT_EQ(w().background->getPositionY(), to.height / 2);
        EXPECT_FLOAT_EQ(w().background->getScale(), ScreenLayout::coverScale(to));
        EXPECT_FLOAT_EQ(w().stageLabelPlate->getPositionY(), to.height - 90.0f) << "top-anchored";
    }
    // Shifts add up, so one missed or applied twice would leave the plate off its starting place.
    // Whole-number steps allow an exact comparison.
    EXPECT_EQ(w().stageLabelPlate->getPosition(), plateBefore) << "back where it began";
}
