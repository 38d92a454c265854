// The main cannon and the vice cannons: sprites, firing and the busy state,
// the fire timer, the lock display, the unlock button, the affordable hint
// and the upgrade flash.
#include "support/ArmsTestSupport.h"

#include "battle/objects/Cannon.h"
#include "battle/objects/ViceCannon.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"

#include "kelp/actions/Action.h"
#include "kelp/effects/Armature.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"

#include <memory>

using armstest::ArmsTest;
using armstest::expectNear;
using armstest::kDt;

namespace {
// Played by unLock when a purchase goes through, so counting it tells an accepted unlock from a
// refused one.
const char* const kClick = "Sound/ogg/click.ogg";
}

// Cannons read level, price and attack from the CannonData and GameData singletons, which start
// from a fresh save in each test. A test sets the progress before it builds a cannon, or changes
// it later and then calls ViceCannnChange, because a built cannon does not notice the change by
// itself. Shots are judged by the return value, the busy state, the rotation and the recorded
// sounds.
class CannonTest : public ArmsTest {
protected:
    std::unique_ptr<Cannon> mainCannon() { return std::make_unique<Cannon>(layer_, 0, kelp::Vec2(480, 10), 1028); }
    // The position passed is a dummy: a vice cannon takes its slot from its id, as the table of
    // positions below checks.
    std::unique_ptr<ViceCannon> vice(int id) {
        return std::make_unique<ViceCannon>(layer_, id, kelp::Vec2(0, 0), 1028);
    }
    // Counts the recorded effects with exactly this file name. The record grows over the whole
    // test, so a test that runs several cases clears it between them.
    size_t playsOf(const std::string& file) const {
        size_t n = 0;
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect")) n += c.file == file;
        return n;
    }
};

TEST_F(CannonTest, MainCannonSpritesAndInstance) {
    auto cannon = mainCannon();
    EXPECT_EQ(Cannon::getInstance(), cannon.get());
    EXPECT_EQ(cannon->getGameObjectType(), OBJECT_OTHER);
    EXPECT_TRUE(cannon->isBulletRotate());
    EXPECT_TRUE(cannon->isEnabled());
    kelp::Sprite* barrel = cannon->getSprite();
    ASSERT_NE(barrel, nullptr);
    expectNear(barrel->getPosition(), 480, 10);
    // The anchor is also the point the barrel turns about, so it sits low on the barrel and not in
    // its middle.
    expectNear(barrel->getAnchorPoint(), 0.5f, 0.36f, 1e-6f);
    EXPECT_FLOAT_EQ(barrel->getScale(), 0.84f);
    // The barrel is drawn one above the order passed in and the pedestal on it. Vice cannons do it
    // the other way: barrel on the given order, pedestal one below.
    EXPECT_EQ(barrel->getLocalZOrder(), 1029);
    EXPECT_EQ(barrel->getParent(), layer_);
    kelp::Sprite* pedestal = cannon->getPedestal();
    ASSERT_NE(pedestal, nullptr);
    expectNear(pedestal->getPosition(), 480, 0);
    expectNear(pedestal->getAnchorPoint(), 0.5f, 0.0f, 1e-6f);
    EXPECT_EQ(pedestal->getLocalZOrder(), 1028);
    // Destroying the cannon has to clear the shared instance, or later callers of getInstance
    // would hold a dead pointer, and take its sprites off the layer.
    cannon.reset();
    EXPECT_EQ(Cannon::getInstance(), nullptr);
    EXPECT_EQ(layer_->getChildrenCount(), 2u); // only the batches are left
}

