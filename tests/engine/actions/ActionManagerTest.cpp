// Tags, pausing and re-entry of the action manager: call-backs that stop
// their own or other targets' actions or remove nodes must be safe.
#include "kelp/actions/Actions.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"

#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;
using testing::kFrame;

// Runs actions on nodes and reads the outcome back from positions, action counts and displayed
// frames. Time moves in one of two ways: frames(n) plays whole frames, while the animation tests
// call update(dt) on the director's action manager to choose the step sizes themselves. node()
// gives a node already in the scene, so its actions tick from the next frame; tests that need a
// node outside the scene create one and hold their own reference to it.
class ActionManagerTest : public EngineTest {
protected:
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// Two actions share tag 3. Looking up or stopping by tag takes the first one added, so a goes
// first and b is found afterwards.
TEST_F(ActionManagerTest, TagsFindAndStop) {
    Node* n = node();
    Action* a = MoveBy::create(1, Vec2(10, 0));
    a->setTag(3);
    Action* b = RotateBy::create(1, 90);
    b->setTag(3);
    Action* c = ScaleBy::create(1, 2);
    c->setTag(4);
    n->runAction(a);
    n->runAction(b);
    n->runAction(c);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(n->getActionByTag(3), a);
    EXPECT_EQ(n->getActionByTag(9), nullptr);
    n->stopActionByTag(3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(n->getActionByTag(3), b);
    // runAction returns the action, so the tag can be set after it has started. With c this makes
    // two actions tagged 4, and stopping them all takes the count from 3 to 1, leaving b.
    n->runAction(MoveBy::create(1, Vec2())->clone())->setTag(4);
    n->stopAllActionsByTag(4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAction(b);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, RemovingEveryActionReachesEveryTarget) {
    // Nodes kept alive outside the scene (a notice held by its own list)
    // still have actions when the director resets: each removal purged the
    // list being walked, so every other target was skipped or read past the end.
    for (size_t count : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(count);
        std::vector<RefPtr<Node>> kept;
        for (size_t i = 0; i < count; ++i) {
            kept.emplace_back(Node::create());
            // Two actions per target, so emptying one target takes more than one removal.
            kept.back()->runAction(MoveBy::create(1, Vec2(10, 0)));
            kept.back()->runAction(RotateBy::create(1, 90));
        }
        director->getActionManager()->removeAllActions();
        for (const RefPtr<Node>& n : kept) EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionManagerTest, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    RefPtr<Node> keep(Node::create()); // outlives the pool drains until it is added
    Node* n = keep.get();
    // 60 units in one second is one unit per 1/60 s frame, so positions below read as frames
    // played. The 30 frames outside the scene use up none of the duration: the move still starts
    // from 0 after addChild.
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(30);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    scene->addChild(n);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
    // The 10 paused frames are not made up later: 30 units before the pause and 30 after it give
    // 60.
    n->pause();
    frames(10);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
    n->resume();
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-3f);
}

TEST_F(ActionManagerTest, CallbackRemovingItsOwnNodeIsSafe) {
    Node* n = node();
    bool after = false;
    // Both call-backs take no time, so a sequence that kept running would reach the second within
    // the three frames. The lambda copies the pointer n and holds no reference to the node.
    n->runAction(Sequence::create(CallFunc::create([n] { n->removeFromParent(); }),
                                  CallFunc::create([&] { after = true; }), nullptr));
    frames(3);           // the pool drains too: the node dies after its call-back
    EXPECT_FALSE(after); // removal with clean-up stopped the sequence
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionManagerTest, CallbackStoppingOtherTargetsAndItself) {
    Node* a = node();
    Node* b = node();
    Node* c = node();
    b->runAction(MoveBy::create(1, Vec2(100, 0)));
    c->runAction(MoveBy::create(1, Vec2(100, 0)));
    int count = 0;
    // The call-back changes the manager from inside its own tick: it stops a later target, removes
    // another node and ends the action that is calling it.
    a->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                            ++count;
                                                            b->stopAllActions();
                                                            c->removeFromParent();
                                                            a->stopAllActions();
                                                        }),
                                                        nullptr)));
    frames(20);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    // b keeps six frames of movement, 100 * 6 / 60 = 10 units, and stays there for the rest of the
    // 20 frames. One frame more or less would be off by 1.67, far outside the tolerance.
    EXPECT_NEAR(b->getPositionX(), 100.0f * 6 * kFrame, 1e-2f);
}

