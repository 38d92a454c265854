// The autoplay bot in the headless director: from the title through the
// input path only, its choice of taps, and the summary line.
#include "support/HudTestSupport.h"

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "app/StartLayer.h"
#include "battle/objects/Laser.h"
#include "ui/SettingsLayer.h"
#include "ui/VoButton.h"

#include "kelp/ui/Menu.h"

#include <regex>

namespace hudtest {
namespace {

// Runs the bot against a live game and judges it by its own tap counters and by what changes in
// the save, the cannons and the run counts. One test starts at the title and lets the bot make the
// battle; most others pass the tutorial, ask for a quiet battle and lay out fish, coins or levels
// by hand. The bot is then started on the fixture's input_ and time is stepped with run or
// runUntil, so a state the bot must not see has to be arranged before start. The bot is reached
// through static calls and outlives a test body, which is why teardown stops it.
class AutoplayTest : public HudTest {
protected:
    void TearDown() override {
        // The bot was handed the fixture's input_, so it is stopped before the base class takes
        // the fixture down. Tests that never start a bot come through here too.
        Autoplay::stop();
        HudTest::TearDown();
    }

    /// The real game scene with its title layer, as the loading scene leaves it.
    void runTitle() {
        kelp::Scene* scene = GameScene::scene();
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_NE(scene, nullptr);
        kelp::Director::getInstance()->runWithScene(scene);
        frame();
    }
};

TEST_F(AutoplayTest, PlaysFromTheTitleThroughTheInputPath) {
    runTitle();
    Autoplay* bot = Autoplay::start(input_);
    // The battle layer appears only after the title is answered, so this waits for the result of
    // the bot's tap and gives up after three seconds of game time.
    ASSERT_TRUE(runUntil([] { return GameLayer::getInstance() != nullptr; }, 3.0f));
    EXPECT_EQ(bot->getStartTaps(), 1);
    // This battle came from the title, not from a quietBattle call, so the fixture's pointer is
    // set by hand.
    layer_ = GameLayer::getInstance();

    // The counts after this run are checked against floors, not exact values, so the course of
    // play may vary without failing the test.
    run(90.0f);
    EXPECT_GT(bot->getShotTaps(), 100);
    EXPECT_GT(GameLayer::runCounts().fishCaught, 10);
    EXPECT_GT(CannonData::getInstance()->getMainCannonInfo().level, 1) << "bought main cannon levels";
    EXPECT_GE(CannonData::getInstance()->getViceCannonLevel(1), 1) << "built a vice cannon";
    // The two checks above already need one purchase each, since the main cannon starts at level
    // 1; more than two means the bot went on buying.
    EXPECT_GT(bot->getPurchaseTaps(), 2);
    // A touch may still be down when the run ends, provided the bot is there to lift it. The check
    // fails only for a touch held with no bot.
    EXPECT_FALSE(input_.isTouchDown() && !Autoplay::getInstance());
}

TEST_F(AutoplayTest, NeverTapsAControlWhenItShoots) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // A fish right under the main panel's buy button.
    CannonUpgradeInfoNode* panel = mainPanel();
    const kelp::Size s = panel->getUpgradeItem()->getContentSize();
    // Half the item's size is its centre in its own space; the conversion gives the world point at
    // which both the control check and the fish are placed.
    const kelp::Vec2 onButton = panel->getUpgradeItem()->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    EXPECT_TRUE(Autoplay::isOverControl(layer_, onButton));
    EXPECT_FALSE(Autoplay::isOverControl(layer_, kelp::Vec2(600, 300)));
    Fish* hidden = placeFish(7, onButton);
    ASSERT_NE(hidden, nullptr);
    // A shot at the hidden fish would land on the buy button, so an unchanged level shows that no
    // such tap got through.
    const int level = CannonData::getInstance()->getMainCannonInfo().level;
    Autoplay* bot = Autoplay::start(input_);
    run(1.0f);
    EXPECT_EQ(bot->getShotTaps(), 0) << "the only fish is under a button";
    EXPECT_EQ(CannonData::getInstance()->getMainCannonInfo().level, level);
    EXPECT_TRUE(panel->getIsExpanded());