TEST_F(CannonTest, MainCannonOnASlowDeviceIsReadyAfterItsShortDelay) {
    // Chooses the kind of shot: without the armature the barrel stays visible and a short delay
    // ends the busy state. It is set before the shot, which is when the choice matters.
    GameData::sharedGameData()->setIsGoodMac(false);
    auto cannon = mainCannon();
    ASSERT_TRUE(cannon->rotationAndShoot(30.0f));
    EXPECT_TRUE(cannon->isBusy());
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 30.0f);
    EXPECT_TRUE(cannon->getSprite()->isVisible());
    EXPECT_EQ(cannon->getArmature(), nullptr);
    EXPECT_EQ(playsOf("Sound/ogg/mainCannon2.ogg"), 1u);

    // A second touch while busy neither turns it nor fires.
    EXPECT_FALSE(cannon->rotationAndShoot(-50.0f));
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 30.0f);
    EXPECT_EQ(playsOf("Sound/ogg/mainCannon2.ogg"), 1u);

    frame(); // 0.01 s fits in one frame
    EXPECT_FALSE(cannon->isBusy());
    EXPECT_TRUE(cannon->rotationAndShoot(-50.0f));
}

TEST_F(CannonTest, MainCannonOnAFastDeviceFiresAtTheArmaturesPace) {
    GameData::sharedGameData()->setIsGoodMac(true);
    auto cannon = mainCannon();
    ASSERT_TRUE(cannon->rotationAndShoot(-20.0f));
    kelp::Armature* shot = cannon->getArmature();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getParent(), layer_);
    EXPECT_EQ(shot->getLocalZOrder(), 1039);
    EXPECT_FLOAT_EQ(shot->getRotation(), -20.0f);
    expectNear(shot->getPosition(), 480, 10);
    EXPECT_FLOAT_EQ(shot->getAnimation()->getSpeedScale(), 10.0f);
    // The armature shows the barrel while it plays, at the same place and angle, so the real
    // barrel is hidden until the movement ends.
    EXPECT_FALSE(cannon->getSprite()->isVisible());
    // The export's single movement, played at ten times its speed, sets the pace.
    const float movementSeconds = 90.0f / (shot->getAnimation()->getFrameRate() * 10.0f);

    // Counts frames until the cannon is ready again. The movement has 90 frames, so a frame rate
    // of 60 would give 90 / 600 = 0.15 s, or 9 engine frames. Every try before that must be
    // refused.
    int readyAfter = -1;
    for (int i = 1; i <= 120 && readyAfter < 0; ++i) {
        frame();
        if (!cannon->isBusy())
            readyAfter = i;
        else
            EXPECT_FALSE(cannon->rotationAndShoot(0.0f));
    }
    // More than one frame shows that the armature sets the pace, since the short delay of a slow
    // device is over after a single frame.
    ASSERT_GT(readyAfter, 1);
    EXPECT_NEAR(readyAfter, armstest::framesFor(movementSeconds), 2);
    // From here on `shot` must not be used: the cannon has let go of the armature.
    EXPECT_EQ(cannon->getArmature(), nullptr);
    EXPECT_TRUE(cannon->getSprite()->isVisible());
    frame(); // the removed armature is released with the frame
    EXPECT_TRUE(cannon->rotationAndShoot(0.0f));
}

TEST_F(CannonTest, DisabledMainCannonRefuses) {
    auto cannon = mainCannon();
    cannon->disableCannon();
    EXPECT_FALSE(cannon->rotationAndShoot(10.0f));
    // A refusal leaves no trace: the barrel has not turned and no delay was started, so the cannon
    // can fire as soon as it is enabled again.
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 0.0f);
    EXPECT_FALSE(cannon->isBusy());
    cannon->enableCannon();
    EXPECT_TRUE(cannon->rotationAndShoot(10.0f));
}

TEST_F(CannonTest, MainCannonLevelAndAttackComeFromTheProgress) {
    // Raised before the cannon is built, so the constructor already finds the higher level.
    CannonData::getInstance()->addMainCannonLevel(4);
    auto cannon = mainCannon();
    EXPECT_EQ(cannon->GetLevel(), CannonData::getInstance()->getMainCannonInfo().level);
    EXPECT_GT(cannon->GetLevel(), 1);
    const BigNumInfo plain = CannonData::getInstance()->getMainCannonAttack(true);
    const BigNumInfo a = cannon->GetAttack();
    // isEnough asks whether the first amount covers the second. Only a lower bound is checked: the
    // cannon's attack may exceed the plain figure but must not fall below it.
    EXPECT_TRUE(isEnough(a, plain));
}

