// Aiming, firing and hit resolution: bullets and their one net, bounces at
// the screen edges, the vice cannons' choice of target, nets of vice cannons
// and the special fish, payouts of the treasure box.
#include "support/BattleTestSupport.h"

#include "kelp/input/Touch.h"
#include "progress/CannonData.h"
#include "progress/ProgressStore.h"
#include "core/TextFormat.h"

#include <box2d/box2d.h>

#include <cmath>

namespace battletest {
namespace {

// Tests that follow a shot start with a touch and let frames carry the bullet to its net and hits.
// The others enter the chain midway, through calls such as CreateViceCannonBullet,
// processCatchFish or payoutFish, to try many cases without waiting for a flight. Those tables
// share one battle, so each round has to remove what the round before left behind.
class HitTest : public BattleTest {
protected:
    /// Builds vice cannon `id` (level 1, out of repair) and returns it.
    ViceCannon* buildVice(int id) {
        // The level is set first and the cannon is then looked up by its id in the layer's list.
        // An unknown id gives null, which callers must check. The cast relies on viceCannons
        // holding ViceCannon objects only.
        CannonData::getInstance()->AddViceCannonLevel(id, 1);
        for (BaseCannon* c : fields().viceCannons) {
            if (c->getCannonId() == id) return static_cast<ViceCannon*>(c);
        }
        return nullptr;
    }

    /// The angle a cannon would take for a point, as the layer computes it.
    float angleTo(BaseCannon* c, const kelp::Vec2& p) const { return layer_->GetCannonByPos(p, c); }

    // The layer keeps the boss in fields().boss, and the cast relies on these arguments making a
    // Boss13. Its actions are stopped before it is moved, since a running one could carry it away
    // from the given point. The result may be null, so callers check it.
    Boss13* placeBoss(const kelp::Vec2& at) {
        layer_->createBoss(17, 51);
        auto* boss = static_cast<Boss13*>(fields().boss);
        if (boss && boss->getSprite()) {
            boss->getSprite()->stopAllActions();
            boss->getSprite()->setPosition(at);
        }
        return boss;
    }
};

// Angles are in degrees, with 0 pointing up and positive values turning to the right.
TEST_F(HitTest, AimingAngles) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    Cannon* main = fields().mainCannon;
    ASSERT_NE(main, nullptr);
    const kelp::Vec2 s = main->getSprite()->getPosition();
    // The 0.001 keeps the point just off the exact vertical. Over 300 units it changes the angle
    // by about 0.0002 degrees, far below the tolerance.
    EXPECT_NEAR(angleTo(main, s + kelp::Vec2(0.001f, 300)), 0.0f, 0.01f) << "straight above";
    EXPECT_NEAR(angleTo(main, s + kelp::Vec2(300, 0)), 90.0f, 0.01f) << "to the right at the same height";
    // 3 up over 300 across is atan(0.01), about 0.573 degrees, so the result is -89.427.
    EXPECT_NEAR(angleTo(main, s + kelp::Vec2(-300, 3.0f)), -90.0f + 0.573f, 0.01f) << "left, a little higher";
    EXPECT_NEAR(angleTo(main, s + kelp::Vec2(300, 300)), 45.0f, 0.01f);
    // A top cannon (id above 6) looks down: straight below is -180 or 180.
    BaseCannon* top = fields().viceCannons[6];
    // Ids start at 1 and indexes at 0, so index 6 must be cannon 7 for the next checks to mean
    // anything.
    ASSERT_EQ(top->getCannonId(), 7);
    const kelp::Vec2 t = top->getSprite()->getPosition();
    // -180 and 180 are the same direction, so only the size of the angle is compared.
    EXPECT_NEAR(std::fabs(angleTo(top, t + kelp::Vec2(0.001f, -300))), 180.0f, 0.01f);
    // 90 degrees to the right plus 45 further down makes 135.
    EXPECT_NEAR(angleTo(top, t + kelp::Vec2(300, -300)), 135.0f, 0.01f);
}

// The fish stand 5 units apart on each axis, so one bullet can touch both in the same step. Each
// touch could ask for a net, but the bullet may make only one.
TEST_F(HitTest, OneBulletMakesOneNetOnTwoFish) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    placeFish(7, kelp::Vec2(480, 300));
    placeFish(7, kelp::Vec2(485, 305));
    frame();
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(482, 300));
    ASSERT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    ASSERT_EQ(fields().bullets.size(), 1u);
    Bullet* bullet = fields().bullets.front();
    EXPECT_TRUE(bullet->isBulletRotate());
    EXPECT_TRUE(bullet->isFromPlayer());
    ASSERT_TRUE(runUntil([&] { return !fields().nets.empty(); }, 1.0f));
    EXPECT_EQ(fields().nets.size(), 1u);
    EXPECT_TRUE(fields().nets.front()->isFromPlayer());
    // The bullet leaves the list a frame after its net appears at the latest. Its pointer is not
    // used from here on.
    frame();
    EXPECT_TRUE(fields().bullets.empty()) << "the bullet is gone once it made its net";
    // Gives a late second net time to show itself.
    run(0.2f);
    EXPECT_EQ(fields().nets.size(), 1u);
}

