// The skill bar on its own, over a fake battle that records what the bar
// asks of it: which slot a countdown's end reaches, a boost handing over to
// its cooldown, the laser requests against each state of the skill slot, the
// scope's one strike and the treasure gifts.
#include "support/ArmsTestSupport.h"

#include "battle/SkillBar.h"
#include "progress/CannonData.h"
#include "ui/Qel_toast.h"
#include "ui/VoLableTTF.h"

#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/MenuItem.h"

#include <memory>
#include <vector>

// Hands out a reference to the bar's own state, so a pointer the bar later sets to null reads as
// null on the next call. A test that needs the old node afterwards has to keep its own copy of the
// pointer.
struct SkillBarTestAccess {
    static SkillState& state(SkillBar& bar) { return bar.state; }
};

namespace {

using armstest::framesFor;

const char* const kBarCoinRushLoop = "Sound/ogg/skill4.ogg";

/// The battle as the bar sees it: a layer, a scene and a skill slot of three states.
class FakeSkillBattle : public SkillBar::Battle {
public:
    // BeamOut is taken but not awaiting aim, while AwaitingAim answers true to both skillSlotTaken
    // and laserAwaitingAim. That pair of answers is how the bar tells the three states apart.
    enum class Slot { Empty, BeamOut, AwaitingAim };

    kelp::Size skillBarWindow() const override { return kelp::Size(960, 540); }
    void addToBattleLayer(kelp::Node* node, int z) override { layer->addChild(node, z); }
    kelp::Node* scopeScene() const override { return scene; }
    bool snipeTarget(kelp::Vec2* at) const override {
        // With no boss, *at is left untouched, so the caller has to look at the result before it
        // reads the point.
        if (!hasBoss) return false;
        *at = boss;
        return true;
    }
    void snipeStrike() override { ++strikes; }
    bool skillSlotTaken() const override { return slot != Slot::Empty; }
    bool laserAwaitingAim() const override { return slot == Slot::AwaitingAim; }
    // Charging also fills the slot, so a later request meets a laser awaiting its aim. A test that
    // wants another immediate charge must set the slot back to Empty first.
    void chargeLaser() override {
        ++lasers;
        slot = Slot::AwaitingAim;
    }
    kelp::Vec2 giftStart() const override { return kelp::Vec2(300, 200); }
    void skillUsed(int skillId) override { uses.push_back(skillId); }

    // The layer and scene are borrowed from the fixture and must be set before the bar is built
    // over this battle, because addToBattleLayer uses the layer without a null check.
    kelp::Node* layer = nullptr;
    kelp::Node* scene = nullptr;
    Slot slot = Slot::Empty;
    bool hasBoss = false;
    kelp::Vec2 boss;
    int strikes = 0;
    int lasers = 0;
    std::vector<int> uses;
};

// Builds one bar with its buttons on a panel for each test. battle_ is declared before bar_
// because the bar is built over a reference to it, so the battle is destroyed after the bar.
class SkillBarTest : public armstest::ArmsTest {
protected:
    void SetUp() override {
        ArmsTest::SetUp();
        // When the base set-up is not ready, bar_ stays null, which is why TearDown tests it
        // before calling end().
        if (!ready_) return;
        kelp::FileUtils::getInstance().addSearchPath("Images/Font");
        // Toasts are cleared here and again in TearDown, so one raised by a test cannot show up in
        // the next.
        Qel_toast::destroyAll();
        battle_.layer = layer_;
        battle_.scene = scene_;
        bar_ = std::make_unique<SkillBar>(battle_);
        panel_ = kelp::Node::create();
        layer_->addChild(panel_, 1039);
        bar_->createSkillList(panel_);
    }
    void TearDown() override {
        // The bar is ended and deleted before the base TearDown runs, while the battle it was
        // built over still points at the fixture's layer and scene.
        if (bar_) bar_->end();
        bar_.reset();
        Qel_toast::destroyAll();
        ArmsTest::TearDown();
    }

    SkillState& state() { return SkillBarTestAccess::state(*bar_); }
    CannonData* cannon() { return CannonData::getInstance(); }
    void run(float seconds) { frames(framesFor(seconds)); }
    static kelp::Vec2 at(int i) { return SkillBar::buttonPosition(i, 960); }
    /// Main cannon level 400: every skill learnt.
    void learnAll() { cannon()->addMainCannonLevel(400 - cannon()->getMainCannonLevel()); }