TEST_F(CannonTest, VicePositionsAndTurnedTopSlots) {
    // The upper slots are placed from the top edge, 10 points below it, so their height depends on
    // the visible size.
    const float h = kelp::Director::getInstance()->getVisibleSize().height;
    struct Case {
        int id;
        float x, y;
    };
    const Case cases[] = {{1, 405, 10}, {2, 555, 10},     {3, 340, 10},     {4, 620, 10},     {5, 275, 10},
                          {6, 685, 10}, {7, 358, h - 10}, {8, 613, h - 10}, {9, 283, h - 10}, {10, 678, h - 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto cannon = vice(c.id);
        // Slots 7 to 10 hang from the top and shoot down, so barrel, pedestal and lock are all
        // turned by half a circle.
        const float turn = c.id > 6 ? 180.0f : 0.0f;
        ASSERT_NE(cannon->getSprite(), nullptr);
        expectNear(cannon->getSprite()->getPosition(), c.x, c.y);
        EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), turn);
        EXPECT_FLOAT_EQ(cannon->getSprite()->getScale(), 0.8f);
        EXPECT_EQ(cannon->getSprite()->getLocalZOrder(), 1028);
        ASSERT_NE(cannon->getPedestal(), nullptr);
        EXPECT_FLOAT_EQ(cannon->getPedestal()->getRotation(), turn);
        // From back to front: pedestal 1027, barrel 1028, unlock menu 1029 and lock 1030, so the
        // lock is never covered by the other parts.
        EXPECT_EQ(cannon->getPedestal()->getLocalZOrder(), 1027);
        ASSERT_NE(cannon->getLockSprite(), nullptr);
        EXPECT_FLOAT_EQ(cannon->getLockSprite()->getRotation(), turn);
        EXPECT_EQ(cannon->getLockSprite()->getLocalZOrder(), 1030);
        ASSERT_NE(cannon->getUnlockMenu(), nullptr);
        EXPECT_EQ(cannon->getUnlockMenu()->getLocalZOrder(), 1029);
        EXPECT_TRUE(cannon->isLocked());
        EXPECT_FALSE(cannon->isBulletRotate());
        // Higher slots fire faster: cannon 1 every 2.0 - 0.1 = 1.9 s, cannon 10 every 2.0 - 1.0 =
        // 1.0 s.
        EXPECT_FLOAT_EQ(ViceCannon::fireInterval(c.id), 2.0f - c.id * 0.1f);
    }
}

TEST_F(CannonTest, ABuiltViceCannonHasNoLockDisplay) {
    CannonData::getInstance()->AddViceCannonLevel(3, 1);
    auto cannon = vice(3);
    EXPECT_FALSE(cannon->isLocked());
    EXPECT_EQ(cannon->GetLevel(), 1);
    // A cannon that has its level when it is built never creates these nodes, so they are null.
    // One unlocked later keeps them and only hides them, and code that uses them has to cope with
    // both.
    EXPECT_EQ(cannon->getLockSprite(), nullptr);
    EXPECT_EQ(cannon->getUnlockMenu(), nullptr);
    BigNumInfo expected = CannonData::getInstance()->getViceCannonAttack(3);
    EXPECT_FLOAT_EQ(cannon->GetAttack().value, expected.value);
    EXPECT_EQ(cannon->GetAttack().base, expected.base);
}

