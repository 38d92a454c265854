// The skills in the real battle of the headless director, through taps on the
// real buttons and the water: readiness from the stored times, the overlays
// a battle restores, the laser from tap to clean-up, the snipe scope and
// strike, the boosts, the gifts and the faults mended (the coin rush's loop,
// a second laser request).
#include "support/HudTestSupport.h"

#include "battle/SnipeLayer.h"
#include "battle/objects/Laser.h"
#include "progress/GodData.h"
#include "ui/Qel_toast.h"

#include "kelp/base/Clock.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/ProgressTimer.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kCoinRushLoop = "Sound/ogg/skill4.ogg";

// Hits the watched fish takes, counted by its hit-point observer.
int g_hits = 0;
void countHit(BigNumInfo) { ++g_hits; }

class SkillScenarioTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        hudtest::HudTest::SetUp();
        if (!ready_) return;
        pastTutorial();
        Qel_toast::destroyAll();
    }
    void TearDown() override {
        Qel_toast::destroyAll();
        hudtest::HudTest::TearDown();
    }

    CannonData* cannon() { return CannonData::getInstance(); }
    kelp::MenuItem* button(int i) const { return layer_->getSkillButton(i); }
    void tapButton(int i) { tapNode(button(i)); }
    Laser* laser() const { return dynamic_cast<Laser*>(layer_->getLaser()); }
    SkillState& skills() { return fields().skills; }
    void setClock(double t) { kelp::Clock::setManual(t); }
    double now() const { return testsupport::kNow; }

    /// Skill 1 at level 1 (the main cannon's level 50 grants it, as in play).
    void learnLaser() { cannon()->addMainCannonLevel(50 - cannon()->getMainCannonLevel()); }

    /// A tap on skill 1 and the two updates after which the laser charges.
    Laser* chargedLaser() {
        tapButton(1);
        for (int i = 0; i < 3 && !(laser() && laser()->getState() == -1); ++i) frame();
        return laser();
    }

    int layerArmatures(const std::string& name) const {
        int n = 0;
        for (kelp::Node* c : layer_->getChildren()) {
            auto* a = dynamic_cast<kelp::Armature*>(c);
            n += a && a->getName() == name;
        }
        return n;
    }

    /// A fish whose every hit is counted (at stage 100 its hit points dwarf any skill's damage).
    Fish* watchedFish(const kelp::Vec2& at) {
        Fish* fish = placeFish(1, at);
        if (!fish) return nullptr;
        g_hits = 0;
        fish->AddHpNotify(&countHit);
        return fish;
    }
    /// A hit shows the fish's hit-point bar.
    static bool wasHit(const BaseFish* fish) { return fish->getHpBar() && fish->getHpBar()->isVisible(); }

    /// Skill 3 started by its button; the loop's play call.
    kelp::AudioCall startCoinRush() {
        cannon()->addMainCannonLevel(400 - cannon()->getMainCannonLevel());
        if (!quietBattle()) return {};
        audio_->clear();
        tapButton(3);
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect"))
            if (c.file == kCoinRushLoop) return c;
        return {};
    }

    static std::string labelText(kelp::Node* node) {
        if (auto* l = dynamic_cast<kelp::Label*>(node)) return l->getString();
        for (kelp::Node* c : node->getChildren()) {
            const std::string t = labelText(c);
            if (!t.empty()) return t;
        }
        return "";
    }

    size_t stopsOf(int id) const {
        size_t n = 0;
        for (const kelp::AudioCall& c : audio_->callsTo("stopEffect")) n += c.id == id;
        return n;
    }
};

// ---- the buttons and their times ------------------------------------------------------

TEST_F(SkillScenarioTest, TheFourButtonsSitAtTheLowerRightAboveTheirOwnMenus) {
    ASSERT_NE(quietBattle(), nullptr);
    const float w = layer_->getWinSize().width;
    const kelp::Vec2 at[4] = {{w - 69, 55}, {w - 50, 145}, {w - 136, 124}, {w - 167, 43}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        kelp::MenuItem* item = button(i);
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(item->getPositionX(), at[i].x, 1e-3f);
        EXPECT_NEAR(item->getPositionY(), at[i].y, 1e-3f);
        EXPECT_TRUE(item->isEnabled()); // whatever the levels
        ASSERT_NE(item->getParent(), nullptr);
        EXPECT_EQ(item->getParent()->getLocalZOrder(), 5);
        EXPECT_EQ(item->getParent()->getParent(), fields().hud.skillPanel);
    }
    EXPECT_FLOAT_EQ(button(0)->getScale(), 1.32f);
    EXPECT_EQ(fields().hud.skillPanel->getLocalZOrder(), 1039);
}

