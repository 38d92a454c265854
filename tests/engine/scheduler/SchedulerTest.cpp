// Order of updates and timers within a tick, catch-up, repeat, delay and
// re-entry (unscheduling and scheduling from inside call-backs).
#include "kelp/actions/Actions.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/scene/Node.h"
#include "kelp/scheduler/Scheduler.h"

#include <string>
#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;
using testing::kFrame;

// Feeds chosen time steps to the scheduler and counts or logs the calls that result, so nothing
// depends on a real clock. The first half drives a bare Scheduler, using addresses of plain ints
// as targets; a target together with a key identifies a timer. The second half goes through nodes
// in a running scene, where entering, leaving and cleanup decide whether a timer runs, waits or
// disappears. The call-backs capture test locals by reference, and these are checked after the
// ticks.
class SchedulerTest : public ::testing::Test {
protected:
    Scheduler s;
    std::vector<std::string> log;
    int a = 0, b = 0, c = 0; // distinct targets
};

// Updates run first, lowest priority value first, and timers follow in the order they were
// scheduled, even though timer-b was registered before any update. A target has one update entry,
// so a's second call replaces the +5 one and "update+5" never appears.
TEST_F(SchedulerTest, UpdatesByPriorityThenTimersInSchedulingOrder) {
    s.schedule([&](float) { log.push_back("timer-b"); }, &b, 0.0f, false, "t");
    s.scheduleUpdate(&a, 5, false, [&](float) { log.push_back("update+5"); });
    s.schedule([&](float) { log.push_back("timer-a"); }, &a, 0.0f, false, "t");
    s.scheduleUpdate(&b, -1, false, [&](float) { log.push_back("update-1"); });
    s.scheduleUpdate(&c, 5, false, [&](float) { log.push_back("update+5c"); });
    s.scheduleUpdate(&a, 0, false, [&](float) { log.push_back("update0"); }); // replaces a's +5
    s.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"update-1", "update0", "update+5c", "timer-b", "timer-a"}));
}

struct IntervalCase {
    const char* name;
    float interval;
    // Counts the calls after the first, so 2 means three calls and 0 means one.
    unsigned repeat;
    float delay;
    int frames;
    float dt;
    int expectedCalls;
};

