// Node geometry: anchor point, clockwise rotation, scale, world and node
// space round trips, bounding boxes; flips change no transform.
#include "engine/scene/EngineTestSupport.h"
#include "kelp/math/MathUtil.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"

#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;

// Checks where nodes put their points and how a tree of nodes behaves as it is built, reordered
// and taken apart. Both fixtures add nothing to the engine set-up: a node comes alive only when a
// test adds it to the running scene, while pure transform and ordering checks work on detached
// nodes. Expected positions are worked out by hand and compared with a tolerance wherever a
// rotation brings in rounding. Two small node types, one logging its life cycle and one
// interfering with its parent's destruction, make the order of the callbacks visible.
class Transform : public EngineTest {};

void expectNear(const Vec2& a, const Vec2& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

struct WorldCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float rotation, scaleX, scaleY;
    Vec2 local;    ///< node-space point (origin bottom-left)
    Vec2 expected; ///< in the parent's space
};

TEST_F(Transform, NodeToParentCases) {
    // A local point is taken relative to the anchor, scaled, turned clockwise and then moved to
    // the position. For "scale about the anchor", (20, 20) less (10, 10) is (10, 10), scaled to
    // (20, 30), and at (50, 50) it lands on (70, 80). For "rotate 180 and scale", (1, 1) becomes
    // (2, 2), then (-2, -2), and ends at (8, -2).
    const std::vector<WorldCase> cases = {
        {"identity", Vec2(0, 0), Vec2(0, 0), Size(10, 10), 0, 1, 1, Vec2(3, 4), Vec2(3, 4)},
        {"anchor middle", Vec2(100, 100), Vec2(0.5f, 0.5f), Size(20, 10), 0, 1, 1, Vec2(0, 0), Vec2(90, 95)},
        {"anchor top right", Vec2(100, 100), Vec2(1, 1), Size(20, 10), 0, 1, 1, Vec2(20, 10), Vec2(100, 100)},
        {"rotation is clockwise", Vec2(0, 0), Vec2(0, 0), Size(10, 10), 90, 1, 1, Vec2(1, 0), Vec2(0, -1)},
        {"rotation about the anchor", Vec2(50, 50), Vec2(0.5f, 0.5f), Size(20, 20), 90, 1, 1, Vec2(20, 10),
         Vec2(50, 40)},
        {"scale about the anchor", Vec2(50, 50), Vec2(0.5f, 0.5f), Size(20, 20), 0, 2, 3, Vec2(20, 20), Vec2(70, 80)},
        {"negative scale mirrors", Vec2(0, 0), Vec2(0.5f, 0.5f), Size(20, 20), 0, -1, 1, Vec2(20, 10), Vec2(-10, 0)},
        {"rotate 180 and scale", Vec2(10, 0), Vec2(0, 0), Size(4, 4), 180, 2, 2, Vec2(1, 1), Vec2(8, -2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(c.size);
        // The anchor is a fraction of the content size, so (0.5, 0.5) of 20 x 10 means the point
        // (10, 5).
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setRotation(c.rotation);
        n->setScale(c.scaleX, c.scaleY);
        expectNear(n->getNodeToParentTransform().apply(c.local), c.expected);
        // Round trip through the inverse.
        expectNear(n->getParentToNodeTransform().apply(c.expected), c.local);
    }
}

TEST_F(Transform, WorldAndNodeSpaceRoundTrips) {
    Node* a = Node::create();
    a->setPosition(100, 50);
    a->setRotation(30);
    a->setScale(1.5f);
    scene->addChild(a);
    Node* b = Node::create();
    b->setContentSize(Size(40, 20));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPosition(20, -10);
    // Turning against an unevenly scaled node under a rotated parent makes the result depend on
    // the order of the steps, so a wrongly ordered inverse would not round-trip.
    b->setRotation(-75);
    b->setScale(0.5f, 2.0f);
    a->addChild(b);
    for (Vec2 p : {Vec2(0, 0), Vec2(13, -7), Vec2(400, 300)}) {
        expectNear(b->convertToWorldSpace(b->convertToNodeSpace(p)), p);
        // The AR variants measure from the anchor point instead of the bottom-left corner.
        expectNear(b->convertToWorldSpaceAR(b->convertToNodeSpaceAR(p)), p);
    }
    // The anchor point sits at the position in the parent, so in the world
    // it is the parent's transform of the position.
    expectNear(b->convertToWorldSpaceAR(Vec2::ZERO), a->convertToWorldSpace(b->getPosition()));
    // (20, 10) is the anchor of the 40 x 20 node in its own space, so measured from the anchor it
    // is zero.
    expectNear(b->convertToNodeSpaceAR(b->convertToWorldSpace(Vec2(20, 10))), Vec2::ZERO);
}

TEST_F(Transform, LayersIgnoreTheAnchorPoint) {
    Layer* l = Layer::create();
    EXPECT_EQ(l->getContentSize(), Size(960, 540));
    EXPECT_TRUE(l->isIgnoreAnchorPointForPosition());
    l->setPosition(10, 20);
    expectNear(l->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(10, 20));
    // The layer's anchor is its middle. Once it counts, the corner moves back by half the size,
    // 480 and 270.
    l->setIgnoreAnchorPointForPosition(false);
    expectNear(l->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(10 - 480, 20 - 270));
}

TEST_F(Transform, BoundingBoxInParentSpace) {
    Node* n = Node::create();
    n->setContentSize(Size(20, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    EXPECT_EQ(n->getBoundingBox(), Rect(90, 95, 20, 10));
    // A quarter turn about the centre (100, 100) swaps width and height, so the 20 x 10 box
    // becomes 10 x 20 and starts at (95, 90). Sine and cosine round, hence the tolerance here and
    // the exact comparisons without rotation.
    n->setRotation(90);
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.origin.x, 95, 1e-3f);
    EXPECT_NEAR(r.origin.y, 90, 1e-3f);
    EXPECT_NEAR(r.size.width, 10, 1e-3f);
    EXPECT_NEAR(r.size.height, 20, 1e-3f);
    n->setRotation(0);
    n->setScale(2);
    EXPECT_EQ(n->getBoundingBox(), Rect(80, 90, 40, 20));
}

TEST_F(Transform, FlipsDoNotChangeTransforms) {
    std::vector<uint8_t> px(8 * 4 * 4, 255);
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithData(px.data(), 8, 4, true));
    s->setPosition(30, 40);
    s->setRotation(15);
    AffineTransform before = s->getNodeToParentTransform();
    Rect box = s->getBoundingBox();
    // A flip must not be done as a negative scale: that would alter the transform and mirror the
    // children as well.
    s->setFlippedX(true);
    s->setFlippedY(true);
    EXPECT_EQ(s->getNodeToParentTransform(), before);
    EXPECT_EQ(s->getBoundingBox(), box);
    EXPECT_EQ(s->getScaleX(), 1.0f);
    EXPECT_EQ(s->getScaleY(), 1.0f);
}

TEST_F(Transform, SkewShearsAlongTheAxis) {
    Node* n = Node::create();
    // A skew of 45 degrees shifts a point sideways by tan(45) = 1 times its height, so (0, 10)
    // moves to (10, 10).
    n->setSkewX(45);
    expectNear(n->getNodeToParentTransform().apply(Vec2(0, 10)), Vec2(10, 10));
}

// --- Hierarchy ----------------------------------------------------------------

class Hierarchy : public EngineTest {};

// Each override calls the base first and logs afterwards. The base passes the call on to the
// children, so a child's entry comes before its parent's.
struct Recorder : Node {
    // Borrowed, so the vector has to outlive each moment at which the node can still enter, exit
    // or be cleaned up.
    std::vector<std::string>* log = nullptr;
    std::string name;
    static Recorder* make(std::vector<std::string>* log, const std::string& name) {
        auto* r = new Recorder();
        r->log = log;
        r->name = name;
        r->autorelease();
        return r;
    }
    void onEnter() override {
        Node::onEnter();
        log->push_back(name + ".enter");
    }
    void onExit() override {
        Node::onExit();
        log->push_back(name + ".exit");
    }
    void cleanup() override {
        Node::cleanup();
        log->push_back(name + ".cleanup");
    }
};

TEST_F(Hierarchy, ZOrderWithStableInsertionOrder) {
    Node* p = Node::create();
    std::vector<Node*> made;
    for (int z : {3, -1, 3, 0, -1, 3}) {
        Node* c = Node::create();
        // The tag is the insertion index, so the expected lists show both the sorting by z and the
        // order among equals.
        c->setTag(int(made.size()));
        p->addChild(c, z);
        made.push_back(c);
    }
    std::vector<int> tags;
    for (Node* c : p->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 3, 0, 2, 5}));
    // A moved child goes behind those already at its new z: 0 lands after 1 and 4.
    p->reorderChild(made[0], -1);
    tags.clear();
    for (Node* c : p->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 0, 3, 2, 5}));
    EXPECT_EQ(p->getChildByTag(3), made[3]);
    EXPECT_EQ(p->getChildByTag(99), nullptr);
    EXPECT_EQ(p->getChildrenCount(), 6u);
    // Setting the order on the child itself must re-sort the parent's list too.
    made[2]->setLocalZOrder(-5);
    EXPECT_EQ(p->getChildren().front(), made[2]);
}