// Start times and the clock are whole seconds and the god bonuses whole
// percentages of whole cooldowns, so what is left is whole too: the last
// second counts as left, anything under it as none.
TEST_F(SkillScenarioTest, ACooldownWithLessThanASecondLeftCountsAsOver) {
    learnLaser();
    cannon()->SetMainCannonSkillClickTime(1, static_cast<int>(now()) - 598); // 2 s left
    ASSERT_NE(quietBattle(), nullptr);
    frame();
    kelp::ProgressTimer* overlay = skills().cdOverlays[1];
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getLocalZOrder(), 1040);
    EXPECT_NEAR(overlay->getPercentage(), 100.0f * 2 / 600, 0.1f);
    EXPECT_EQ(skills().timeLabels[1]->getString(), "00:02");

    setClock(now() + 1); // one second left: still cooling
    tapButton(1);
    EXPECT_EQ(laser(), nullptr);
    EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(1), static_cast<int>(now()) - 598);

    setClock(now() + 2); // none left, though the overlay's own countdown still runs
    ASSERT_LT(cannon()->GetSkill1CDTime(), 1.0f);
    ASSERT_TRUE(overlay->getNumberOfRunningActions() > 0);
    tapButton(1);
    ASSERT_NE(laser(), nullptr);
    EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(1), static_cast<int>(now()) + 2);
    // The old countdown is replaced at the same place by a full one.
    EXPECT_EQ(skills().cdOverlays[1], overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_GT(overlay->getPercentage(), 99.0f);
    EXPECT_EQ(skills().timeLabels[1]->getString(), "10:00");
    run(3.0f); // the first countdown's end no longer hides the new one
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(SkillScenarioTest, ABattleOpenedWhileSkill2RunsShowsItsTimeAndRingThenItsCooldown) {
    cannon()->addMainCannonLevel(300 - cannon()->getMainCannonLevel()); // grants skill 2
    ASSERT_EQ(cannon()->GetMainSkillLevel(2), 1);
    cannon()->SetMainCannonSkillClickTime(2, static_cast<int>(now()) - 10); // 20 s of 30 left
    ASSERT_NE(quietBattle(), nullptr);
    frame(); // the overlay's countdown starts once the battle is on screen

    kelp::ProgressTimer* running = skills().continueOverlays[2];
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->isVisible());
    EXPECT_EQ(running->getLocalZOrder(), 1039);
    EXPECT_NEAR(running->getPercentage(), 100.0f * 20 / 30, 1.0f);
    EXPECT_EQ(skills().cdOverlays[2], nullptr);
    EXPECT_EQ(skills().timeLabels[2]->getString(), "00:20");
    EXPECT_EQ(skills().timeLabels[2]->getLocalZOrder(), 1048);
    EXPECT_EQ(skills().timeBackgrounds[2]->getLocalZOrder(), 1038);
    kelp::Sprite* ring = skills().skill2Ring;
    ASSERT_NE(ring, nullptr);
    ring->retain(); // to see it go
    EXPECT_EQ(ring->getParent(), layer_);
    EXPECT_EQ(ring->getLocalZOrder(), 1038);
    EXPECT_NEAR(ring->getPositionX(), layer_->getWinSize().width / 2, 1e-3f);
    EXPECT_NEAR(ring->getPositionY(), 15.0f, 1e-3f);
    // The crit boost is on while it runs.
    EXPECT_FLOAT_EQ(cannon()->getMainCannonCritRate(), 2.5f + 11.0f);

    // The label follows the clock every frame.
    setClock(now() + 1);
    frame();
    EXPECT_EQ(skills().timeLabels[2]->getString(), "00:19");

    // 20 s later the cooldown takes over at the same place.
    setClock(now() + 20);
    run(19.4f);
    EXPECT_TRUE(running->isVisible());
    run(0.6f);
    EXPECT_FALSE(running->isVisible());
    kelp::ProgressTimer* cooling = skills().cdOverlays[2];
    ASSERT_NE(cooling, nullptr);
    EXPECT_TRUE(cooling->isVisible());
    EXPECT_EQ(cooling->getPosition(), running->getPosition());
    EXPECT_EQ(cooling->getLocalZOrder(), 1040);
    EXPECT_EQ(skills().skill2Ring, nullptr);
    EXPECT_EQ(ring->getParent(), nullptr);
    ring->release();
    EXPECT_EQ(skills().timeLabels[2]->getString(), "29:30");
    EXPECT_FLOAT_EQ(cannon()->getMainCannonCritRate(), 2.5f);
}

