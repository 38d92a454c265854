// Armature nodes: registration, bone sprites and their transforms, movement
// and frame events, speed scale, blending and re-entrant call-backs.
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "engine/ui/WidgetTestSupport.h"
#include <cmath>

using namespace kelp;
using namespace kelp::testing;

namespace {

// Each test starts with the XML fixture registered in the shared data manager and a scene to play
// in. Armatures from make() report their movement events into events_ as text such as "start
// once", and the tests step the scene and then compare counts or order.
class ArmatureTest : public SceneTest {
protected:
    // The base class goes first so that the scene environment exists before the textures and
    // frames are loaded. A failed ASSERT here makes the framework skip the test body.
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(testData("effects/fixture_arm.png"),
                                                                            testData("effects/fixture_arm.plist"),
                                                                            testData("effects/fixture_arm.xml")));
    }
    // Undoes SetUp in reverse order. Destroying the shared manager keeps one test's registrations
    // out of the next.
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        SceneTest::TearDown();
    }

    // The scene holds the armature once it is added, so the returned raw pointer is good only
    // while it stays a child or the caller keeps a RefPtr.
    Armature* make() {
        Armature* a = Armature::create("fixture");
        EXPECT_TRUE(a);
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature* arm, MovementEventType type, const std::string& id) {
                EXPECT_TRUE(arm);
                // Indexed by the numeric value of the event type, so the order must follow the
                // enum: 0 start, 1 complete, 2 loop.
                static const char* names[] = {"start", "complete", "loop"};
                events_.push_back(std::string(names[static_cast<int>(type)]) + " " + id);
            });
        scene()->addChild(a);
        return a;
    }
    size_t count(const std::string& e) const { return std::count(events_.begin(), events_.end(), e); }

    std::vector<std::string> events_;
};

TEST_F(ArmatureTest, BonesBecomeSpritesAndTheSetUpPoseGivesTheBox) {
    Armature* a = Armature::create("fixture");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getName(), "fixture");
    ASSERT_EQ(a->getBones().size(), 2u);
    EXPECT_EQ(a->getBones()[0]->getName(), "body"); // parents first, whatever the file order
    Bone* arm = a->getBone("arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->getParentBone(), a->getBone("body"));
    // body: 16 x 16 centred on the origin; arm: 8 x 4 from (10, -2).
    EXPECT_EQ(a->getContentSize(), Size(26, 16));
    // The box is the union of both sprites: x from -8 to 18 and y from -8 to 8. Its lower left
    // corner is at (-8, -8), so the bones' origin lies (8, 8) inside it. The anchor is that offset
    // divided by the size, which is what lets setPosition place the origin.
    EXPECT_EQ(a->getOriginOffset(), Vec2(8, 8));
    EXPECT_NEAR(a->getAnchorPoint().x, 8.0f / 26, 1e-6);
    EXPECT_NEAR(a->getAnchorPoint().y, 0.5f, 1e-6);
    Sprite* armSprite = arm->getDisplaySprite();
    ASSERT_TRUE(armSprite);
    // The sprite hangs directly under the armature, although its bone has a parent. The bones
    // therefore have to compose the parent's transform themselves, and the position is the bone's
    // (10, 0) plus the origin offset (8, 8).
    EXPECT_EQ(armSprite->getParent(), a);
    EXPECT_EQ(armSprite->getLocalZOrder(), 2);
    EXPECT_EQ(armSprite->getPosition(), Vec2(18, 8));
    EXPECT_EQ(armSprite->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(armSprite->getSpriteFrame()->getName(), "fx_arm.png");
    // Placing the armature puts the export's origin there.
    a->setPosition(480, 270);
    EXPECT_TRUE(a->convertToWorldSpace(a->getOriginOffset()).fuzzyEquals(Vec2(480, 270), 1e-4f));
}

TEST_F(ArmatureTest, MovementEventsForOnceLoopAndOverrides) {
    // A loop value of -1 keeps the movement's own setting, 0 forces a single play and 1 forces
    // looping. For "spin", 30 frames at speed 2 last 15 updates, so 60 updates make 4 wraps; speed
    // scale 2 halves that to 7.5 updates and makes 8.
    struct Case {
        const char* movement;
        int loop;
        float speedScale;
        int updates;
        size_t starts, completes, loops;
        bool playingAfter;
    };
    const Case cases[] = {
        {"once", -1, 1.0f, 59, 1, 0, 0, true},   // 60 frames at 60 fps: not yet
        {"once", -1, 1.0f, 60, 1, 1, 0, false},  // complete on the update that reaches frame 60
        {"once", -1, 1.0f, 200, 1, 1, 0, false}, // ... once, then it holds
        {"once", -1, 0.5f, 119, 1, 0, 0, true},  // half speed: twice as long
        {"once", -1, 0.5f, 120, 1, 1, 0, false},
        {"spin", -1, 1.0f, 60, 1, 0, 4, true}, // 30 frames at speed 2: a wrap every 15 updates
        {"spin", -1, 2.0f, 60, 1, 0, 8, true},
        {"once", 1, 1.0f, 180, 1, 0, 3, true}, // forced to loop
        {"spin", 0, 1.0f, 60, 1, 1, 0, false}, // forced to play once
    };
    for (const auto& c : cases) {
        events_.clear();
        Armature* a = make();
        a->getAnimation()->setSpeedScale(c.speedScale);
        a->getAnimation()->play(c.movement, -1, c.loop);
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), c.movement);
        EXPECT_TRUE(events_.empty()); // start waits for the first update
        frames(c.updates);
        std::string m = c.movement;
        EXPECT_EQ(count("start " + m), c.starts) << m << " x" << c.updates;
        EXPECT_EQ(count("complete " + m), c.completes) << m << " x" << c.updates << " speed " << c.speedScale;
        EXPECT_EQ(count("loop " + m), c.loops) << m << " x" << c.updates << " speed " << c.speedScale;
        EXPECT_EQ(a->getAnimation()->isPlaying(), c.playingAfter) << m;
        // The guard keeps front() off an empty vector when no event came; the counts above have
        // already reported that failure.
        if (!events_.empty()) {
            EXPECT_EQ(events_.front(), "start " + m);
        }
        // The next case shares events_ and the scene, so an armature left playing would add its
        // own events to the later counts.
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, ALongFrameFiresOneLoopCompletePerWrap) {
    Armature* a = make();
    a->getAnimation()->play("spin");
    // The playhead moves 1 s * 60 * 2 = 120 frames, four times the length of 30. Each wrap has to
    // be counted, since one check per update would report a single loop.
    frame(1.0f); // four loops of 0.25 s in one update
    EXPECT_EQ(count("loop spin"), 4u);
}

