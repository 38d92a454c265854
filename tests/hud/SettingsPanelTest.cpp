// The settings panel in the real battle, through the same input path as the
// mouse and the keyboard: the gear opens it; its switches change music,
// effects and hold-to-fire alone, store them and tell the round sound
// button; the replay button brings the hints back; its close button and
// Back close it (Back asks nothing more); no tap reaches the battle beneath;
// it follows a resize; and after a restart the panel and the round button
// show what is stored from the first frame.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"

#include "progress/BattleProgress.h"
#include "progress/SettingsData.h"
#include "ui/SettingsLayer.h"
#include "ui/VoButton.h"
#include "ui/guide/FreeGiftLayer.h"

#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"

namespace hudtest {
namespace {

// Works the panel with taps, Back and raw touches, then compares three places that must agree: the
// running values in Config, the stored values in the save, and the pictures on the buttons. A test
// usually gets past the tutorial, starts a quiet battle and opens the panel from the gear. The
// panel is a child of the game scene found by its tag, so panel() looks it up afresh and gives
// null once it has closed. A SettingsLayer pointer is good only until then, and must be fetched
// again after reopening.
class SettingsPanelTest : public HudTest {
protected:
    // Null when nothing carries the tag, or when what carries it is not a SettingsLayer.
    SettingsLayer* panel() const {
        return dynamic_cast<SettingsLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_SETTINGS));
    }
    // Goes through a real tap, so the result is null if the gear did not answer; callers assert on
    // it before use.
    SettingsLayer* openPanel() {
        tapNode(fields().hud.settingsButton);
        return panel();
    }
    // The frame a button shows now. A null item, an item that is no VoButton, or an image that is
    // no Sprite gives null instead of a crash.
    static kelp::SpriteFrame* frameOf(const kelp::MenuItem* item) {
        auto* button = dynamic_cast<const VoButton*>(item);
        auto* image = button ? dynamic_cast<kelp::Sprite*>(button->getNormalImage()) : nullptr;
        return image ? image->getSpriteFrame() : nullptr;
    }
    // Frames are compared by pointer, so a match means that the button shows this very frame from
    // the cache.
    static kelp::SpriteFrame* named(const char* name) {
        return kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    static const char* switchShown(bool on) { return on ? "switch_on.png" : "switch_off.png"; }
    kelp::SpriteFrame* soundButtonFrame() const { return frameOf(fields().hud.soundButton); }
    // A running count kept outside the layer, so a test compares it before and after and does not
    // expect zero.
    int shots() const { return GameLayer::runCounts().mainShots; }
};

TEST_F(SettingsPanelTest, TheGearOpensThePanelWithTheStoredSwitches) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(fields().hud.settingsButton, nullptr);
    // Read before opening as well, so that the false below is known to come from the panel.
    EXPECT_TRUE(layer_->isJustGameLayer());
    SettingsLayer* p = openPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(layer_->isJustGameLayer()) << "tutorial steps and automatic dialogs wait for it";
    // This test changes no setting, so all three switches show the on state that the battle
    // started with.
    EXPECT_EQ(frameOf(p->getMusicSwitch()), named("switch_on.png"));
    EXPECT_EQ(frameOf(p->getEffectsSwitch()), named("switch_on.png"));
    EXPECT_EQ(frameOf(p->getHoldSwitch()), named("switch_on.png"));
    // A second tap on the gear cannot reach it under the panel: still one.
    tapNode(fields().hud.settingsButton);
    // Children are counted by type, since a lookup by tag would return one panel even if there
    // were two. Each match adds 1 and each other child adds 0.
    size_t panels = 0;
    for (kelp::Node* c : layer_->getGameScene()->getChildren()) panels += dynamic_cast<SettingsLayer*>(c) != nullptr;
    EXPECT_EQ(panels, 1u);
}

