// The autoplay bot in the headless director: from the title through the
// input path only, its choice of taps, and the summary line.
#include "support/HudTestSupport.h"

#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "app/StartLayer.h"

#include "kelp/ui/Menu.h"

#include <regex>

namespace hudtest {
namespace {

class AutoplayTest : public HudTest {
protected:
    void TearDown() override {
        Autoplay::stop();
        HudTest::TearDown();
    }

    /// The real game scene with its title layer, as the loading scene leaves it.
    void runTitle() {
        kelp::Scene* scene = GameScene::scene();
        ASSERT_NE(scene, nullptr);
        kelp::Director::getInstance()->runWithScene(scene);
        frame();
    }
};

TEST_F(AutoplayTest, PlaysFromTheTitleThroughTheInputPath) {
    // As in the executable: no tutorial layers or dialogs are installed.
    BattleHooks::reset();
    runTitle();
    Autoplay* bot = Autoplay::start(input_);
    ASSERT_TRUE(runUntil([] { return GameLayer::getInstance() != nullptr; }, 3.0f));
    EXPECT_EQ(bot->getStartTaps(), 1);
    layer_ = GameLayer::getInstance();

    run(90.0f);
    EXPECT_GT(bot->getShotTaps(), 100);
    EXPECT_GT(GameLayer::runCounts().fishCaught, 10);
    EXPECT_GT(CannonData::getInstance()->getMainCannonInfo().level, 1) << "bought main cannon levels";
    EXPECT_GE(CannonData::getInstance()->getViceCannonLevel(1), 1) << "built a vice cannon";
    EXPECT_GT(bot->getPurchaseTaps(), 2);
    EXPECT_FALSE(input_.isTouchDown() && !Autoplay::getInstance());
}

TEST_F(AutoplayTest, NeverTapsAControlWhenItShoots) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    // A fish right under the main panel's buy button.
    CannonUpgradeInfoNode* panel = mainPanel();
    const kelp::Size s = panel->getUpgradeItem()->getContentSize();
    const kelp::Vec2 onButton = panel->getUpgradeItem()->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    EXPECT_TRUE(Autoplay::isOverControl(layer_, onButton));
    EXPECT_FALSE(Autoplay::isOverControl(layer_, kelp::Vec2(600, 300)));
    Fish* hidden = placeFish(7, onButton);
    ASSERT_NE(hidden, nullptr);
    const int level = CannonData::getInstance()->getMainCannonInfo().level;
    Autoplay* bot = Autoplay::start(input_);
    run(1.0f);
    EXPECT_EQ(bot->getShotTaps(), 0) << "the only fish is under a button";
    EXPECT_EQ(CannonData::getInstance()->getMainCannonInfo().level, level);
    EXPECT_TRUE(panel->getIsExpanded());

    Fish* open = placeFish(7, kelp::Vec2(600, 300));
    ASSERT_NE(open, nullptr);
    run(0.5f);
    EXPECT_GT(bot->getShotTaps(), 0);
}

TEST_F(AutoplayTest, BuysOnlyWhatItCanPay) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    Autoplay* bot = Autoplay::start(input_);
    run(1.0f);
    EXPECT_EQ(bot->getPurchaseTaps(), 0);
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
    cannons->addMainCannonLevel(44);
    cannons->AddViceCannonLevel(2, 3);
    cannons->AddViceCannonLevel(1, 12);
    GameLayer::runCounts().fishCaught = 812;
    GameLayer::runCounts().bossesCaught = 5;
    GameLayer::runCounts().bossesEscaped = 1;
    const std::string line = Autoplay::summaryLine();
    EXPECT_EQ(line, "summary: stage=7 coins=" + GetBigNumInfoExp(data->GetMyCoin()) +
                        " crystals=1 main=45 vice=1:12,2:3 fish=812 bosses_caught=5 bosses_escaped=1");
    const std::regex form(
        R"(summary: stage=\d+ coins=\S+ crystals=\d+ main=\d+ vice=(\d+:\d+(,\d+:\d+)*)? fish=\d+ bosses_caught=\d+ bosses_escaped=\d+)");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

TEST_F(AutoplayTest, SummaryWithoutViceCannons) {
    const std::string line = Autoplay::summaryLine();
    EXPECT_NE(line.find(" vice= fish=0 "), std::string::npos) << line;
}

} // namespace
} // namespace hudtest