TEST_F(CannonTest, FireTimerByIntervalAndSpeedState) {
    struct Case {
        int id;
        bool speed;
        float interval;
    };
    // The speed state divides the interval by five: cannon 10 goes from 1.0 s to 0.2 s, cannon 5
    // from 1.5 s to 0.3 s.
    const Case cases[] = {{10, false, 1.0f}, {10, true, 0.2f}, {1, false, 1.9f}, {5, true, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CannonData::getInstance()->AddViceCannonLevel(c.id, 1);
        GameData::sharedGameData()->SetSpeedState(c.speed);
        auto cannon = vice(c.id);
        // The timer runs up to just past the interval and starts over.
        int resets = 0;
        float before = 0.0f;
        for (int i = 0; i < armstest::framesFor(6.0f); ++i) {
            before = cannon->getFireTimer();
            cannon->gameObjectUpdate(kDt);
            // The timer only grows or restarts, so a smaller value means a restart. The old value
            // plus this frame must lie beyond the interval, while the old value alone must not,
            // which rules out firing early as well as late.
            if (cannon->getFireTimer() < before) {
                ++resets;
                EXPECT_GT(before + kDt, c.interval);
                EXPECT_LE(before, c.interval + 1e-4f);
            }
        }
        // A reset comes on the first frame past the interval: every 1/interval
        // seconds, or one frame later when the sum lands just on it.
        EXPECT_GE(resets, static_cast<int>(6.0f / (c.interval + kDt)));
        EXPECT_LE(resets, static_cast<int>(6.0f / c.interval));
        EXPECT_EQ(cannon->getDuringTime(), 0.0f); // the base time is not advanced
    }
    // The speed state belongs to the shared game data and not to a cannon, so it is switched off
    // again here.
    GameData::sharedGameData()->SetSpeedState(false);
}

TEST_F(CannonTest, ALockedViceCannonsTimerKeepsGrowing) {
    auto cannon = vice(10);
    // Three seconds is far beyond this cannon's interval of 1.0 s, yet a locked cannon neither
    // fires nor restarts its timer.
    for (int i = 0; i < armstest::framesFor(3.0f); ++i) cannon->gameObjectUpdate(kDt);
    EXPECT_NEAR(cannon->getFireTimer(), 3.0f, 1e-3f);
    CannonData::getInstance()->AddViceCannonLevel(10, 1);
    cannon->ViceCannnChange();
    cannon->gameObjectUpdate(kDt); // the first update after the unlock fires
    // Exactly zero: a restart drops all the time gathered, so a long wait behind the lock yields
    // one shot and not a burst of three.
    EXPECT_EQ(cannon->getFireTimer(), 0.0f);
}

TEST_F(CannonTest, ViceCannonAcceptsOneShotPerHalfSecond) {
    CannonData::getInstance()->AddViceCannonLevel(2, 1);
    auto cannon = vice(2);
    ASSERT_TRUE(cannon->rotationAndShoot(25.0f));
    EXPECT_TRUE(cannon->isBusy());
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 25.0f);
    EXPECT_EQ(playsOf("Sound/ogg/cannon2.ogg"), 1u);
    // The half second, 30 frames, is a pause after each accepted shot and is separate from the
    // fire interval, 1.8 s for this cannon. Shots at -25 tried meanwhile must leave rotation and
    // sound as they were, which the checks after the loop confirm.
    int readyAfter = -1;
    for (int i = 1; i <= 60 && readyAfter < 0; ++i) {
        frame();
        if (!cannon->isBusy())
            readyAfter = i;
        else
            EXPECT_FALSE(cannon->rotationAndShoot(-25.0f));
    }
    EXPECT_NEAR(readyAfter, armstest::framesFor(0.5f), 1);
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 25.0f);
    EXPECT_EQ(playsOf("Sound/ogg/cannon2.ogg"), 1u);
    EXPECT_TRUE(cannon->rotationAndShoot(-25.0f));
}

TEST_F(CannonTest, AViceCannonUnderRepairDoesNotFire) {
    // Put out of action just now, so the repair time has not passed.
    const int now = static_cast<int>(testsupport::kNow);
    store().setStringForKey("ViceCannonSkillInfo",
                            "{\"ViceCannonSkillInfo\":[{\"skillInfo\":{\"level\":3,\"skillIdx\":-1,\"idx\":4,"
                            "\"recast\":0,\"destroyTime\":" +
                                std::to_string(now) + "}}]}");
    // Makes sure that the stored record was really picked up; otherwise the refusals below would
    // prove nothing about repair.
    ASSERT_TRUE(CannonData::getInstance()->isViceCannonInRepair(4));
    auto cannon = vice(4);
    // Level 3 keeps it unlocked, so it is the repair and not the lock that refuses the shot.
    EXPECT_FALSE(cannon->isLocked());
    EXPECT_FALSE(cannon->rotationAndShoot(15.0f));
    EXPECT_FALSE(cannon->isBusy());
    EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), 0.0f);
    EXPECT_EQ(playsOf("Sound/ogg/cannon4.ogg"), 0u);
    // Its timer is still reset when it runs out.
    for (int i = 0; i < armstest::framesFor(1.8f); ++i) cannon->gameObjectUpdate(kDt);
    EXPECT_LT(cannon->getFireTimer(), 1.0f);
}