TEST_F(SkillScenarioTest, ATapOnASkillNotLearntShowsItsTextWithTheMainLevelAndStartsNothing) {
    cannon()->addMainCannonLevel(41 - cannon()->getMainCannonLevel());
    ASSERT_NE(quietBattle(), nullptr);
    const int texts[4] = {0, 291, 292, 293};
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        Qel_toast::destroyAll();
        const size_t clicks = soundsOf("Sound/ogg/click.ogg");
        tapButton(id);
        EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), clicks + 1);
        ASSERT_EQ(Qel_toast::getRunningToasts().size(), 1u);
        EXPECT_EQ(labelText(Qel_toast::getRunningToasts()[0]), formatText(LoadString(texts[id]), 41));
        EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(id), 0);
        EXPECT_EQ(skills().cdOverlays[id], nullptr);
        EXPECT_EQ(skills().continueOverlays[id], nullptr);
    }
    EXPECT_EQ(laser(), nullptr);
    EXPECT_EQ(audio_->callsTo("playEffect").back().file, "Sound/ogg/click.ogg");
}

// ---- the laser --------------------------------------------------------------------------

TEST_F(SkillScenarioTest, TheLaserTurnsTowardsTheFiringTouch) {
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    struct Case {
        kelp::Vec2 touch;
        float rotation;
    };
    const Case cases[] = {{{480, 400}, 0.0f}, {{880, 410}, 45.0f}, {{80, 410}, -45.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.x << "," << c.touch.y);
        cannon()->SetMainCannonSkillClickTime(1, 0); // ready again
        Laser* l = chargedLaser();
        ASSERT_NE(l, nullptr);
        tapAt(c.touch);
        ASSERT_NE(l->getBeam(), nullptr);
        EXPECT_NEAR(l->getBeam()->getRotation(), c.rotation, 1e-3f);
        EXPECT_NEAR(layer_->getMainCannon()->getSprite()->getRotation(), c.rotation, 1e-3f);
        EXPECT_TRUE(runUntil([this] { return laser() == nullptr; }, 2.0f));
    }
}

TEST_F(SkillScenarioTest, AWaitingLaserTakesTouchesFromAboveTheButtonsAndFiresOnce) {
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    Laser* l = chargedLaser();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(layerArmatures("middle-1"), 1);

    tapAt(kelp::Vec2(480, 59));
    EXPECT_EQ(l->getState(), -1);
    EXPECT_EQ(l->getShotsLeft(), 1);
    EXPECT_TRUE(fields().bullets.empty());

    tapAt(kelp::Vec2(480, 60));
    EXPECT_EQ(l->getShotsLeft(), 0);
    EXPECT_NE(l->getBody(), nullptr);
    EXPECT_EQ(soundsOf("Sound/ogg/cancer.ogg"), 1u);

    tapAt(kelp::Vec2(300, 300)); // the beam is out: no second shot, no bullet
    EXPECT_EQ(l->getShotsLeft(), 0);
    EXPECT_TRUE(fields().bullets.empty());
}