// The same rule across two kinds of target: the boss is 10 units above the fish, so one bullet may
// meet both, and the pair still gets a single net.
TEST_F(HitTest, BulletTouchingFishAndBossMakesOneNet) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    placeFish(7, kelp::Vec2(480, 300));
    ASSERT_NE(placeBoss(kelp::Vec2(480, 310)), nullptr);
    frame();
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(480.5f, 300));
    ASSERT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    ASSERT_TRUE(runUntil([&] { return !fields().nets.empty(); }, 1.0f));
    run(0.2f);
    EXPECT_EQ(fields().nets.size(), 1u);
}

TEST_F(HitTest, MainBulletTurnsOncePerEdgeViceBulletNever) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(940, 200)); // shallow, to the right edge first
    ASSERT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    layer_->onTouchEnd(&touch, nullptr); // a click: one shot
    Bullet* bullet = fields().bullets.front();
    ASSERT_GT(bullet->getDirection().x, 0.0f);
    // -1 means that no edge has been met yet. The bullet remembers the last one it turned at,
    // which is what stops a second turn there.
    ASSERT_TRUE(runUntil([&] { return bullet->getLastEdge() != -1; }, 2.0f));
    EXPECT_EQ(bullet->getLastEdge(), 1) << "the right edge";
    // A side edge reverses only the x direction; the bullet goes on upwards.
    EXPECT_LT(bullet->getDirection().x, 0.0f);
    EXPECT_GT(bullet->getDirection().y, 0.0f);
    // Back across the same edge on the way in: no second turn.
    run(0.15f);
    EXPECT_LT(bullet->getDirection().x, 0.0f);
    // The next edge it meets is another one, and it turns there.
    ASSERT_TRUE(runUntil([&] { return bullet->getLastEdge() != 1; }, 3.0f));
    EXPECT_NE(bullet->getLastEdge(), 1);
    EXPECT_FALSE(bullet->needDestory()) << "a bouncing bullet stays in the screen";

    ViceCannon* vice = buildVice(1);
    ASSERT_NE(vice, nullptr);
    // The list is emptied before the delete, so the layer never holds a dead bullet, and the vice
    // cannon's bullet will be the only one in it.
    fields().bullets.clear(); // the main bullet is owned by nobody now
    delete bullet;
    layer_->viceCannonSendBullet(kelp::Vec2(940, 200), vice);
    ASSERT_EQ(fields().bullets.size(), 1u);
    Bullet* vb = fields().bullets.front();
    EXPECT_FALSE(vb->isBulletRotate());
    EXPECT_FALSE(vb->isFromPlayer());
    // A copy from before the flight, to compare with while the bullet moves.
    const kelp::Vec2 dir = vb->getDirection();
    ASSERT_TRUE(runUntil(
        [&] {
            // This must come first: once the list is empty the bullet is gone and vb may not be
            // read. The checks sit inside the wait because they have to hold all the way, not just
            // at its end.
            if (fields().bullets.empty()) return true;
            EXPECT_EQ(vb->getLastEdge(), -1);
            EXPECT_FLOAT_EQ(vb->getDirection().x, dir.x);
            return false;
        },
        2.0f))
        << "a vice bullet leaves the screen and goes";
}