TEST_F(SettingsPanelTest, EachSwitchChangesItsOwnSettingStoresItAndTheSoundButtonAgrees) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    SettingsLayer* p = openPanel();
    ASSERT_NE(p, nullptr);

    // Music off, effects on: the round button still shows sound.
    tapNode(p->getMusicSwitch());
    EXPECT_FALSE(Config::isMusicOn());
    EXPECT_TRUE(Config::isSoundOn());
    // The fallback is the opposite of the expected value, so a key that was never written reads
    // true and fails. The reads of "sound" and "holdtofire" below work the same way.
    EXPECT_FALSE(save().getBoolForKey("music", true));
    EXPECT_EQ(frameOf(p->getMusicSwitch()), named("switch_off.png"));
    // The round button shows sound while either music or effects are on, and silence only when
    // both are off.
    EXPECT_EQ(soundButtonFrame(), named("soundOpen.png"));
    // Cleared so that the count below holds the click of the next tap alone.
    audio_->clear();
    // This tap also turns hold-to-fire off, which is checked further down.
    tapNode(p->getHoldSwitch()); // any button's click is an effect
    EXPECT_EQ(soundsOf(kClickSound), 1u) << "effects play with the music off";

    // Effects off as well: now the round button shows silence.
    tapNode(p->getEffectsSwitch());
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_FALSE(save().getBoolForKey("sound", true));
    EXPECT_EQ(soundButtonFrame(), named("soundClose.png"));
    // Still off from the earlier tap, so the effects switch did not touch it.
    EXPECT_FALSE(Config::isHoldToFire());
    EXPECT_FALSE(save().getBoolForKey("holdtofire", true));
    EXPECT_EQ(frameOf(p->getHoldSwitch()), named("switch_off.png"));

    // Music back alone: no effect is heard, the button shows sound again.
    audio_->clear();
    tapNode(p->getMusicSwitch());
    EXPECT_TRUE(Config::isMusicOn());
    EXPECT_FALSE(Config::isSoundOn());
    // The tap changed the music but made no click, because effects are still off.
    EXPECT_EQ(soundsOf(kClickSound), 0u);
    EXPECT_EQ(soundButtonFrame(), named("soundOpen.png"));

    // The round button over the panel's choice: with any sound on, both go.
    tapNode(p->getCloseButton());
    // The panel has to be gone first, since under it the round button gets no taps.
    ASSERT_EQ(panel(), nullptr);
    // Starts from music on and effects off. One tap turns both off, and the next turns both on;
    // the earlier mixture does not come back.
    tapNode(fields().hud.soundButton);
    EXPECT_FALSE(Config::isMusicOn());
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_EQ(soundButtonFrame(), named("soundClose.png"));
    tapNode(fields().hud.soundButton);
    EXPECT_TRUE(Config::isMusicOn());
    EXPECT_TRUE(Config::isSoundOn());
    // The old panel is gone, so the pointer is replaced; the new panel must show what the round
    // button set.
    p = openPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(frameOf(p->getMusicSwitch()), named("switch_on.png"));
    EXPECT_EQ(frameOf(p->getEffectsSwitch()), named("switch_on.png"));
}

TEST_F(SettingsPanelTest, TheReplayButtonBringsTheHintsBack) {
    pastTutorial();
    // Marks three hints as already seen before the battle starts. The third flag runs the other
    // way: true means that the hint is still to be shown.
    BattleProgress::setGuideIdFlag(BattleProgress::kTreasureHintFlag);
    BattleProgress::setOfflineGuideShown();
    GameData::sharedGameData()->SetShowMainCannonSmallGuide(false);
    ASSERT_NE(quietBattle(), nullptr);
    SettingsLayer* p = openPanel();
    ASSERT_NE(p, nullptr);
    tapNode(p->getReplayHintsButton());
    EXPECT_TRUE(p->hintsReplayed());
    EXPECT_EQ(frameOf(p->getReplayHintsButton()), named("btn_hints_done.png"));
    EXPECT_FALSE(BattleProgress::isGuideIdFlagSet(BattleProgress::kTreasureHintFlag));
    EXPECT_FALSE(BattleProgress::isOfflineGuideShown());
    EXPECT_TRUE(GameData::sharedGameData()->IsShowMainCannonSmallGuide());
    // Replay clears the hint flags but must leave the guide id where pastTutorial() put it.
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 10) << "the tutorial's steps are not run again";
}

