// Touch dispatch: scene-graph priority of overlapping nodes, swallowing,
// claimed touches, visibility and running state, removal during dispatch.
#include "engine/scene/EngineTestSupport.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;

// Drives the event dispatcher against a live scene. Tests build small node trees, register
// listeners whose call-backs append strings to the shared `calls` list, send in touches by id and
// position, and then compare the whole list, so a missing or extra call fails as surely as a wrong
// order. The base fixture has already run one frame, so nodes added to `scene` are running at
// once. Listeners are tied either to a node, and ranked by its place in the scene, or to a fixed
// number. Later tests send keys and named custom events through the same dispatcher.
class TouchDispatch : public EngineTest {
protected:
    EventDispatcher* ed() { return director->getEventDispatcher(); }

    /// A node with a touch listener that records its name for every call.
    EventListenerTouchOneByOne* listen(Node* n, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The value returned from began is the claim: only a listener that answered true hears the
        // later moved, ended or cancelled calls of that touch. The name is captured by copy
        // because the call-back outlives this function's parameter.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            calls.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ".cancelled"); };
        ed()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
    // The returned pointer is not owning: the parent keeps the node alive. `z` ranks it among its
    // siblings only, and a negative value puts it below the parent itself.
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // The nodes in these tests get no content size and are still called, so the position does not
    // choose the listener; a real hit test would belong in the began call-back.
    void tap(const Vec2& p = Vec2(10, 10)) {
        ed()->dispatchTouchBegan(0, p);
        ed()->dispatchTouchEnded(0, p);
    }
    std::vector<std::string> calls;
};

// Touch order is the exact reverse of draw order. `neg` has z -3 and `back` has -1, yet `neg`
// comes first: z counts only among siblings, and the whole subtree of `parent` (z 1) lies above
// `back`.
TEST_F(TouchDispatch, TopmostDrawnNodeFirst) {
    // Draw order: back(-1) < [parent: low(0) < self < high(2)] < front(5)
    Node* parent = child(scene, 1);
    Node* back = child(scene, -1);
    Node* front = child(scene, 5);
    Node* low = child(parent, 0);
    Node* high = child(parent, 2);
    Node* neg = child(parent, -3);
    // Registration order differs from the expected order, so the result can only come from the
    // scene graph. No listener claims, so the touch travels through the whole list.
    for (auto [n, name] : std::vector<std::pair<Node*, const char*>>{
             {back, "back"}, {low, "low"}, {parent, "parent"}, {high, "high"}, {front, "front"}, {neg, "neg"}})
        listen(n, name, false, false);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"front.began", "high.began", "low.began", "parent.began", "neg.began",
                                               "back.began"}));
}

TEST_F(TouchDispatch, EqualZOrdersLaterAddedIsOnTop) {
    Node* a = child(scene, 0);
    Node* b = child(scene, 0);
    // Neither listener claims, so both are called and the list shows their relative order.
    listen(a, "a", false, false);
    listen(b, "b", false, false);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.began", "a.began"}));
    calls.clear();
    scene->reorderChild(a, 0); // moved last among equals: now on top
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.began", "b.began"}));
}

// `top` claims but does not swallow, so the touch goes on to `mid`. `mid` claims and swallows, so
// `low` never hears began, and having claimed nothing it gets no moved or ended either. Both
// claimers then follow the touch in the same top-down order.
TEST_F(TouchDispatch, SwallowedClaimStopsLowerListeners) {
    Node* low = child(scene, 0);
    Node* mid = child(scene, 1);
    Node* top = child(scene, 2);
    listen(low, "low", true, false);
    listen(mid, "mid", true, true);
    listen(top, "top", true, false); // claims without swallowing
    ed()->dispatchTouchBegan(0, Vec2(1, 1));
    ed()->dispatchTouchMoved(0, Vec2(2, 2));
    ed()->dispatchTouchEnded(0, Vec2(3, 3));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"top.began", "mid.began", "top.moved", "mid.moved", "top.ended", "mid.ended"}));
}

TEST_F(TouchDispatch, UnclaimedTouchesGetNoMovedOrEnded) {
    Node* n = child(scene, 0);
    // Swallowing is set but the claim is refused; without a claim the touch is not tracked for
    // this listener.
    listen(n, "n", false, true);
    tap();
    // Touch 0 has already ended here, so this move belongs to no active touch and must reach
    // nobody.
    ed()->dispatchTouchMoved(0, Vec2());
    EXPECT_EQ(calls, (std::vector<std::string>{"n.began"}));
    EXPECT_EQ(ed()->getActiveTouchCount(), 0u);
}