TEST_F(SkillScenarioTest, TheBeamHidesThenItsBodyAndChargeGoThenTheSlotEmpties) {
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    Laser* l = chargedLaser();
    ASSERT_NE(l, nullptr);
    const int bodiesBefore = fields().world->GetBodyCount();
    input_.touchDown(kelp::Vec2(480, 300)); // the beam starts with the touch
    input_.touchUp(kelp::Vec2(480, 300));
    ASSERT_EQ(fields().world->GetBodyCount(), bodiesBefore + 1);
    kelp::Sprite* beam = l->getBeam();
    ASSERT_NE(beam, nullptr);

    float hidden = 0, bodyGone = 0, slotEmpty = 0, t = 0;
    while (t < 2.5f && !slotEmpty) {
        frame();
        t += battletest::kDt;
        if (!hidden && laser() && !beam->isVisible()) hidden = t;
        if (!bodyGone && fields().world->GetBodyCount() == bodiesBefore) {
            bodyGone = t;
            EXPECT_EQ(layerArmatures("middle-1"), 0);
        }
        if (!slotEmpty && !laser()) slotEmpty = t;
    }
    EXPECT_NEAR(hidden, 1.5f, 0.02f);
    EXPECT_NEAR(bodyGone, 1.6f, 0.04f);
    EXPECT_NEAR(slotEmpty - bodyGone, 0.1f, 0.04f);
}

TEST_F(SkillScenarioTest, AFishSwimmingIntoTheBeamIsHitOnceOnEachEntry) {
    GameData::sharedGameData()->SetStageId(100);
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    Fish* fish = watchedFish(kelp::Vec2(800, 300));
    ASSERT_NE(fish, nullptr);
    ASSERT_NE(fish->getPhysicsBody(), nullptr);
    ASSERT_NE(fish->getPhysicsBody()->GetFixtureList()->GetNext(), nullptr) << "a fish of several polygons";

    Laser* l = chargedLaser();
    ASSERT_NE(l, nullptr);
    tapAt(kelp::Vec2(480, 400)); // straight up
    run(0.2f);
    EXPECT_EQ(g_hits, 0); // far from the beam

    auto moveTo = [&](float x) {
        fish->getSprite()->setPosition(kelp::Vec2(x, 300));
        run(0.1f);
    };
    moveTo(480); // swims in: every polygon touches, one hit
    EXPECT_EQ(g_hits, 1);
    moveTo(490);
    moveTo(470);
    EXPECT_EQ(g_hits, 1); // still inside
    moveTo(800);          // out, and in again
    moveTo(480);
    EXPECT_EQ(g_hits, 2);
    EXPECT_FALSE(fish->isCatched());
}

TEST_F(SkillScenarioTest, ASecondLaserRequestKeepsOneLaserAndOneChargeOnScreen) {
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    // A gift landing while a tapped laser waits.
    Laser* tapped = chargedLaser();
    ASSERT_NE(tapped, nullptr);
    layer_->AnimationDo(14);
    run(1.9f);
    EXPECT_EQ(laser(), tapped);
    EXPECT_EQ(layerArmatures("middle-1"), 1);
    EXPECT_EQ(skills().laserGiftIcon, nullptr);

    // A tap while a gift's laser waits spends no cooldown.
    tapAt(kelp::Vec2(480, 300));
    EXPECT_TRUE(runUntil([this] { return laser() == nullptr; }, 2.0f));
    cannon()->SetMainCannonSkillClickTime(1, 0);
    layer_->AnimationDo(14);
    run(1.9f);
    Laser* gift = laser();
    ASSERT_NE(gift, nullptr);
    run(0.1f);
    tapButton(1);
    EXPECT_EQ(laser(), gift);
    EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(1), 0);
    EXPECT_EQ(layerArmatures("middle-1"), 1);

    // A gift landing while the beam is out charges right after it.
    layer_->AnimationDo(14);
    run(0.9f);
    tapAt(kelp::Vec2(480, 300));
    EXPECT_EQ(gift->getShotsLeft(), 0);
    run(1.0f); // landed, the beam still out
    EXPECT_EQ(laser(), gift);
    EXPECT_TRUE(runUntil([this] { return laser() && laser()->getState() == -1; }, 1.5f));
    EXPECT_EQ(laser()->getShotsLeft(), 1);
    EXPECT_EQ(layerArmatures("middle-1"), 1);
}