TEST_F(ArmatureTest, ExportFrameRateSetsTheTiming) {
    // SetUp registered the XML form under the same armature name. Dropping the manager first makes
    // sure that make() finds the JSON data.
    ArmatureDataManager::destroyInstance();
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(testData("effects/fixture_arm.png"),
                                                                        testData("effects/fixture_arm.plist"),
                                                                        testData("effects/fixture_arm.ExportJson")));
    Armature* a = make();
    EXPECT_FLOAT_EQ(a->getAnimation()->getFrameRate(), 30.0f);
    a->getAnimation()->play("once");
    // 60 frames at 30 per second take 2 seconds, which is 120 updates; one short of that must not
    // complete.
    frames(119);
    EXPECT_EQ(count("complete once"), 0u);
    frame();
    EXPECT_EQ(count("complete once"), 1u);
}

TEST_F(ArmatureTest, KeyframesDriveTheBoneSprites) {
    Armature* a = make();
    a->getAnimation()->play("once");
    frames(30); // frame 30 of 60
    Bone* body = a->getBone("body");
    Bone* arm = a->getBone("arm");
    Vec2 off = a->getOriginOffset();
    EXPECT_TRUE(body->getDisplaySprite()->getPosition().fuzzyEquals(off + Vec2(50, 0), 1e-3f));
    // Half way the opacity is 127.5, and the sprite stores a whole number, so either neighbour
    // passes.
    EXPECT_NEAR(body->getDisplaySprite()->getOpacity(), 128, 1);
    EXPECT_EQ(body->getDisplayIndex(), 0);
    // The arm turned to 90 at frame 30 and holds (no tween); it hangs off the body.
    EXPECT_TRUE(arm->getDisplaySprite()->getPosition().fuzzyEquals(off + Vec2(60, 0), 1e-3f));
    EXPECT_NEAR(arm->getDisplaySprite()->getRotation(), 90, 1e-3);
    // This reaches the last keyframe at 60: the display switches to the second one, opacity is 0
    // and the arm, held at 90 until now, drops back to 0.
    frames(30);
    EXPECT_EQ(body->getDisplayIndex(), 1);
    EXPECT_EQ(body->getDisplaySprite()->getSpriteFrame()->getName(), "fx_body2.png");
    EXPECT_EQ(body->getDisplaySprite()->getOpacity(), 0);
    EXPECT_NEAR(arm->getDisplaySprite()->getRotation(), 0, 1e-3);
}