    FakeSkillBattle battle_;
    std::unique_ptr<SkillBar> bar_;
    kelp::Node* panel_ = nullptr;
};

// ---- the countdowns ------------------------------------------------------------------------

TEST_F(SkillBarTest, ACountdownsEndReadiesItsOwnButtonAndNoOther) {
    for (int i = 0; i < SkillState::kSlots; ++i) {
        ASSERT_NE(bar_->getSkillButton(i), nullptr);
        // Switched off by hand first. Otherwise a button that started out enabled would pass the
        // later checks without its countdown having done anything.
        bar_->getSkillButton(i)->setEnabled(false);
    }
    // Every slot counts down a different time, so an end routed to the
    // wrong slot shows as that slot readied early.
    for (int i = 0; i < SkillState::kSlots; ++i) bar_->ShowSkillCDTime(i, 1.0f + i, 10.0f, at(i));
    for (int i = 0; i < SkillState::kSlots; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(state().cdOverlays[i], nullptr);
        EXPECT_TRUE(state().cdOverlays[i]->isVisible());
        // The overlays belong on the panel given to createSkillList, not directly on the battle
        // layer.
        EXPECT_EQ(state().cdOverlays[i]->getParent(), panel_);
        ASSERT_NE(state().timeLabels[i], nullptr);
        EXPECT_TRUE(state().timeLabels[i]->isVisible());
        EXPECT_TRUE(state().timeBackgrounds[i]->isVisible());
    }
    for (int ended = 0; ended < SkillState::kSlots; ++ended) {
        run(1.0f);
        for (int i = 0; i < SkillState::kSlots; ++i) {
            SCOPED_TRACE(testing::Message() << "after " << ended + 1 << " s, slot " << i);
            // By now ended + 1 seconds have run and slot i lasts 1 + i seconds, so it is over when
            // i <= ended. With ended = 1, two seconds have passed: slots 0 and 1 are ready and
            // slot 2, which lasts three, still counts.
            const bool over = i <= ended;
            EXPECT_EQ(bar_->getSkillButton(i)->isEnabled(), over);
            EXPECT_EQ(state().cdOverlays[i]->isVisible(), !over);
            EXPECT_EQ(state().timeLabels[i]->isVisible(), !over);
            EXPECT_EQ(state().timeBackgrounds[i]->isVisible(), !over);
        }
    }
}

TEST_F(SkillBarTest, ABoostsEndHandsItsPlaceToItsCooldownAndTakesItsRingAndLoopAlong) {
    learnAll();
    for (int id : {2, 3}) {
        SCOPED_TRACE(id);
        // Forgets the sounds of the previous pass, so the search for the loop below sees just this
        // boost's calls.
        audio_->clear();
        const float running = cannon()->GetSkillTotalContinueTime(id);
        // A boost of zero or very short length would make the hand-over below prove nothing, so
        // the data has to give a real running time first.
        ASSERT_GT(running, 1.0f);
        bar_->startBoost(id);
        ASSERT_FALSE(battle_.uses.empty());
        EXPECT_EQ(battle_.uses.back(), id);
        kelp::ProgressTimer* overlay = state().continueOverlays[id];
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isVisible());
        kelp::Sprite* ring = id == 2 ? state().skill2Ring : state().skill3Ring;
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->getParent(), layer_);
        // Held so that the ring can still be asked for its parent after the bar has dropped it.
        // The matching release follows that check.
        ring->retain();
        int loop = -1;
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect"))
            if (c.file == kBarCoinRushLoop) loop = c.id;
        // loop stays -1 when the file was not played, so this demands the looping sound for skill
        // 3 and its absence for skill 2.
        EXPECT_EQ(loop > 0, id == 3);

        // The manual clock and the frames are moved separately. Advancing both by the boost's
        // length makes it over by either measure, and the extra 0.1 s lets the hand-over take
        // place.
        kelp::Clock::setManual(testsupport::kNow + running);
        run(running + 0.1f);
        EXPECT_FALSE(overlay->isVisible());
        ASSERT_NE(state().cdOverlays[id], nullptr);
        EXPECT_TRUE(state().cdOverlays[id]->isVisible());
        // The cooldown overlay has to appear exactly where the boost's overlay was, so the player
        // sees one button change its state.
        EXPECT_EQ(state().cdOverlays[id]->getPosition(), overlay->getPosition());
        EXPECT_TRUE(state().timeLabels[id]->isVisible()); // the cooldown goes on
        EXPECT_EQ(id == 2 ? state().skill2Ring : state().skill3Ring, nullptr);
        EXPECT_EQ(ring->getParent(), nullptr);
        ring->release();
        if (id == 3) {
            size_t stops = 0;
            // The comparison adds 1 for a stop that names this very loop and 0 for any other, so a
            // stop sent to the wrong sound id does not count.
            for (const kelp::AudioCall& c : audio_->callsTo("stopEffect")) stops += c.id == loop;
            EXPECT_EQ(stops, 1u);
            EXPECT_EQ(state().coinBoostSoundId, -1);
        }
        // The next pass has to start its boost from the same base time, not from a clock already
        // moved on by this one.
        kelp::Clock::setManual(testsupport::kNow);
    }
}

// ---- the laser requests -------------------------------------------------------------------