TEST_F(ActionManagerTest, ActionAddedDuringTickStartsNextTick) {
    Node* a = node();
    Node* b = node();
    // The move is added to b while the manager is ticking a, so b is still at 0 after that frame
    // and at 60 / 60 = 1 after the next.
    a->runAction(CallFunc::create([b] { b->runAction(MoveBy::create(1, Vec2(60, 0))); }));
    frames(1);
    EXPECT_EQ(b->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(b->getPositionX(), 1.0f, 1e-4f);
}

TEST_F(ActionManagerTest, RunningTheSameActionTwiceIsIgnored) {
    Node* n = node();
    Action* a = MoveBy::create(1, Vec2(60, 0));
    n->runAction(a);
    n->runAction(a);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, NodeDestroyedWithActionsLeavesNothingBehind) {
    // Made with new and released by hand, so the node dies exactly at release() and not at a later
    // pool drain.
    auto* n = new Node();
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 1u);
    n->release();
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
    // Ticks on after the node's death, when a leftover entry would step a destroyed target.
    frames(2);
}

// Animate: frame timing and restoring the original frame.
TEST_F(ActionManagerTest, AnimateShowsFramesOnTime) {
    std::vector<uint8_t> px(16 * 4 * 4, 255);
    Texture2D* tex = Texture2D::createWithData(px.data(), 16, 4, true);
    std::vector<SpriteFrame*> fr;
    // Four 4x4 frames side by side at x = 0, 4, 8 and 12. The original covers the full 16x4, so
    // its rectangle differs from each of theirs.
    for (int i = 0; i < 4; ++i) fr.push_back(SpriteFrame::createWithTexture(tex, Rect(float(i * 4), 0, 4, 4)));
    SpriteFrame* original = SpriteFrame::createWithTexture(tex, Rect(0, 0, 16, 4));
    Sprite* s = Sprite::createWithSpriteFrame(original);
    scene->addChild(s);
    Animation* anim = Animation::createWithSpriteFrames(fr, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(anim);
    // 4 frames * 0.1 s * 2 loops.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    s->runAction(animate);
    struct Step {
        float dt;
        int frame;
    };
    // Frame k shows from k * 0.1 s within each loop; the first on the first step.
    std::vector<Step> steps = {{0.01f, 0}, {0.1f, 1}, {0.1f, 2}, {0.1f, 3}, {0.1f, 0}, {0.15f, 1}, {0.1f, 2}};
    // The steps add up to 0.01, 0.11, 0.21, 0.31, 0.41, 0.56 and 0.66 s. A loop lasts 0.4 s, so
    // 0.56 is 0.16 s into the second one and shows frame 1.
    for (const auto& st : steps) {
        director->getActionManager()->update(st.dt);
        EXPECT_TRUE(s->isFrameDisplayed(fr[size_t(st.frame)])) << "expected frame " << st.frame;
    }
    // Goes well past the 0.8 s duration, so the animation ends and puts the original frame back.
    director->getActionManager()->update(1.0f);
    EXPECT_TRUE(s->isFrameDisplayed(original));
}

TEST_F(ActionManagerTest, AnimateForeverWithSpeed) {
    std::vector<uint8_t> px(8 * 4 * 4, 255);
    Texture2D* tex = Texture2D::createWithData(px.data(), 8, 4, true);
    std::vector<SpriteFrame*> fr = {SpriteFrame::createWithTexture(tex, Rect(0, 0, 4, 4)),
                                    SpriteFrame::createWithTexture(tex, Rect(4, 0, 4, 4))};
    Sprite* s = Sprite::createWithSpriteFrame(fr[0]);
    scene->addChild(s);
    auto* speed = Speed::create(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(fr, 0.5f))), 1);
    s->runAction(speed);
    // A loop is 2 * 0.5 = 1 s, so 0.6 s falls in the second frame.
    director->getActionManager()->update(0.6f);
    EXPECT_TRUE(s->isFrameDisplayed(fr[1]));
    // At the old speed the next step would only reach 0.85 s and still show the second frame, so
    // the check below proves that the change acts on a running action.
    speed->setSpeed(2);
    director->getActionManager()->update(0.25f); // 1.1 s: second loop, first frame
    EXPECT_TRUE(s->isFrameDisplayed(fr[0]));
}

} // namespace
} // namespace kelp