TEST_F(TouchDispatch, TouchLocationsInDesignSpace) {
    Node* n = child(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    // These are overwritten on each move, so the checks below see the values of the second move
    // only.
    Vec2 start, prev, loc, delta;
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        prev = t->getPreviousLocation();
        loc = t->getLocation();
        delta = t->getDelta();
    };
    ed()->addEventListenerWithSceneGraphPriority(l, n);
    ed()->dispatchTouchBegan(7, Vec2(100, 100));
    ed()->dispatchTouchMoved(7, Vec2(110, 105));
    ed()->dispatchTouchMoved(7, Vec2(130, 100));
    EXPECT_EQ(start, Vec2(100, 100));
    // The previous location is that of the first move, not the start, so the delta is (130 - 110,
    // 100 - 105) = (20, -5).
    EXPECT_EQ(prev, Vec2(110, 105));
    EXPECT_EQ(loc, Vec2(130, 100));
    EXPECT_EQ(delta, Vec2(20, -5));
}

// The nodes to be skipped sit above `visible` and would claim and swallow. If one were reached by
// mistake, it would add its name and also keep the touch from `visible`.
TEST_F(TouchDispatch, InvisibleNotRunningAndPausedNodesAreSkipped) {
    Node* hiddenParent = child(scene, 3);
    // This node's own visible flag stays on; it must be skipped because an ancestor is hidden.
    Node* inHidden = child(hiddenParent, 0);
    Node* hidden = child(scene, 2);
    Node* paused = child(scene, 1);
    Node* visible = child(scene, 0);
    // This node never joins the scene, so it is not running. The RefPtr keeps it alive, as there
    // is no parent to do so.
    RefPtr<Node> offstage(Node::create());
    listen(inHidden, "inHidden", true, true);
    listen(hidden, "hidden", true, true);
    listen(paused, "paused", true, true);
    listen(visible, "visible", false, false);
    listen(offstage.get(), "offstage", true, true);
    hiddenParent->setVisible(false);
    hidden->setVisible(false);
    paused->pause();
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"visible.began"}));
    calls.clear();
    // Once resumed, the node swallows the touch, so `visible` drops out of the list and the claim
    // brings an ended call.
    paused->resume();
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"paused.began", "paused.ended"}));
}

// Fixed listeners run in ascending number: the negative ones before the scene-graph listeners, the
// positive ones after them. Returning false lets the touch pass through the full chain.
TEST_F(TouchDispatch, FixedPrioritiesAroundTheSceneGraph) {
    Node* n = child(scene, 0);
    listen(n, "graph", false, false);
    auto fixed = [&](int prio, const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            calls.push_back(name);
            return false;
        };
        ed()->addEventListenerWithFixedPriority(l, prio);
    };
    fixed(5, "p5");
    fixed(-1, "m1");
    fixed(-10, "m10");
    fixed(1, "p1");
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"m10", "m1", "graph.began", "p1", "p5"}));
}

// The dispatcher must cope with its list changing under it. `b` is next in line when `a` removes
// it and must not be called, while `c` behind it must still be reached. `a` returns true, but its
// listener is gone by then, so "a.ended" never appears.
TEST_F(TouchDispatch, RemovalDuringDispatchIsSafe) {
    Node* a = child(scene, 2);
    Node* b = child(scene, 1);
    Node* c = child(scene, 0);
    auto* la = EventListenerTouchOneByOne::create();
    la->onTouchBegan = [&](Touch*, Event*) {
        calls.push_back("a");
        b->removeFromParent(); // drops b's listener; b dies at the drain
        // The listener removes itself while its own call-back is running, so it has to stay alive
        // until that call-back returns.
        ed()->removeEventListener(la);
        return true;
    };
    la->onTouchEnded = [&](Touch*, Event*) { calls.push_back("a.ended"); };
    ed()->addEventListenerWithSceneGraphPriority(la, a);
    listen(b, "b", true, true);
    listen(c, "c", true, false);
    ed()->dispatchTouchBegan(0, Vec2());
    frames(1); // drain: b is released for good
    ed()->dispatchTouchEnded(0, Vec2());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c.began", "c.ended"}));
}