TEST_F(SettingsPanelTest, ItsCloseButtonAndBackCloseItAndNothingBeneathSeesThem) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(0.5f); // Back is honoured 0.3 s after the battle starts
    struct Case {
        const char* name;
        bool byBack;
    };
    // Each round opens its own panel, so the second also shows that the gear works again after a
    // close.
    for (const Case c : {Case{"close button", false}, Case{"Back", true}}) {
        SCOPED_TRACE(c.name);
        SettingsLayer* p = openPanel();
        ASSERT_NE(p, nullptr);
        if (c.byBack) {
            // The key press is followed by a frame, in which the battle gets to act on it.
            input_.pressBack();
            frame();
        } else {
            tapNode(p->getCloseButton());
        }
        EXPECT_EQ(panel(), nullptr);
        EXPECT_FALSE(layer_->isGiftDialogShown()) << "Back closed the panel and asked nothing";
        EXPECT_TRUE(layer_->isJustGameLayer());
    }
    // With the panel gone, Back asks about leaving as before.
    input_.pressBack();
    frame();
    EXPECT_TRUE(layer_->isGiftDialogShown());
}

TEST_F(SettingsPanelTest, ItHoldsTheInputAndTheBattlesOwnDialogsWaitForIt) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // The value without a panel, so that the true below can only come from opening it.
    EXPECT_FALSE(layer_->gameHoldsInput());
    ASSERT_NE(openPanel(), nullptr);
    EXPECT_TRUE(layer_->gameHoldsInput()) << "the boss's countdown holds while it is open";
    // A gift the battle hands out meanwhile waits in the line.
    layer_->openGiftDialog(FreeGiftLayer::kFreeCoins);
    // A full second without the gift, against 0.2 s after the close, shows that the panel holds it
    // back and not a slow queue.
    run(1.0f);
    EXPECT_FALSE(layer_->isGiftDialogShown());
    EXPECT_NE(panel(), nullptr);
    tapNode(panel()->getCloseButton());
    run(0.2f);
    EXPECT_TRUE(layer_->isGiftDialogShown()) << "and opens once the panel is closed";
}

TEST_F(SettingsPanelTest, NoTapOrHeldPressReachesTheBattleBeneath) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(openPanel(), nullptr);
    // Taken with the panel already open, so the shots counted from here on could only come from
    // the touches below.
    const int before = shots();
    // Open water outside the panel, a held press, the upgrade tab, the sound button.
    tapAt(kelp::Vec2(880, 300));
    // Held for a second with hold-to-fire on, so a press that got through would have time to fire.
    input_.touchDown(kelp::Vec2(120, 420));
    run(1.0f);
    input_.touchUp(kelp::Vec2(120, 420));
    frame();
    EXPECT_EQ(shots(), before);
    EXPECT_FALSE(layer_->isPressHeld());
    tapNode(fields().hud.upgradeMenu->getChildren().front());
    EXPECT_FALSE(layer_->getGameScene()->getChildByTag(GameLayer::TAG_UPGRADE));
    tapNode(fields().hud.soundButton);
    // Had the tap reached the round button, one press would have turned both off.
    EXPECT_TRUE(Config::isSoundOn());
    EXPECT_TRUE(Config::isMusicOn());
    // Taps outside the panel do not close it either.
    EXPECT_NE(panel(), nullptr);
}

TEST_F(SettingsPanelTest, ItStaysCentredAndInsideAWindowThatChangesShape) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    SettingsLayer* p = openPanel();
    ASSERT_NE(p, nullptr);
    // One panel stays open through every shape, so each resize starts from the layout that the
    // last one left.
    for (const testsupport::WindowShape& shape : testsupport::kWindowShapes) {
        SCOPED_TRACE(shape.name);
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        frame();
        const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
        kelp::Node* node = p->getDialogNode();
        EXPECT_FLOAT_EQ(node->getPositionX(), win.width / 2);
        EXPECT_FLOAT_EQ(node->getPositionY(), win.height / 2);
        // Every button lies inside the window.
        const kelp::MenuItem* buttons[] = {p->getMusicSwitch(), p->getReplayHintsButton(), p->getCloseButton()};
        for (const kelp::MenuItem* item : buttons) {
            ASSERT_NE(item, nullptr);
            const kelp::Size& s = item->getContentSize();
            // Two opposite corners are converted to world positions, which takes in any scale or
            // offset of the parents; the content size alone would not.
            const kelp::Vec2 lo = item->convertToWorldSpace(kelp::Vec2(0, 0));
            const kelp::Vec2 hi = item->convertToWorldSpace(kelp::Vec2(s.width, s.height));
            EXPECT_GE(lo.x, 0.0f);
            EXPECT_GE(lo.y, 0.0f);
            EXPECT_LE(hi.x, win.width);
            EXPECT_LE(hi.y, win.height);
        }
        // Its buttons still answer there.
        const bool hold = Config::isHoldToFire();
        tapNode(p->getHoldSwitch());
        EXPECT_EQ(Config::isHoldToFire(), !hold);
    }
}