    // The second fish stands at the point found free of controls above. It proves that the bot was
    // able to shoot all along and that the zero before came from the button.
    Fish* open = placeFish(7, kelp::Vec2(600, 300));
    ASSERT_NE(open, nullptr);
    run(0.5f);
    EXPECT_GT(bot->getShotTaps(), 0);
}

TEST_F(AutoplayTest, GatheredControlsAnswerAsEveryItemDoes) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // What each item says of the point itself, the way the bot once asked it.
    auto itemSays = [this](const kelp::Vec2& p) {
        for (const kelp::Menu* menu : kelp::Menu::getRunningMenus()) {
            bool under = false;
            // The walk starts at the menu itself and goes up to the root, so a menu at any depth
            // below the battle layer counts and one belonging to another branch is left out.
            for (const kelp::Node* n = menu; n; n = n->getParent()) under = under || n == layer_;
            if (!under || !menu->isVisibleInTree()) continue;
            for (const kelp::Node* child : menu->getChildren()) {
                auto* item = dynamic_cast<const kelp::MenuItem*>(child);
                // The menu has already been found visible through all its parents, so the item's
                // own flag is enough here. Children that are not menu items give null from the
                // cast and are passed over.
                if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(p)) return true;
            }
        }
        return false;
    };
    // With the vice panel shown and hidden, every point of a fine grid, edges included.
    const kelp::Size win = layer_->getWinSize();
    for (bool hidden : {false, true}) {
        if (hidden) layer_->getViceCannonUpgradeInfo()->setVisible(false);
        // Built inside the loop, after the panel is hidden, so the second pass compares controls
        // gathered from the changed tree.
        Autoplay::Controls controls(layer_);
        int on = 0;
        // A step of 2.5 is exact in binary, so the sums do not drift and the far edge is reached
        // when the size is a multiple of it. A window of 960 by 540 gives 385 by 217 points.
        for (float y = 0; y <= win.height; y += 2.5f) {
            for (float x = 0; x <= win.width; x += 2.5f) {
                const kelp::Vec2 p(x, y);
                const bool expected = itemSays(p);
                on += expected;
                ASSERT_EQ(controls.contain(p), expected) << x << "," << y << (hidden ? " vice panel hidden" : "");
            }
        }
        // Without this, two answers of "no" at every point would agree and the comparison would
        // prove nothing.
        EXPECT_GT(on, 100) << "the grid crosses the controls";
    }
}

TEST_F(AutoplayTest, ClosesTheSettingsPanelAndLeavesTheSwitchesAlone) {
    pastTutorial();
    // Put in a known state first, so that a stray tap on this switch would show in the check at
    // the end.
    Config::setHoldToFire(false);
    ASSERT_NE(quietBattle(), nullptr);
    tapNode(fields().hud.settingsButton);
    ASSERT_NE(layer_->getGameScene()->getChildByTag(GameLayer::TAG_SETTINGS), nullptr);
    // The gear is a control: the bot never shoots there.
    const kelp::Node* gear = fields().hud.settingsButton;
    const kelp::Size& s = gear->getContentSize();
    EXPECT_TRUE(Autoplay::isOverControl(layer_, gear->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2))));
    Autoplay* bot = Autoplay::start(input_);
    ASSERT_TRUE(runUntil([this] { return !layer_->getGameScene()->getChildByTag(GameLayer::TAG_SETTINGS); }, 3.0f));
    EXPECT_GE(bot->getPopupTaps(), 1);
    EXPECT_TRUE(Config::isSoundOn());
    EXPECT_TRUE(Config::isMusicOn());
    EXPECT_FALSE(Config::isHoldToFire());
    EXPECT_TRUE(layer_->isJustGameLayer());
}