TEST_F(SkillScenarioTest, TheFreeLaserComesWhileSkill1CoolsAndStartsNoCooldown) {
    learnLaser();
    ASSERT_NE(quietBattle(), nullptr);
    ASSERT_NE(chargedLaser(), nullptr);
    tapAt(kelp::Vec2(480, 300));
    ASSERT_TRUE(runUntil([this] { return laser() == nullptr; }, 2.0f));
    const int started = cannon()->GetMainCannonSkillClickTime(1);
    ASSERT_GT(static_cast<int>(cannon()->GetSkill1CDTime()), 0);

    BaseFish::setLastPos(kelp::Vec2(300, 300));
    layer_->AnimationDo(14);
    kelp::Sprite* icon = skills().laserGiftIcon;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getLocalZOrder(), 1038);
    EXPECT_NEAR(icon->getPositionX(), 300.0f, 1e-3f);
    run(1.75f);
    EXPECT_EQ(laser(), nullptr);
    run(0.1f);
    EXPECT_EQ(skills().laserGiftIcon, nullptr);
    ASSERT_NE(laser(), nullptr);
    EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(1), started);
}

// ---- the snipe strike ---------------------------------------------------------------------

TEST_F(SkillScenarioTest, ASnipeStrikeWithoutABossReturnsTheCrosshairAndHitsEveryFish) {
    GameData::sharedGameData()->SetStageId(100);
    ASSERT_NE(quietBattle(), nullptr);
    std::vector<Fish*> fish;
    for (const kelp::Vec2& p : {kelp::Vec2(120, 420), kelp::Vec2(850, 120), kelp::Vec2(480, 270)}) {
        fish.push_back(placeFish(1, p));
        ASSERT_NE(fish.back(), nullptr);
    }
    tapButton(0);
    SnipeLayer* scope = layer_->getSnipeLayer();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->getParent(), scene_);
    EXPECT_EQ(scope->getLocalZOrder(), 10);
    EXPECT_EQ(cannon()->GetMainCannonPurchasedSkillClickTime(), static_cast<int>(now()));
    ASSERT_NE(skills().cdOverlays[0], nullptr);
    EXPECT_EQ(skills().timeLabels[0]->getString(), "10:00");

    // While the scope is open the water takes no shot, nor the button a tap.
    tapAt(kelp::Vec2(600, 300));
    EXPECT_TRUE(fields().bullets.empty());
    for (Fish* f : fish) EXPECT_FALSE(wasHit(f));

    kelp::Sprite* cross = scope->getCrosshair();
    ASSERT_NE(cross, nullptr);
    scope->retain();
    EXPECT_TRUE(runUntil([scope] { return scope->hasStruck(); }, 2.0f));
    EXPECT_NEAR(cross->getPositionX(), 480.0f, 0.01f);
    EXPECT_NEAR(cross->getPositionY(), layer_->getWinSize().height / 2, 0.01f);
    for (Fish* f : fish) EXPECT_TRUE(wasHit(f)); // the whole screen, not only the crosshair's point
    EXPECT_EQ(soundsOf("Sound/ogg/Effect_006.ogg"), 1u);
    bool particle = false;
    for (kelp::Node* c : layer_->getChildren())
        particle = particle || (dynamic_cast<kelp::ParticleSystem*>(c) && c->getLocalZOrder() == -1);
    EXPECT_TRUE(particle);
    EXPECT_EQ(layer_->getSnipeLayer(), nullptr);
    run(0.3f);
    EXPECT_EQ(scope->getParent(), nullptr);
    scope->release();
    EXPECT_EQ(GameLayer::runCounts().skillUses[0], 1);
}

TEST_F(SkillScenarioTest, TheSeaFillsAgainAtOnceAfterASnipeStrike) {
    // A running battle whose sea has filled up with shoals, as in play.
    ASSERT_NE(startBattle(), nullptr);
    auto fishInView = [this] {
        const kelp::Size w = layer_->getWinSize();
        int n = 0;
        for (GameLayer::ShoalList* list : {&fields().shoals, &fields().groupShoals})
            for (GameLayer::Shoal* s : *list)
                for (BaseFish* f : *s) n += kelp::Rect(0, 0, w.width, w.height).containsPoint(f->getPosition());
        return n;
    };
    run(40.0f);
    const int before = fishInView();
    ASSERT_GT(before, 10);

    tapButton(0);
    SnipeLayer* scope = layer_->getSnipeLayer();
    ASSERT_NE(scope, nullptr);
    scope->retain();
    ASSERT_TRUE(runUntil([scope] { return scope->hasStruck(); }, 2.0f));
    scope->release();
    frame();
    ASSERT_EQ(fishInView(), 0) << "the strike caught every fish";
    const float struck = layer_->getBattleTime();

    // New shoals start where their paths come into view (they swam in 2 s
    // later from their paths' starts), and keep coming at the usual rate.
    EXPECT_TRUE(runUntil([&] { return fishInView() > 0; }, 1.0f)) << "a fish in view within a second";
    run(2.0f - layer_->getBattleTime() + struck);
    EXPECT_GE(fishInView() * 4, before) << "a quarter of the sea again 2 s after the strike";
}