TEST_F(HitTest, ViceCannonTargetPreference) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    kelp::Clock::advance(100000.0);
    ViceCannon* vice = buildVice(1); // slot 1 at (405, 10)
    ASSERT_NE(vice, nullptr);
    // A cannon that could not fire would let the cases without a shot pass for the wrong reason.
    ASSERT_FALSE(vice->isLocked());
    const kelp::Vec2 s = vice->getSprite()->getPosition();

    // One object to put in the sea. The group flag chooses between groupShoals and shoals, and has
    // no effect on a boss.
    struct Placed {
        enum What { FISH, TREASURE, CREDIT, BOSS } what;
        kelp::Vec2 at;
        bool group = false;
    };
    struct Case {
        const char* name;
        std::vector<Placed> placed;
        int expected; // index into placed, -1 = no shot
    };
    // The near points are about 134 and 128 units from the cannon, the far one about 626. They
    // also lie in clearly different directions, which the angle check below depends on.
    const kelp::Vec2 nearA = s + kelp::Vec2(60, 120);
    const kelp::Vec2 nearB = s + kelp::Vec2(-80, 100);
    const kelp::Vec2 far = kelp::Vec2(850, 450);
    const kelp::Vec2 offScreen = kelp::Vec2(-200, 300);
    // In the first four cases the expected target is listed second, so simply taking the first one
    // placed would fail.
    const std::vector<Case> cases = {
        {"near boss beats a near fish", {{Placed::FISH, nearA}, {Placed::BOSS, nearB}}, 1},
        {"near fish beats a far fish listed first", {{Placed::FISH, far}, {Placed::FISH, nearA}}, 1},
        {"group fish come before shoals", {{Placed::FISH, nearA}, {Placed::FISH, nearB, true}}, 1},
        {"treasure box never, even near", {{Placed::TREASURE, nearA}, {Placed::FISH, far}}, 1},
        {"credit fish when near", {{Placed::CREDIT, nearA}, {Placed::FISH, far}}, 0},
        {"credit fish not when far", {{Placed::CREDIT, far}}, -1},
        {"a far boss when nothing else", {{Placed::BOSS, far}}, 0},
        {"a boss off screen when nothing else", {{Placed::BOSS, offScreen}}, 0},
        {"fish off screen are ignored", {{Placed::FISH, offScreen}}, -1},
        {"nothing, no shot", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fish, boss and bullets of the last case all have to go, or they could be chosen or
        // counted again. The boss pointer is set to null because the layer would otherwise keep a
        // deleted object.
        clearSea();
        delete fields().boss;
        fields().boss = nullptr;
        for (Bullet* b : fields().bullets) delete b;
        fields().bullets.clear();
        std::vector<kelp::Vec2> where;
        for (const Placed& p : c.placed) {
            GameLayer::ShoalList* list = p.group ? &fields().groupShoals : &fields().shoals;
            switch (p.what) {
            case Placed::FISH: ASSERT_NE(placeFish(7, p.at, list), nullptr); break;
            case Placed::TREASURE: ASSERT_NE(placeFish(16, p.at, list), nullptr); break;
            case Placed::CREDIT: ASSERT_NE(placeFish(20, p.at, list), nullptr); break;
            case Placed::BOSS: ASSERT_NE(placeBoss(p.at), nullptr); break;
            }
            where.push_back(p.at);
        }
        // Closes the cannon's previous shot, so that a busy cannon does not spoil the next case.
        vice->onShootEnd();
        // Called directly and without a frame in between, so the targets are still exactly where
        // they were placed.
        layer_->CreateViceCannonBullet(vice);
        if (c.expected < 0) {
            EXPECT_TRUE(fields().bullets.empty());
        } else {
            ASSERT_EQ(fields().bullets.size(), 1u);
            // The bullet does not name its target, so the target is told by the angle: about 26.6
            // degrees for nearA, -38.7 for nearB and 45.3 for far.
            EXPECT_NEAR(fields().bullets.front()->getAngle(), angleTo(vice, where[static_cast<size_t>(c.expected)]),
                        0.01f);
        }
    }
}

TEST_F(HitTest, ViceCannonUnderRepairDoesNotFire) {
    // A record whose destroy time is now: the slot is rebuilding.
    const std::string record = "{\"ViceCannonSkillInfo\":[{\"skillInfo\":{\"level\":3,\"skillIdx\":0,\"idx\":2,"
                               "\"recast\":0,\"destroyTime\":" +
                               std::to_string(static_cast<int>(testsupport::kNow)) + "}}]}";
    // The record has to be stored before the battle starts, as the cannon's state is taken from
    // it.
    ProgressStore::get().setStringForKey("ViceCannonSkillInfo", record);
    ProgressStore::releaseAll();
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Makes sure the record was understood; otherwise the missing shot below would say nothing
    // about repair.
    ASSERT_TRUE(CannonData::getInstance()->isViceCannonInRepair(2));
    BaseCannon* vice = fields().viceCannons[1];
    ASSERT_EQ(vice->getCannonId(), 2);
    placeFish(7, kelp::Vec2(560, 150));
    layer_->CreateViceCannonBullet(vice);
    EXPECT_TRUE(fields().bullets.empty());
    // A refused shot must not leave the cannon busy, or it could not fire after the repair.
    EXPECT_FALSE(vice->isBusy());
    // Moves the clock past the end of the repair. The same call with the same fish now fires, so
    // the repair alone held it back.
    kelp::Clock::advance(100000.0);
    layer_->CreateViceCannonBullet(vice);
    EXPECT_EQ(fields().bullets.size(), 1u);
}