TEST_F(CannonTest, UnlockNeedsTheCoins) {
    auto cannon = vice(1);
    const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(1);
    const BigNumInfo before = GameData::sharedGameData()->GetMyCoin();
    // A fresh save must not be able to pay, or the refusal below would not be exercised.
    ASSERT_FALSE(isEnough(before, cost));
    cannon->unLock(nullptr);
    EXPECT_EQ(cannon->GetLevel(), 0);
    EXPECT_TRUE(cannon->isLocked());
    EXPECT_EQ(GameData::sharedGameData()->GetMyCoin().value, before.value);
    EXPECT_EQ(playsOf(kClick), 0u);

    giveCoins(cost.value, cost.base);
    // Read again after the gift, because the purse may not have been empty. The expected rest is
    // worked out from this sum with the game's own subtraction, then value and base are compared
    // separately.
    const BigNumInfo rich = GameData::sharedGameData()->GetMyCoin();
    cannon->unLock(nullptr);
    EXPECT_EQ(cannon->GetLevel(), 1);
    EXPECT_EQ(playsOf(kClick), 1u);
    const BigNumInfo left = GameData::sharedGameData()->GetMyCoin();
    const BigNumInfo expected = subResult(rich, cost);
    EXPECT_EQ(left.base, expected.base);
    EXPECT_FLOAT_EQ(left.value, expected.value);
    // Unlocking again does nothing; the cannon learns of its level through ViceCannnChange.
    cannon->unLock(nullptr);
    EXPECT_EQ(cannon->GetLevel(), 1);
    EXPECT_EQ(playsOf(kClick), 1u);
    EXPECT_TRUE(cannon->isLocked());
    // The purchase changes only the stored level. This call makes the cannon read it and hide the
    // button and the lock.
    cannon->ViceCannnChange();
    EXPECT_FALSE(cannon->isLocked());
    EXPECT_FALSE(cannon->getUnlockMenu()->isVisible());
    EXPECT_FALSE(cannon->getLockSprite()->isVisible());
}

TEST_F(CannonTest, UnlockButtonAnswersATap) {
    const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(2);
    giveCoins(cost.value, cost.base);
    auto cannon = vice(2);
    // The grey barrel sits on the slot, its anchor low on the barrel.
    auto& dispatcher = *kelp::Director::getInstance()->getEventDispatcher();
    const kelp::Vec2 slot = cannon->getSprite()->getPosition();
    // Began and ended with the same touch id at the same point make up a tap. It goes through the
    // dispatcher, so it also proves that the menu is listening and that its button covers the
    // slot.
    dispatcher.dispatchTouchBegan(1, kelp::Vec2(slot.x, slot.y + 10));
    dispatcher.dispatchTouchEnded(1, kelp::Vec2(slot.x, slot.y + 10));
    EXPECT_EQ(cannon->GetLevel(), 1);
}