TEST_F(TouchDispatch, NodeRemovedInItsOwnBeganHandler) {
    Node* n = child(scene, 0);
    n->setTag(42);
    // This drain drops the reference that create() left in the pool. Otherwise the pool would keep
    // the node alive and the test could not notice a release that comes too early.
    frames(1); // only the scene holds it now
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n](Touch*, Event*) {
        n->removeFromParent();
        return n->getTag() == 42; // still alive until the call-back returns
    };
    ed()->addEventListenerWithSceneGraphPriority(l, n);
    ed()->dispatchTouchBegan(0, Vec2());
    frames(2);
    // The claimer has left the scene, so the rest of the touch must pass without calling into it.
    ed()->dispatchTouchMoved(0, Vec2());
    ed()->dispatchTouchEnded(0, Vec2());
    EXPECT_EQ(ed()->getListenerCount(), 0u);
}

// A listener is registered at most once, and removing its node from the parent takes the listener
// along without an explicit removeEventListener.
TEST_F(TouchDispatch, ListenersLeaveWithCleanupAndRegisterOnce) {
    Node* n = child(scene, 0);
    auto* l = listen(n, "n", true, true);
    ed()->addEventListenerWithSceneGraphPriority(l, n); // refused: already registered
    EXPECT_EQ(ed()->getListenerCount(), 1u);
    n->removeFromParent();
    EXPECT_EQ(ed()->getListenerCount(), 0u);
}

// Touches 1 and 2 are tracked separately though one listener claimed both, so cancelling gives one
// cancelled call per touch and leaves none active.
TEST_F(TouchDispatch, CancelAllTouchesReachesClaimers) {
    Node* n = child(scene, 0);
    listen(n, "n", true, true);
    ed()->dispatchTouchBegan(1, Vec2());
    ed()->dispatchTouchBegan(2, Vec2());
    ed()->cancelAllTouches();
    EXPECT_EQ(calls, (std::vector<std::string>{"n.began", "n.began", "n.cancelled", "n.cancelled"}));
    EXPECT_EQ(ed()->getActiveTouchCount(), 0u);
}

TEST_F(TouchDispatch, KeyboardAndCustomEvents) {
    Node* back = child(scene, 0);
    Node* front = child(scene, 1);
    std::vector<std::string> keys;
    for (auto [n, name] : std::vector<std::pair<Node*, std::string>>{{back, "back"}, {front, "front"}}) {
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [&keys, name](KeyCode code, Event*) { keys.push_back(name + ":" + keyCodeName(code)); };
        ed()->addEventListenerWithSceneGraphPriority(k, n);
    }
    back->setVisible(false); // keys do not care about visibility
    // Only the release call-back is set, so the press must pass through without adding an entry.
    ed()->dispatchKeyPressed(KeyCode::KEY_BACK);
    ed()->dispatchKeyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(keys, (std::vector<std::string>{"front:KEY_BACK", "back:KEY_BACK"}));

    int shown = 0;
    void* seen = nullptr;
    ed()->addCustomEventListener("keyboard.shown", [&](EventCustom* e) {
        ++shown;
        seen = e->getUserData();
    });
    int dummy = 0;
    // The user data pointer is handed to the listener as it is; the caller keeps ownership of what
    // it points to.
    ed()->dispatchCustomEvent("keyboard.shown", &dummy);
    // A name without a listener is not an error, and it must not raise the count of the other
    // name.
    ed()->dispatchCustomEvent("something.else");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, &dummy);
    ed()->removeCustomEventListeners("keyboard.shown");
    ed()->dispatchCustomEvent("keyboard.shown");
    EXPECT_EQ(shown, 1);
}

// `a` returns false, so a lack of claim alone would let the touch go on to `b`. Stopping the event
// is what ends the walk, and with no claim made the ended half of the tap calls nobody.
TEST_F(TouchDispatch, StopPropagation) {
    Node* a = child(scene, 1);
    Node* b = child(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event* e) {
        calls.push_back("a");
        e->stopPropagation();
        return false;
    };
    ed()->addEventListenerWithSceneGraphPriority(l, a);
    listen(b, "b", true, true);
    tap();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

} // namespace
} // namespace kelp