TEST_F(HitTest, ViceNetSparesTreasureAndCreditFishPlayerNetDoesNot) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    struct Case {
        int kind;
        bool fromPlayer;
        bool damaged;
    };
    // Kind 16 is tried with both owners of the net, so only the owner can make the difference.
    // Kind 7 shows that a vice cannon's net does harm other fish.
    for (const Case& c : {Case{16, false, false}, Case{16, true, true}, Case{7, false, true}}) {
        SCOPED_TRACE(c.kind);
        clearSea();
        Fish* fish = placeFish(c.kind, kelp::Vec2(480, 300));
        ASSERT_NE(fish, nullptr);
        frame();
        const BigNumInfo hp0 = fish->getHp();
        FishingNet* net = placeNet(kelp::Vec2(480, 300), hp0, c.fromPlayer);
        // Reports the hit by hand, without waiting for the net's one step.
        layer_->processCatchFish(net, fish);
        // The net deals the fish's full hp, so a hit may show as a catch or as lower hp; either
        // counts as damage.
        EXPECT_EQ(fish->isCatched() || isBigger(hp0, fish->getHp()), c.damaged);
        // Drops anything noted for this net and fish before the next round clears them away.
        fields().netHits.clear();
    }
}

TEST_F(HitTest, TreasureBoxStepsThroughItsGiftsAndNoGiftIsLostToAnotherDialog) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    struct Case {
        const char* name;
        int step;
        bool giftOpen;     ///< another gift dialog shows when the box pays
        bool waitingTaken; ///< and another gift already waits for its turn
        int opensNow;      ///< 0 = no dialog at once
        int opensLater;    ///< opens once the other dialog went (0 = none)
        int nextStep;
    };
    // The step moves on when its gift opens or finds the one waiting place free. With crystal at
    // step 2 and a dialog open, 13 waits and the step becomes 3. If 12 already waits, the step
    // stays 2 and it is 12 that opens later.
    const Case cases[] = {
        {"free coins", 1, false, false, 12, 0, 2},
        {"free crystal", 2, false, false, 13, 0, 3},
        {"the crystal waits for the open dialog", 2, true, false, 0, 13, 3},
        {"no room to wait: the step stays for the next box", 2, true, true, 0, 12, 2},
        {"the coins wait too", 1, true, false, 0, 12, 2},
        {"the laser gift has no dialog", 3, false, false, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closePopup(GameLayer::TAG_GIFT_DIALOG);
        // Forgets gifts still waiting from the last case, which would otherwise open in this one.
        fields().dialogs.clear();
        frame();
        // A bare node with the tag is enough to count as an open gift dialog, and it adds nothing
        // to giftsOpened().
        if (c.giftOpen) scene_->addChild(kelp::Node::create(), 0, GameLayer::TAG_GIFT_DIALOG);
        if (c.waitingTaken) layer_->openGiftDialog(12); // waits behind the open one
        // Counted after the set-up, so that only what the box itself opens is measured.
        const size_t before = giftsOpened().size();
        ProgressStore::get().setIntegerForKey("stepId", c.step);
        Fish* box = placeFish(16, kelp::Vec2(480, 300));
        ASSERT_NE(box, nullptr);
        layer_->payoutFish(box);
        frame();
        if (c.opensNow == 0) {
            EXPECT_EQ(giftsOpened().size(), before);
        } else {
            ASSERT_EQ(giftsOpened().size(), before + 1);
            EXPECT_EQ(giftsOpened().back(), c.opensNow);
            ASSERT_NE(giftDialog(), nullptr);
            EXPECT_EQ(giftDialog()->getGiftType(), c.opensNow);
        }
        EXPECT_EQ(ProgressStore::get().getIntegerForKey("stepId", 1), c.nextStep);

        // Closing the dialog makes room, and the next frame lets a waiting gift open. Where none
        // is expected, this also proves that nothing was left in the queue.
        closePopup(GameLayer::TAG_GIFT_DIALOG); // the player closes what shows
        frame();
        if (c.opensLater != 0) {
            ASSERT_NE(giftDialog(), nullptr) << "the waiting gift opens in its turn";
            EXPECT_EQ(giftDialog()->getGiftType(), c.opensLater);
        } else {
            EXPECT_EQ(giftDialog(), nullptr);
        }
        clearSea();
    }
}