TEST_F(SkillScenarioTest, AFreeSnipeArrivingWhileAScopeIsOpenIsDropped) {
    ASSERT_NE(quietBattle(), nullptr);
    layer_->AnimationDo(16);
    ASSERT_NE(skills().snipeGiftIcon, nullptr);
    run(0.5f);
    tapButton(0);
    SnipeLayer* first = layer_->getSnipeLayer();
    ASSERT_NE(first, nullptr);
    run(1.4f); // the gift lands while the scope is open
    EXPECT_EQ(skills().snipeGiftIcon, nullptr);
    EXPECT_EQ(layer_->getSnipeLayer(), first);
    run(1.0f);
    EXPECT_EQ(layer_->getSnipeLayer(), nullptr);
    EXPECT_EQ(GameLayer::runCounts().skillUses[0], 1);

    // Free on its own, it opens a scope and starts no cooldown.
    cannon()->SetMainCannonPurchasedSkillClickTime(0);
    layer_->AnimationDo(16);
    run(1.85f);
    EXPECT_NE(layer_->getSnipeLayer(), nullptr);
    EXPECT_EQ(cannon()->GetMainCannonPurchasedSkillClickTime(), 0);
}

// ---- the boosts ---------------------------------------------------------------------------

TEST_F(SkillScenarioTest, TheCoinRushPaysACoinPerMainCannonShot) {
    cannon()->addMainCannonLevel(400 - cannon()->getMainCannonLevel());
    ASSERT_EQ(cannon()->GetMainSkillLevel(3), 1);
    ASSERT_NE(quietBattle(), nullptr);
    tapButton(3);
    ASSERT_NE(skills().skill3Ring, nullptr);
    EXPECT_EQ(soundsOf("Sound/ogg/skill3.ogg"), 0u);
    const size_t coins = fields().coins.size();
    tapAt(kelp::Vec2(480, 300));
    ASSERT_EQ(fields().bullets.size(), 1u);
    ASSERT_EQ(fields().coins.size(), coins + 1);
    const Coin* coin = fields().coins.back();
    BigNumInfo v = StageData::getInstance()->getFishCoin(-1);
    v.value *= 15.0f / 100.0f;
    while (v.value < 1.0f && v.base >= 1) {
        v.value *= 1000.0f;
        v.base -= 1;
    }
    EXPECT_NEAR(coin->getValue().value, v.value, v.value * 1e-5f);
    EXPECT_EQ(coin->getValue().base, v.base);
}

TEST_F(SkillScenarioTest, TheCoinRushLoopStopsWhenItsTimeEnds) {
    const kelp::AudioCall loop = startCoinRush();
    ASSERT_GT(loop.id, 0);
    EXPECT_TRUE(loop.loop);
    setClock(now() + 29);
    run(29.0f);
    EXPECT_EQ(stopsOf(loop.id), 0u);
    setClock(now() + 30);
    run(1.1f);
    EXPECT_EQ(stopsOf(loop.id), 1u);
    EXPECT_EQ(fields().skills.coinBoostSoundId, -1);
}

TEST_F(SkillScenarioTest, TheCoinRushLoopStopsWhenTheSoundIsSwitchedOff) {
    const kelp::AudioCall loop = startCoinRush();
    ASSERT_GT(loop.id, 0);
    layer_->onSettingTalk(nullptr);
    EXPECT_EQ(stopsOf(loop.id), 1u);
    EXPECT_EQ(fields().skills.coinBoostSoundId, -1);
}

TEST_F(SkillScenarioTest, TheCoinRushLoopStopsWhenTheBattleIsTornDown) {
    const kelp::AudioCall loop = startCoinRush();
    ASSERT_GT(loop.id, 0);
    layer_ = nullptr;
    kelp::Director::getInstance()->reset();
    EXPECT_EQ(stopsOf(loop.id), 1u);
}

} // namespace