TEST_F(Hierarchy, EnterExitCleanupOrder) {
    std::vector<std::string> log;
    Recorder* parent = Recorder::make(&log, "p");
    Recorder* kid = Recorder::make(&log, "k");
    parent->addChild(kid);
    // The parent is not running yet, so adding a child to it triggers no callback.
    EXPECT_TRUE(log.empty());
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"k.enter", "p.enter"}));
    EXPECT_TRUE(kid->isRunning());
    log.clear();
    // Without cleanup only the exits are logged. No frame runs before the parent is added again,
    // so its autorelease reference still holds it.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"k.exit", "p.exit"}));
    log.clear();
    scene->addChild(parent);
    log.clear();
    scene->removeAllChildren();
    // The whole subtree exits before cleanup begins, children first in both passes.
    EXPECT_EQ(log, (std::vector<std::string>{"k.exit", "p.exit", "k.cleanup", "p.cleanup"}));
}

// A child that takes a sibling with it as it goes.
struct SiblingTaker : Node {
    Node* sibling = nullptr;
    ~SiblingTaker() override {
        // Runs while the parent is still letting go of its children, so the parent's list changes
        // in the middle of that work.
        if (sibling) sibling->removeFromParent();
    }
};

TEST_F(Hierarchy, AChildTakingASiblingAsTheParentDiesLeavesEveryChildReleasedOnce) {
    // Where the taken sibling stands: just after, further on, or last.
    for (const size_t taken : {2u, 3u, 4u}) {
        SCOPED_TRACE(taken);
        // Made with new and not autoreleased, so the release() below destroys it at once and not
        // at some later point.
        Node* parent = new Node();
        std::vector<Node*> kids; // the test's own references, but none to the taker
        auto* taker = new SiblingTaker();
        for (size_t i = 0; i < 5; ++i) {
            Node* kid = i == 1 ? taker : new Node();
            parent->addChild(kid, int(i));
            kids.push_back(kid);
        }
        taker->sibling = kids[taken];
        taker->release(); // the parent holds it alone, so it goes with the parent
        parent->release();
        for (size_t i = 0; i < kids.size(); ++i) {
            // This pointer dangles by now, as the taker died with its parent.
            if (i == 1) continue;
            // Only the test's own reference may be left: 2 would mean a leak, and a lower count a
            // second release.
            EXPECT_EQ(kids[i]->getReferenceCount(), 1u) << "child " << i;
            EXPECT_EQ(kids[i]->getParent(), nullptr) << "child " << i;
            kids[i]->release();
        }
    }
}