TEST_F(ArmatureTest, ChildBonesComposeTheirParentsTransform) {
    Armature* a = make();
    a->getAnimation()->play("turn");
    frame();
    // body: rotated 90 clockwise and stretched 2 along its x; the arm sits 10
    // along the body's x and is turned 45 more: a shear only skew can express.
    Bone* arm = a->getBone("arm");
    // The rightmost factor applies first, so the arm's own turn comes before the body's stretch
    // and rotation. Its offset (10, 0) is stretched to (20, 0) and turned clockwise to (0, -20),
    // the position checked below.
    AffineTransform expected = AffineTransform::rotationClockwise(90) * AffineTransform::scaling(2, 1) *
                               AffineTransform::translation(10, 0) * AffineTransform::rotationClockwise(45);
    const AffineTransform& w = arm->getWorldTransform();
    EXPECT_NEAR(w.tx, expected.tx, 1e-4);
    EXPECT_NEAR(w.ty, expected.ty, 1e-4);
    EXPECT_NEAR(w.tx, 0, 1e-4);
    EXPECT_NEAR(w.ty, -20, 1e-4);
    // The sprite's own transform reproduces the bone's linear part exactly.
    Sprite* s = arm->getDisplaySprite();
    // A node's transform starts from its corner, while the bone's origin lies at the sprite's
    // anchor. The added translation makes up for that and changes tx and ty only, so the four
    // linear terms can be compared directly.
    AffineTransform t = s->getNodeToParentTransform() *
                        AffineTransform::translation(s->getAnchorPointInPoints().x, s->getAnchorPointInPoints().y);
    EXPECT_NEAR(t.a, w.a, 1e-4);
    EXPECT_NEAR(t.b, w.b, 1e-4);
    EXPECT_NEAR(t.c, w.c, 1e-4);
    EXPECT_NEAR(t.d, w.d, 1e-4);
    // The bone's two axes end up with a dot product of 1.5, so they are no longer perpendicular.
    // Rotation and scale alone keep them perpendicular.
    EXPECT_NE(s->getSkewX(), 0.0f);
}

TEST_F(ArmatureTest, FrameEventsFireWhenThePlayheadReachesThem) {
    Armature* a = make();
    std::vector<std::string> got;
    // The callback writes to a local by reference, so it must not fire once the test body has
    // returned.
    a->getAnimation()->setFrameEventCallFunc([&](Bone* bone, const std::string& e, int origin, int current) {
        got.push_back(bone->getName() + ":" + e + "@" + std::to_string(origin) + "/" + std::to_string(current));
    });
    a->getAnimation()->play("once");
    frame();
    // The first update moves the playhead from 0 to 1, yet the keyframe at 0 still counts as
    // reached. The callback gets both numbers: the event's own frame and the playhead's.
    EXPECT_EQ(got, std::vector<std::string>{"body:go@0/1"});
    frames(100);
    EXPECT_EQ(got.size(), 1u);
    a->getAnimation()->play("once", -1, 1); // looping: the event comes again at every wrap
    // The event fires on the first update and again at the wraps on updates 60 and 120. Those
    // three join the one from the first play.
    frames(121);
    EXPECT_EQ(got.size(), 4u);
}

TEST_F(ArmatureTest, PauseResumeStopAndIndexPlay) {
    Armature* a = make();
    ArmatureAnimation* anim = a->getAnimation();
    EXPECT_EQ(anim->getMovementCount(), 3);
    anim->playWithIndex(1);
    EXPECT_EQ(anim->getCurrentMovementID(), "spin");
    frames(5);
    float f = anim->getCurrentFrame();
    anim->pause();
    frames(10);
    EXPECT_FLOAT_EQ(anim->getCurrentFrame(), f);
    anim->resume();
    frame();
    EXPECT_GT(anim->getCurrentFrame(), f);
    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
    // Taken after stop(), so the comparison covers the updates that follow it: a stopped movement
    // sends neither loop nor complete events.
    size_t before = events_.size();
    frames(60);
    EXPECT_EQ(events_.size(), before);
    LogCapture logs;
    // A bad index and an unknown name each log one line and leave the current movement as it was.
    anim->playWithIndex(7);
    anim->play("no-such-movement");
    EXPECT_EQ(logs.lines.size(), 2u);
    EXPECT_EQ(anim->getCurrentMovementID(), "spin");
}