TEST_F(CannonTest, AffordableHintFollowsTheCoins) {
    struct Case {
        int id;
        float dy; // hint offset from the barrel
    };
    // The order of the cases matters. Coins worth cannon 3's price are still in the purse when
    // cannon 8 begins, and its first check expects no hint, so the cheaper cannon has to come
    // first. The offset points towards the middle of the screen: up for lower slots, down for
    // upper ones.
    for (const Case& c : {Case{3, 6.0f}, Case{8, -6.0f}}) {
        SCOPED_TRACE(c.id);
        auto cannon = vice(c.id);
        cannon->ShowUnLock();
        // Null and not merely hidden: the hint is created the first time the coins suffice and
        // kept from then on.
        EXPECT_EQ(cannon->getUnlockHint(), nullptr); // too few coins: no hint

        const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(c.id);
        giveCoins(cost.value, cost.base);
        cannon->ShowUnLock();
        kelp::Node* hint = cannon->getUnlockHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->getLocalZOrder(), 1038);
        EXPECT_EQ(hint->getChildrenCount(), 3u);
        const kelp::Vec2 barrel = cannon->getSprite()->getPosition();
        expectNear(hint->getPosition(), barrel.x, barrel.y + c.dy);
        frames(armstest::framesFor(0.5f)); // the padlock blinks off after 0.3 s
        // Blinking toggles the visibility of a child and not of the hint, so the children are
        // searched for one that is off at this moment.
        bool someHidden = false;
        for (kelp::Node* child : hint->getChildren()) someHidden |= !child->isVisible();
        EXPECT_TRUE(someHidden);

        cannon->ShowUnLock(); // again: the same node
        EXPECT_EQ(cannon->getUnlockHint(), hint);

        // Takes out the whole purse. The hint is hidden but not removed, so the `hint` pointer
        // stays usable for the checks that follow.
        GameData::sharedGameData()->DelCoin(GameData::sharedGameData()->GetMyCoin());
        cannon->ShowUnLock();
        EXPECT_FALSE(hint->isVisible());
        giveCoins(cost.value, cost.base);
        cannon->ShowUnLock();
        EXPECT_TRUE(hint->isVisible());

        CannonData::getInstance()->AddViceCannonLevel(c.id, 1);
        cannon->ViceCannnChange();
        // The coins would still cover the price here; the hint goes because the cannon is no
        // longer locked.
        EXPECT_FALSE(hint->isVisible());
    }
}

TEST_F(CannonTest, ACannonBackAtLevelZeroIsLockedAgain) {
    struct Case {
        int id;
        bool built; // whether the lock display existed before
    };
    // Both ways to reach level zero are covered. Cannons 6 and 9 had a level when they were built,
    // so the lock display has to be made now; cannon 5 was built locked and only has to show its
    // display again.
    for (const Case& c : {Case{6, false}, Case{9, false}, Case{5, true}}) {
        SCOPED_TRACE(c.id);
        if (!c.built) CannonData::getInstance()->AddViceCannonLevel(c.id, 1);
        auto cannon = vice(c.id);
        if (c.built) {
            CannonData::getInstance()->AddViceCannonLevel(c.id, 1);
            cannon->ViceCannnChange();
        }
        ASSERT_FALSE(cannon->isLocked());
        // Turns the barrel away from its resting angle, so that the rotation check below can tell
        // whether locking it again turned it back.
        ASSERT_TRUE(cannon->rotationAndShoot(40.0f));
        CannonData::getInstance()->SetViceCannonRecord(c.id, 0, -1);
        cannon->ViceCannnChange();
        EXPECT_TRUE(cannon->isLocked());
        ASSERT_NE(cannon->getUnlockMenu(), nullptr);
        EXPECT_TRUE(cannon->getUnlockMenu()->isVisible());
        ASSERT_NE(cannon->getLockSprite(), nullptr);
        EXPECT_TRUE(cannon->getLockSprite()->isVisible());
        const float turn = c.id > 6 ? 180.0f : 0.0f;
        EXPECT_FLOAT_EQ(cannon->getSprite()->getRotation(), turn);
        EXPECT_FLOAT_EQ(cannon->getLockSprite()->getRotation(), turn);
        EXPECT_EQ(cannon->GetAttack().value, 0.0f);
    }
}