TEST_F(Hierarchy, AddingAChildTwiceOrToItselfIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    // A child that already has a parent stays with it; it is not moved over.
    scene->addChild(b);
    a->addChild(a);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    // Has no expectation: the call merely has to return.
    a->addChild(nullptr);
}

TEST_F(Hierarchy, OpacityAndColourCascadeOnlyWhenAsked) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    p->setOpacity(128);
    EXPECT_EQ(c->getDisplayedOpacity(), 255);
    p->setCascadeOpacityEnabled(true);
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
    c->setOpacity(128);
    // 128 * 128 / 255 is about 64.3, shown as 64. The node's own opacity stays 128, so the product
    // can be worked out afresh when the parent changes.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    EXPECT_EQ(c->getOpacity(), 128);
    p->setCascadeColorEnabled(true);
    p->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(c->getDisplayedColor(), Color3B(255, 0, 128));
    // Away from the parent, the displayed values fall back to the child's own.
    p->removeChild(c);
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
    EXPECT_EQ(c->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(Hierarchy, UserDataAndUserObject) {
    Node* n = Node::create();
    int x = 0;
    n->setUserData(&x);
    EXPECT_EQ(n->getUserData(), &x);
    Node* o = Node::create();
    n->setUserObject(o);
    // The user object is retained, while user data is a bare pointer the node merely hands back.
    EXPECT_EQ(o->getReferenceCount(), 2u);
    n->setUserObject(nullptr);
    EXPECT_EQ(o->getReferenceCount(), 1u);
}

TEST_F(Hierarchy, VisitSkipsInvisibleSubtreesAndDrawsInZOrder) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    Texture2D* t1 = Texture2D::createWithData(px.data(), 4, 4, true);
    Texture2D* t2 = Texture2D::createWithData(px.data(), 4, 4, true);
    Sprite* parent = Sprite::createWithTexture(t1);
    Sprite* below = Sprite::createWithTexture(t2);
    Sprite* above = Sprite::createWithTexture(t2);
    // Added in the opposite order to their z, so the drawing order can only come from z. A child
    // with negative z is drawn before its parent.
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    renderer->setRecording(true);
    frames(1);
    auto quads = renderer->opsOfKind(NullRenderer::OpKind::QUADS);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0]->texture, t2);
    EXPECT_EQ(quads[1]->texture, t1);
    EXPECT_EQ(quads[2]->texture, t2);
    // Hiding the parent also drops both children, though they are still visible themselves.
    parent->setVisible(false);
    frames(1);
    EXPECT_EQ(renderer->frameStats().quads, 0u);
}

} // namespace
} // namespace kelp