TEST_F(AutoplayTest, BuysOnlyWhatItCanPay) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    Autoplay* bot = Autoplay::start(input_);
    run(1.0f);
    EXPECT_EQ(bot->getPurchaseTaps(), 0);
    // The price is read before the coins are added, and just that sum is given, so slot 1 becomes
    // affordable without a guess at its cost.
    const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(1);
    GameData::sharedGameData()->AddMyCoin(cost.value, cost.base);
    run(0.5f);
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 1) << "the unlock button of slot 1";
    EXPECT_GE(bot->getPurchaseTaps(), 1);
}

TEST_F(AutoplayTest, SummaryLineNamesProgressAndTheRun) {
    pastTutorial();
    GameData* data = GameData::sharedGameData();
    data->SetStageId(7);
    data->AddMyCoin(12.0f, 1);
    data->AddCrystalNum(1);
    CannonData* cannons = CannonData::getInstance();
    // The main cannon starts at level 1, so 44 more make the main=45 of the line. Slot 2 is raised
    // before slot 1, yet the line lists 1:12 first: the order is by slot, not by purchase.
    cannons->addMainCannonLevel(44);
    cannons->AddViceCannonLevel(2, 3);
    cannons->AddViceCannonLevel(1, 12);
    // runCounts gives a reference, so the counts are written straight in. Skill 2 is left alone
    // and must still appear, as 2:0.
    GameLayer::runCounts().fishCaught = 812;
    GameLayer::runCounts().bossesCaught = 5;
    GameLayer::runCounts().bossesEscaped = 1;
    GameLayer::runCounts().skillUses[0] = 3;
    GameLayer::runCounts().skillUses[1] = 2;
    GameLayer::runCounts().skillUses[3] = 1;
    const std::string line = Autoplay::summaryLine();
    // The coin text comes from the same formatter the game uses, so this test does not fix how big
    // numbers are spelt.
    EXPECT_EQ(line, "summary: stage=7 coins=" + GetBigNumInfoExp(data->GetMyCoin()) +
                        " crystals=1 main=45 vice=1:12,2:3 fish=812 bosses_caught=5 bosses_escaped=1"
                        " skills=0:3,1:2,2:0,3:1 shots=0");
    // The whole line must match, with nothing before or after. The vice list is optional as a
    // group, which allows a save without vice cannons.
    const std::regex form(R"(summary: stage=\d+ coins=\S+ crystals=\d+ main=\d+ vice=(\d+:\d+(,\d+:\d+)*)? fish=\d+ )"
                          R"(bosses_caught=\d+ bosses_escaped=\d+ skills=0:\d+,1:\d+,2:\d+,3:\d+ shots=\d+)");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

TEST_F(AutoplayTest, UsesTheSnipeStrikeAndTheLaserAtABossOnly) {
    pastTutorial();
    CannonData* cd = CannonData::getInstance();
    // Adding the difference lands on level 50 whatever the level was before.
    cd->addMainCannonLevel(50 - cd->getMainCannonLevel()); // skill 1 learnt
    GameData::sharedGameData()->SetStageId(100);           // nothing dies of a few shots
    ASSERT_NE(quietBattle(), nullptr);
    Autoplay* bot = Autoplay::start(input_);
    ASSERT_NE(placeFish(1, kelp::Vec2(600, 300)), nullptr);
    run(1.0f);
    EXPECT_EQ(bot->getSkillTaps(), 0) << "no boss, a quiet sea";

    layer_->createBoss(17, 51);
    BaseBoss* boss = fields().boss;
    ASSERT_NE(boss, nullptr);
    // With its actions stopped the boss stays where it is put, so the angle worked out later is
    // still the one the laser was aimed at.
    boss->getSprite()->stopAllActions();
    boss->getSprite()->setPosition(kelp::Vec2(650, 330));
    ASSERT_TRUE(runUntil([this] { return layer_->getSnipeLayer() != nullptr; }, 1.0f));
    EXPECT_GT(cd->GetMainCannonPurchasedSkillClickTime(), 0);
    // The laser is looked for only after the snipe layer has gone, which fixes the order of the
    // two skills.
    ASSERT_TRUE(runUntil([this] { return layer_->getSnipeLayer() == nullptr; }, 2.5f));
    // Then the laser, aimed at the boss.
    ASSERT_TRUE(runUntil([cd] { return cd->GetMainCannonSkillClickTime(1) > 0; }, 1.0f));
    ASSERT_TRUE(runUntil(
        [this] {
            // With no laser the cast gives null and the wait goes on; it ends once a laser exists
            // and has fired its last shot.
            auto* l = dynamic_cast<Laser*>(layer_->getLaser());
            return l && l->getShotsLeft() == 0;
        },
        1.0f));
    // From (480, 10) to (650, 330) is 170 across and 320 up, about 28 degrees off the vertical.
    const float toBoss = Laser::beamRotation(kelp::Vec2(480, 10), boss->getSprite()->getPosition());
    EXPECT_NEAR(layer_->getMainCannon()->getSprite()->getRotation(), toBoss, 3.0f);
    EXPECT_EQ(GameLayer::runCounts().skillUses[0], 1);
    EXPECT_EQ(GameLayer::runCounts().skillUses[1], 1);
}

TEST_F(AutoplayTest, AimsAChargedLaserAlongTheLineWithMostFish) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // Three fish on one line from the cannon, two scattered nearer it.
    const kelp::Vec2 base(480, 10);
    // The direction (0.5, 0.866) is 30 degrees off the vertical, which puts the fish near (605,
    // 227), (645, 296) and (685, 365). The two others lie to the left of the cannon, so aiming at
    // the nearest fish would miss this line.
    for (float k : {250.0f, 330.0f, 410.0f}) ASSERT_NE(placeFish(1, base + kelp::Vec2(0.5f, 0.866f) * k), nullptr);
    ASSERT_NE(placeFish(1, kelp::Vec2(260, 200)), nullptr);
    ASSERT_NE(placeFish(1, kelp::Vec2(400, 160)), nullptr);
    // The laser is started before the bot exists, so the single skill tap counted below is the
    // aiming one.
    layer_->useSkill(1);
    run(0.1f);
    Autoplay* bot = Autoplay::start(input_);
    ASSERT_TRUE(runUntil(
        [this] {
            auto* l = dynamic_cast<Laser*>(layer_->getLaser());
            return l && l->getShotsLeft() == 0;
        },
        1.0f));
    EXPECT_EQ(bot->getSkillTaps(), 1);
    EXPECT_NEAR(layer_->getMainCannon()->getSprite()->getRotation(), 30.0f, 0.5f);
}