TEST_F(SettingsPanelTest, TheGearIsInsideTheWindowAndClearOfEveryOtherControlAtEveryShape) {
    // Taking the smaller corner and the absolute size keeps the box valid for a mirrored node.
    // Corners at x 300 and 260 give a box from 260 with width 40, not one of width -40.
    auto box = [](const kelp::Node* n) {
        const kelp::Size& s = n->getContentSize();
        const kelp::Vec2 lo = n->convertToWorldSpace(kelp::Vec2(0, 0));
        const kelp::Vec2 hi = n->convertToWorldSpace(kelp::Vec2(s.width, s.height));
        return kelp::Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
    };
    for (const testsupport::WindowShape& shape : testsupport::kWindowShapes) {
        SCOPED_TRACE(shape.name);
        // Each shape gets a battle started in it, not a resized one, so this covers the first
        // layout; the test before it covers resizing.
        TearDown();
        SetUp();
        busyBattle(shape);
        const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
        const kelp::Rect gear = box(fields().hud.settingsButton);
        EXPECT_GE(gear.getMinX(), 0.0f);
        // The gear may dip up to 4 units into the bottom row.
        EXPECT_GE(gear.getMinY(), ScreenLayout::kBottomBarTop - 4.0f) << "above the bottom row";
        EXPECT_LE(gear.getMaxX(), win.width);
        EXPECT_LE(gear.getMaxY(), win.height);
        size_t others = 0;
        // Walks all running menus, not a fixed list, so a control added later is checked against
        // the gear too.
        for (const kelp::Menu* menu : kelp::Menu::getRunningMenus()) {
            // A menu can be hidden through a parent, so the whole chain above it counts.
            if (!menu->isVisibleInTree()) continue;
            for (const kelp::Node* child : menu->getChildren()) {
                // The gear would overlap itself, and a hidden control cannot be covered.
                if (child == fields().hud.settingsButton || !child->isVisible()) continue;
                if (!dynamic_cast<const kelp::MenuItem*>(child)) continue;
                ++others;
                EXPECT_FALSE(gear.intersectsRect(box(child)))
                    << "the gear at " << testsupport::describe(gear) << " covers a control at "
                    << testsupport::describe(box(child));
            }
        }
        // At least six other controls must have been compared; otherwise an empty screen would
        // pass.
        EXPECT_GT(others, 5u);
    }
}

TEST_F(SettingsPanelTest, AfterARestartThePanelAndTheRoundButtonShowWhatIsStored) {
    // The flags stand in the order effects, music, hold, and roundButton is the frame expected for
    // that pair of sounds.
    struct Case {
        const char* name;
        bool effects, music, hold;
        const char* roundButton;
    };
    const Case cases[] = {
        {"all on", true, true, true, "soundOpen.png"},
        {"music off, effects on", true, false, true, "soundOpen.png"},
        {"effects off, music on", false, true, false, "soundOpen.png"},
        {"both off", false, false, false, "soundClose.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pastTutorial();
        // Written straight to the save and not through the switches, so the battle can learn them
        // only by loading.
        SettingsData::storeSound(c.effects);
        SettingsData::storeMusic(c.music);
        SettingsData::storeHoldToFire(c.hold);
        reopen(); // the game quits and starts again
        pastTutorial();
        // Loads the stored values into Config, and has to come before the battle, whose round
        // button is checked as soon as it starts.
        Config::loadGameConfig();
        ASSERT_NE(quietBattle(), nullptr);
        // Checked before the panel opens, so the button must be right by itself and not because
        // the panel refreshed it.
        EXPECT_EQ(soundButtonFrame(), named(c.roundButton));
        SettingsLayer* p = openPanel();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(frameOf(p->getMusicSwitch()), named(switchShown(c.music)));
        EXPECT_EQ(frameOf(p->getEffectsSwitch()), named(switchShown(c.effects)));
        EXPECT_EQ(frameOf(p->getHoldSwitch()), named(switchShown(c.hold)));
        EXPECT_EQ(Config::isHoldToFire(), c.hold);
    }
}

} // namespace
} // namespace hudtest