TEST_F(SkillBarTest, ALaserRequestChargesQueuesOrGoesByTheSlot) {
    using Slot = FakeSkillBattle::Slot;
    struct Case {
        const char* name;
        Slot slot;
        bool queuedBefore; ///< one request already waits for the beam to go
        // Charges counted right after the last useSkill(1), before the slot is freed.
        int chargedAtOnce;
        // Further charges counted after the slot is emptied and skillSlotFreed has been called
        // twice.
        int chargedWhenFreed;
    };
    const Case cases[] = {
        {"an empty slot charges at once", Slot::Empty, false, 1, 0},
        {"a beam still out queues it", Slot::BeamOut, false, 0, 1},
        {"a laser waiting for its aim keeps its charge", Slot::AwaitingAim, false, 0, 0},
        {"one queued already: the second goes", Slot::BeamOut, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle_.lasers = 0;
        battle_.slot = c.slot;
        // A new bar for each case, so a request queued in one cannot leak into the next. It has no
        // skill list, so these calls must work without buttons.
        SkillBar bar(battle_);
        if (c.queuedBefore) bar.useSkill(1);
        bar.useSkill(1);
        EXPECT_EQ(battle_.lasers, c.chargedAtOnce);
        // Separates the two counts. With an empty slot lasers is already 1 here, and the
        // difference at the end must be 0.
        const int before = battle_.lasers;
        battle_.slot = Slot::Empty;
        bar.skillSlotFreed();
        // When a request was queued, the first call charges it and the fake fills the slot again.
        // This second call must add nothing, so the queued cases end at 1 and not 2.
        bar.skillSlotFreed();
        EXPECT_EQ(battle_.lasers - before, c.chargedWhenFreed);
    }
    // Only skill 1 asks for a laser.
    battle_.lasers = 0;
    for (int id : {0, 2, 3}) bar_->useSkill(id);
    EXPECT_EQ(battle_.lasers, 0);
}

// ---- the scope and the gifts --------------------------------------------------------------

TEST_F(SkillBarTest, OneScopeAtATimeStrikesOnceAndIsLetGo) {
    battle_.hasBoss = true;
    battle_.boss = kelp::Vec2(600, 300);
    bar_->ShowMagic3();
    SnipeLayer* scope = bar_->getSnipeLayer();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->getParent(), scene_);
    EXPECT_EQ(scope->getLocalZOrder(), 10);
    // Asking again while a scope is open must neither replace it nor report another use, hence the
    // single 0 in uses.
    bar_->ShowMagic3();
    EXPECT_EQ(bar_->getSnipeLayer(), scope);
    EXPECT_EQ(battle_.uses, std::vector<int>{0});
    kelp::Vec2 target;
    ASSERT_TRUE(bar_->getSnipeTarget(&target));
    EXPECT_EQ(target, battle_.boss);

    // The scope leaves its parent when it closes, and this reference keeps it readable for the
    // checks that follow.
    scope->retain();
    run(SnipeLayer::kCloseAt + 0.2f);
    EXPECT_EQ(battle_.strikes, 1);
    EXPECT_TRUE(scope->hasStruck());
    EXPECT_EQ(bar_->getSnipeLayer(), nullptr);
    EXPECT_EQ(scope->getParent(), nullptr);
    scope->release();
    bar_->ShowMagic3(); // a new strike may come
    EXPECT_NE(bar_->getSnipeLayer(), nullptr);
}

TEST_F(SkillBarTest, ATreasureGiftFliesFromTheCatchAndStartsNoCooldown) {
    struct Case {
        // Kind 14 brings a laser and shows laserGiftIcon, while kind 16 opens the scope and shows
        // snipeGiftIcon.
        int kind;
        int lasers;
        bool scope;
    };
    for (const Case c : {Case{14, 1, false}, Case{16, 0, true}}) {
        SCOPED_TRACE(c.kind);
        battle_.lasers = 0;
        // The laser gift has to find a free slot when it lands, as a taken one would not let it
        // charge at once.
        battle_.slot = FakeSkillBattle::Slot::Empty;
        bar_->AnimationDo(c.kind);
        kelp::Sprite* icon = c.kind == 14 ? state().laserGiftIcon : state().snipeGiftIcon;
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getParent(), layer_);
        EXPECT_EQ(icon->getPosition(), battle_.giftStart());
        // The gift takes effect when its icon arrives, not when the flight starts.
        EXPECT_EQ(battle_.lasers, 0);
        run(1.9f);
        EXPECT_EQ(c.kind == 14 ? state().laserGiftIcon : state().snipeGiftIcon, nullptr);
        EXPECT_EQ(battle_.lasers, c.lasers);
        EXPECT_EQ(bar_->getSnipeLayer() != nullptr, c.scope);
        // Zero click times show that the gift was not booked as a press of the skill, which is
        // what would start its cooldown.
        EXPECT_EQ(cannon()->GetMainCannonSkillClickTime(1), 0);
        EXPECT_EQ(cannon()->GetMainCannonPurchasedSkillClickTime(), 0);
        run(SnipeLayer::kCloseAt + 0.2f); // the scope, if any, strikes and goes
    }
}

} // namespace