TEST_F(AutoplayTest, StartsTheBoostsWhenTheSeaIsFull) {
    pastTutorial();
    CannonData* cd = CannonData::getInstance();
    cd->addMainCannonLevel(400 - cd->getMainCannonLevel()); // skills 2 and 3 learnt
    GameData::sharedGameData()->SetStageId(100);
    ASSERT_NE(quietBattle(), nullptr);
    // Eleven fish from x 150 to 750 in three shallow rows, one short of the number that sets the
    // boosts off.
    for (int i = 0; i < 11; ++i) ASSERT_NE(placeFish(1, kelp::Vec2(150 + 60 * i, 250 + 10 * (i % 3))), nullptr);
    Autoplay* bot = Autoplay::start(input_);
    run(1.0f);
    EXPECT_EQ(cd->GetMainCannonSkillClickTime(2), 0) << "eleven fish are not worth a boost";
    ASSERT_NE(placeFish(1, kelp::Vec2(480, 420)), nullptr);
    run(1.0f);
    EXPECT_GT(cd->GetMainCannonSkillClickTime(2), 0);
    EXPECT_GT(cd->GetMainCannonSkillClickTime(3), 0);
    // One tap for each of the two boosts: neither is tapped again while the sea stays full.
    EXPECT_EQ(bot->getSkillTaps(), 2);
}

TEST_F(AutoplayTest, SummaryWithoutViceCannons) {
    const std::string line = Autoplay::summaryLine();
    // The spaces in the pattern matter: they show that the vice list is empty and not merely cut
    // short.
    EXPECT_NE(line.find(" vice= fish=0 "), std::string::npos) << line;
}

} // namespace
} // namespace hudtest