TEST_F(HitTest, FreeCoinDialogPaysWhatItAnnounces) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    struct Case {
        const char* name;
        int kind;        ///< fish kind caught
        BigNumInfo pays; ///< what the dialog's take adds
    };
    StageData* stage = StageData::getInstance();
    // The amounts are read before any catch and kept as copies, so the dialog is compared with the
    // values that held beforehand.
    const Case cases[] = {
        {"treasure box", 16, stage->getStageBoxCoin()},
        {"gold-coin fish", BaseFish::KIND_GOLD_COIN, stage->getCurrentBuyCoinNum()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Step 1 is the one at which the treasure box gives coins.
        ProgressStore::get().setIntegerForKey("stepId", 1);
        if (c.kind == BaseFish::KIND_GOLD_COIN) {
            // The gold-coin fish wears another kind's body with its ring.
            FishInfo* body = FishInfoCache::sharedFishInfoCache()->getFishInfoById(15);
            FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(1);
            ASSERT_NE(body, nullptr);
            // This fish lives on the stack and belongs to no shoal. It is gone at the end of the
            // block, so the payout has to be complete, apart from the dialog, when the call
            // returns.
            Fish gold(layer_, body, path, 0.0f, 0.0f, 0, BaseFish::KIND_GOLD_COIN);
            layer_->payoutFish(&gold);
        } else {
            Fish* fish = placeFish(c.kind, kelp::Vec2(480, 300));
            ASSERT_NE(fish, nullptr);
            layer_->payoutFish(fish);
        }
        frame();
        FreeGiftLayer* d = giftDialog();
        ASSERT_NE(d, nullptr);
        // Built from the same text and number format as the dialog, so the check is about the
        // amount and not the wording.
        const std::string shown = formatText(LoadString(294), GetBigNumInfoExp(c.pays));
        EXPECT_EQ(d->getText(), shown);
        GameData* data = GameData::sharedGameData();
        const BigNumInfo before = data->GetMyCoin();
        d->take(nullptr);
        // Taking the wallet's difference loses some float digits, so the value below may be off by
        // one part in ten thousand, such as 0.025 on 250. The base must match exactly.
        const BigNumInfo paid = subResult(data->GetMyCoin(), before);
        EXPECT_EQ(paid.base, c.pays.base);
        EXPECT_NEAR(paid.value, c.pays.value, c.pays.value * 1e-4f);
        frame();
        clearSea();
    }
}

TEST_F(HitTest, CritPopUpAtTheBottomCentre) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    layer_->ShowCrit();
    ASSERT_EQ(fields().crits.size(), 1u);
    // Half of the screen's 960 units across, and 40 above the bottom.
    EXPECT_FLOAT_EQ(fields().crits.front()->getCritPosition().x, 480.0f);
    EXPECT_FLOAT_EQ(fields().crits.front()->getCritPosition().y, 40.0f);
    ASSERT_TRUE(runUntil([&] { return fields().crits.empty(); }, 2.0f));
}

// One fish swims in a shoal, one in a group, and the boss is apart from both, so each place the
// layer keeps its catch is covered.
TEST_F(HitTest, InstantCatchTakesEveryFishAndTheBossAndTheyPay) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    placeFish(7, kelp::Vec2(300, 300));
    placeFish(3, kelp::Vec2(600, 300), &fields().groupShoals);
    Boss13* boss = placeBoss(kelp::Vec2(480, 400));
    ASSERT_NE(boss, nullptr);
    layer_->CatchAllFishes();
    EXPECT_TRUE(boss->isCatched());
    // The fish move to the dying list only in the next frame. That list gets the two fish and not
    // the boss.
    frame();
    EXPECT_EQ(fishCount(), 0);
    EXPECT_EQ(fields().dyingFish.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return fields().dyingFish.empty(); }, 5.0f));
    // At least one coin for each fish; the number is left open upwards because the boss may add
    // its own.
    EXPECT_GE(fields().coins.size(), 2u);
}

} // namespace
} // namespace battletest