// Total time divided by the interval gives most of the counts. Four frames of 0.35 s make 1.4 s,
// and a 0.1 s timer must then fire 14 times, several times within one tick. With an interval of 0
// there is one call per tick.
TEST_F(SchedulerTest, IntervalRepeatDelayAndCatchUp) {
    const std::vector<IntervalCase> cases = {
        {"0.1 s for 1 s at 60 fps", 0.1f, Scheduler::REPEAT_FOREVER, 0, 60, kFrame, 10},
        {"0.5 s for 10 s", 0.5f, Scheduler::REPEAT_FOREVER, 0, 600, kFrame, 20},
        {"1.5 s for 10 s", 1.5f, Scheduler::REPEAT_FOREVER, 0, 600, kFrame, 6},
        {"repeat 2 fires 3 times", 0.1f, 2, 0, 600, kFrame, 3},
        {"repeat 0 fires once", 0.1f, 0, 0, 600, kFrame, 1},
        {"delay then interval", 0.5f, Scheduler::REPEAT_FOREVER, 1.0f, 120, kFrame, 3}, // 1.0, 1.5, 2.0
        {"catch-up: 0.1 s timer, 0.35 s frames", 0.1f, Scheduler::REPEAT_FOREVER, 0, 4, 0.35f, 14},
        {"every frame", 0.0f, Scheduler::REPEAT_FOREVER, 0, 17, kFrame, 17},
        {"once after delay", 0.0f, 0, 2.0f, 200, kFrame, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scheduler per row keeps timers and leftover elapsed time from leaking into the
        // next case.
        Scheduler sched;
        int calls = 0;
        sched.schedule([&](float) { ++calls; }, &a, c.interval, c.repeat, c.delay, false, "k");
        for (int i = 0; i < c.frames; ++i) sched.update(c.dt);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST_F(SchedulerTest, TimersFireOnExactFrameNumbers) {
    // A 0.1 s timer at 1/60 s fires on frames 6, 12, 18 (no drift);
    // a 0.5 s timer on frame 30.
    std::vector<int> fired01, fired05;
    // Declared outside the loop because the call-backs read it by reference to learn which frame
    // they fired in.
    int frame = 0;
    s.schedule(
        [&](float dt) {
            fired01.push_back(frame);
            // The call-back receives the timer's interval, not the length of the frame.
            EXPECT_FLOAT_EQ(dt, 0.1f);
        },
        &a, 0.1f, false, "a");
    s.schedule([&](float) { fired05.push_back(frame); }, &b, 0.5f, false, "b");
    for (frame = 1; frame <= 31; ++frame) s.update(kFrame);
    EXPECT_EQ(fired01, (std::vector<int>{6, 12, 18, 24, 30}));
    EXPECT_EQ(fired05, (std::vector<int>{30}));
}

// The timer "self" was scheduled first, so it runs first and removes "other" although that one is
// also due in this tick. Removal must take effect immediately, both for the remaining catch-up
// calls and for timers later in the same pass.
TEST_F(SchedulerTest, UnscheduleInsideCallbacks) {
    int self = 0, other = 0;
    s.schedule(
        [&](float) {
            ++self;
            s.unschedule("self", &a);
            s.unschedule("other", &b);
        },
        &a, 0.1f, false, "self");
    s.schedule([&](float) { ++other; }, &b, 0.1f, false, "other");
    s.update(0.35f); // catch-up would fire self 3 times; it stops itself after one
    s.update(1.0f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(s.getTimerCount(), 0u);
}

// Updates run before timers, so a timer added by an update could be reached in the same tick; it
// must wait for the next one. The isScheduled guard matters, since scheduling the same key again
// each tick would replace the waiting timer.
TEST_F(SchedulerTest, ScheduleInsideCallbackStartsNextTick) {
    int inner = 0;
    s.scheduleUpdate(&a, 0, false, [&](float) {
        if (!s.isScheduled("inner", &b)) s.schedule([&](float) { ++inner; }, &b, 0.0f, false, "inner");
    });
    s.update(kFrame);
    EXPECT_EQ(inner, 0);
    s.update(kFrame);
    EXPECT_EQ(inner, 1);
}

// The new interval starts afresh: one second at 0.2 s gives 5 calls, and the first call-back is
// gone rather than queued.
TEST_F(SchedulerTest, ReschedulingWithTheSameKeyReplaces) {
    int first = 0, second = 0;
    s.schedule([&](float) { ++first; }, &a, 0.1f, false, "k");
    s.schedule([&](float) { ++second; }, &a, 0.2f, false, "k");
    for (int i = 0; i < 60; ++i) s.update(kFrame);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(s.getTimerCount(), 1u);
}

// The 0.6 s gathered before the pause is kept and the 10 s during it are ignored, so 0.4 s more
// completes the interval. With a time scale of 2, a step of 0.5 s then counts as a full second.
TEST_F(SchedulerTest, PauseResumeKeepsElapsedAndTimeScale) {
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &a, 1.0f, false, "k");
    s.update(0.6f);
    s.pauseTarget(&a);
    s.update(10.0f);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&a);
    s.update(0.4f);
    EXPECT_EQ(calls, 1);
    s.setTimeScale(2.0f);
    s.update(0.5f);
    EXPECT_EQ(calls, 2);
    s.unscheduleAllForTarget(&a);
    s.update(5.0f);
    EXPECT_EQ(calls, 2);
}

// Through nodes: keys, member pointers, frame order with actions.
class NodeScheduling : public EngineTest {};

// Separates the two routes into a node: tick is scheduled through a member pointer, while
// scheduleUpdate calls the overridden update once per frame.
struct Counter : Node {
    int ticks = 0, updates = 0;
    void tick(float) { ++ticks; }
    void update(float) override { ++updates; }
};

// The member pointer itself acts as the key, so the same pointer finds and removes the timer.
// Sixty frames are one second: 2 ticks at 0.5 s and 60 updates.
TEST_F(NodeScheduling, MemberPointersAndKeys) {
    auto* n = new Counter();
    n->autorelease();
    scene->addChild(n);
    n->schedule(&Counter::tick, 0.5f);
    n->scheduleUpdate();
    EXPECT_TRUE(n->isScheduled(&Counter::tick));
    frames(60);
    EXPECT_EQ(n->ticks, 2);
    EXPECT_EQ(n->updates, 60);
    n->unschedule(&Counter::tick);
    n->unscheduleUpdate();
    frames(60);
    EXPECT_EQ(n->ticks, 2);
    EXPECT_EQ(n->updates, 60);
    int once = 0;
    n->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    frames(60);
    EXPECT_EQ(once, 1);
}

// The delay lasts exactly one frame, so the repeated sequence reaches its call-back in every frame
// and the alternating log shows the order within each.
TEST_F(NodeScheduling, TimersRunBeforeActionsInAFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> order;
    n->scheduleUpdate();
    n->schedule([&](float) { order.push_back("timer"); }, "t");
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kFrame), CallFunc::create([&] { order.push_back("action"); }), nullptr)));
    frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "action", "timer", "action"}));
}

TEST_F(NodeScheduling, RemovingTheNodeInsideItsOwnTimerIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule(
        [&calls, n](float) {
            ++calls;
            n->removeFromParent(); // cleanup unschedules; the node dies after the call-back
        },
        0.1f, "t");
    frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(director->getScheduler()->getTimerCount(), 0u);
}

TEST_F(NodeScheduling, NotRunningNodesWaitAndCleanupStops) {
    // The reference keeps the node alive while it has no parent and frames go by.
    RefPtr<Node> n(Node::create());
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "t");
    frames(5);
    EXPECT_EQ(calls, 0);
    scene->addChild(n.get());
    frames(5);
    EXPECT_EQ(calls, 5);
    n->removeFromParentAndCleanup(false); // exits: paused, kept
    frames(5);
    EXPECT_EQ(calls, 5);
    scene->addChild(n.get());
    frames(1);
    EXPECT_EQ(calls, 6);
    n->removeFromParent(); // cleanup: gone for good
    // Entering a scene again resumes timers that were merely paused. After a cleanup there is
    // nothing to resume, so the node would have to schedule again.
    scene->addChild(n.get());
    frames(5);
    EXPECT_EQ(calls, 6);
}

} // namespace
} // namespace kelp