TEST_F(CannonTest, UpgradeFlashPlaysOnceAtATime) {
    auto cannon = mainCannon();
    auto viceCannon = vice(7);
    // The casts give the list a single element type, so both kinds of cannon go through the same
    // base class code.
    for (BaseCannon* c : {static_cast<BaseCannon*>(cannon.get()), static_cast<BaseCannon*>(viceCannon.get())}) {
        c->ShowUpgradeEffect();
        kelp::Sprite* flash = c->getUpgradeFlash();
        ASSERT_NE(flash, nullptr);
        EXPECT_NE(dynamic_cast<kelp::SpriteBatchNode*>(flash->getParent()), nullptr);
        EXPECT_EQ(flash->getLocalZOrder(), 1058);
        const kelp::Vec2 barrel = c->getSprite()->getPosition();
        expectNear(flash->getPosition(), barrel.x, barrel.y);
        // A second request while the flash plays must keep the running sprite and not stack
        // another on top.
        c->ShowUpgradeEffect();
        EXPECT_EQ(c->getUpgradeFlash(), flash);
    }
    // The flash is still there after 36 frames, 0.6 s, and gone after 9 more, 0.75 s in all. The
    // pointer being null again is what lets the next call start a new one.
    frames(armstest::framesFor(0.6f));
    EXPECT_NE(cannon->getUpgradeFlash(), nullptr);
    frames(armstest::framesFor(0.15f));
    EXPECT_EQ(cannon->getUpgradeFlash(), nullptr);
    EXPECT_EQ(viceCannon->getUpgradeFlash(), nullptr);
    cannon->ShowUpgradeEffect();
    EXPECT_NE(cannon->getUpgradeFlash(), nullptr);
}

namespace {
/// A battle that answers from its fields and records what it was asked to do.
struct FakeBattle : BattleContext {
    bool bossCatched = false;
    bool stageChange = false;
    // Holds ids in the order of the calls, not cannon pointers, so the record can be read whatever
    // has become of the cannons.
    std::vector<int> bulletsFor;
    std::vector<int> flashes;
    bool isBossCatched() const override { return bossCatched; }
    bool isStageChange() const override { return stageChange; }
    bool isGiftDialogShown() const override { return false; }
    void CreateViceCannonBullet(BaseCannon* cannon) override { bulletsFor.push_back(cannon->getCannonId()); }
    void ShowViceCannonUpgradeEffectById(int id) override { flashes.push_back(id); }
    bool openGiftDialog(int) override { return false; }
};
} // namespace

TEST_F(CannonTest, ShotSoundsStayQuietOverTheBossCatchAndTheStageWave) {
    struct Case {
        const char* name;
        bool bossCatched;
        bool stageChange;
        size_t plays;
    };
    const Case cases[] = {{"battle on", false, false, 1}, {"boss caught", true, false, 0}, {"wave", false, true, 0}};
    GameData::sharedGameData()->setIsGoodMac(false);
    CannonData::getInstance()->AddViceCannonLevel(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects its own count, so the shots of the previous case must not be in the
        // record.
        audio_->clear();
        // Declared before the cannons, which are given its address, so that it is destroyed after
        // them.
        FakeBattle battle;
        battle.bossCatched = c.bossCatched;
        battle.stageChange = c.stageChange;
        Cannon main(layer_, 0, kelp::Vec2(480, 10), 1028, &battle);
        ViceCannon three(layer_, 3, kelp::Vec2(0, 0), 1028, &battle);
        // The shot is accepted in all three cases; a caught boss or a stage change silences the
        // sound and nothing else.
        EXPECT_TRUE(main.rotationAndShoot(10.0f));
        EXPECT_TRUE(three.rotationAndShoot(10.0f));
        EXPECT_EQ(playsOf("Sound/ogg/mainCannon2.ogg"), c.plays);
        EXPECT_EQ(playsOf("Sound/ogg/cannon3.ogg"), c.plays);
    }
}

TEST_F(CannonTest, AViceCannonAsksItsBattleForShotsAndItsUnlockFlash) {
    FakeBattle battle;
    CannonData::getInstance()->AddViceCannonLevel(10, 1);
    ViceCannon ten(layer_, 10, kelp::Vec2(0, 0), 1028, &battle);
    for (int i = 0; i < armstest::framesFor(2.5f); ++i) ten.gameObjectUpdate(kDt);
    // With an interval of 1.0 s, shots fall just after 1 s and 2 s, and 2.5 s is too short for a
    // third.
    EXPECT_EQ(battle.bulletsFor, (std::vector<int>{10, 10}));

    ViceCannon one(layer_, 1, kelp::Vec2(0, 0), 1028, &battle);
    const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(1);
    giveCoins(cost.value, cost.base);
    // The cannon does not flash by itself on a purchase: it passes its id to the battle, which is
    // asked once.
    one.unLock(nullptr);
    EXPECT_EQ(battle.flashes, (std::vector<int>{1}));
}