TEST_F(ArmatureTest, BlendingFadesFromThePreviousPose) {
    Armature* a = make();
    a->getAnimation()->play("once");
    frames(30); // body at x 50
    Bone* body = a->getBone("body");
    EXPECT_NEAR(body->getPose().x, 50, 1e-3);
    a->getAnimation()->play("spin"); // its own blend time: 6 frames; spin leaves x at 0
    // Starting a movement doesn't move the bones by itself; the old pose stands until the next
    // update.
    EXPECT_NEAR(body->getPose().x, 50, 1e-3);
    frame(); // spin runs 2 frames per update: a third of the blend
    EXPECT_NEAR(body->getPose().x, 50 * 2.0f / 3, 1e-2);
    // Two more updates bring the playhead to 6 frames, the whole blend time, so nothing of the old
    // pose is left.
    frames(2);
    EXPECT_NEAR(body->getPose().x, 0, 1e-3);
    a->getAnimation()->play("once", 0); // no blend: jumps
    EXPECT_NEAR(body->getPose().x, 0, 1e-3);
}

TEST_F(ArmatureTest, CallbacksMayRemoveTheArmatureOrPlayAnother) {
    Armature* a = make();
    // Removal inside the callback drops the scene's hold on the armature. This reference keeps it
    // alive so that the test can still look at it afterwards.
    RefPtr<Armature> watch(a);
    // Replaces the recorder set by make(), so this armature adds nothing to events_ and the exact
    // comparison at the end sees only the second one.
    a->getAnimation()->setMovementEventCallFunc([](Armature* arm, MovementEventType type, const std::string&) {
        if (type == MovementEventType::COMPLETE) arm->removeFromParentAndCleanup(true);
    });
    a->getAnimation()->setSpeedScale(10); // as the main cannon's firing animation
    a->getAnimation()->play("once");
    // 60 frames at scale 10 take 6 updates, so the removal happens inside the last of these.
    frames(6);
    EXPECT_EQ(a->getParent(), nullptr);
    frames(3); // removed and cleaned up: no more updates, no crash
    // Only the test's own reference is left, so neither the scene nor the update machinery still
    // holds the armature.
    EXPECT_EQ(watch->getReferenceCount(), 1u);

    Armature* b = make();
    b->getAnimation()->setMovementEventCallFunc([this](Armature* arm, MovementEventType type, const std::string& id) {
        events_.push_back(std::to_string(static_cast<int>(type)) + id);
        if (type == MovementEventType::COMPLETE && id == "once") arm->getAnimation()->play("spin");
    });
    b->getAnimation()->play("once");
    // "once" completes on update 60, where the callback starts "spin" from inside the event. Its
    // start event waits for the next update, hence 61.
    frames(61);
    EXPECT_EQ(events_, (std::vector<std::string>{"0once", "1once", "0spin"}));
}

TEST_F(ArmatureTest, MissingDataIsLoggedAndRefused) {
    LogCapture logs;
    // An unknown name gives null, not an empty armature, so callers have to check the result.
    EXPECT_EQ(Armature::create("nobody"), nullptr);
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo("x.png", "x.plist", "armature/none.xml"));
    EXPECT_GE(logs.lines.size(), 2u);
    // Registering again is a no-op; removing forgets the armature and its frames.
    EXPECT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(testData("effects/fixture_arm.png"),
                                                                        testData("effects/fixture_arm.plist"),
                                                                        testData("effects/fixture_arm.xml")));
    // Removal goes by the path of the description file, not by the armature's name, and also takes
    // the sprite frames that were registered with it.
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(testData("effects/fixture_arm.xml"));
    EXPECT_FALSE(ArmatureDataManager::getInstance()->hasArmature("fixture"));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("fx_arm.png"), nullptr);
}

} // namespace
