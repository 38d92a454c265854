// The arithmetic of each action at given times: a contract the game's
// timings rely on (documented in engine/API.md).
#include "kelp/actions/Actions.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kelp {
namespace {

using testing::EngineTest;
using testing::kFrame;

// Nodes are added to the scene of the base fixture, and time passes only through tick(), so the
// results do not depend on a real clock.
class ActionArithmetic : public EngineTest {
protected:
    // Gives each case a fresh node with default position, scale and rotation, so nothing carries
    // over from the case before.
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Steps the action manager directly: dt values exactly as given.
    void tick(float dt) { director->getActionManager()->update(dt); }
};

// make is a factory, so each action is created when its case runs. The steps hold time increments,
// not moments: 0.25, 0.25, 0.5 means checks at 0.25, 0.5 and 1 second.
struct PositionCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    Vec2 start;
    std::vector<std::pair<float, Vec2>> steps; ///< dt, expected position after it
};

TEST_F(ActionArithmetic, PositionActionsAtGivenTimes) {
    BezierConfig bz;
    bz.controlPoint_1 = Vec2(0, 100);
    bz.controlPoint_2 = Vec2(100, 100);
    bz.endPosition = Vec2(100, 0);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8.
    const float b05 = 0.375f * 0 + 0.375f * 100 + 0.125f * 100; // x: 50
    // The start and end points add nothing to y, as both lie at height 0.
    const float by05 = 0.375f * 100 + 0.375f * 100;             // y: 75
    // BezierTo takes absolute points. Shifting all three by (10, 10) and starting the node at (10,
    // 10) gives the curve of BezierBy, so the expected values are the same plus 10.
    BezierConfig bzAbs = bz;
    bzAbs.controlPoint_1 += Vec2(10, 10);
    bzAbs.controlPoint_2 += Vec2(10, 10);
    bzAbs.endPosition += Vec2(10, 10);

    // A jump adds height x 4f(1 - f) to the straight move, f being the fraction of the current
    // hop. One hop of 40 at a quarter: 40 x 4 x 0.25 x 0.75 = 30. Two hops of 10 at a quarter: f
    // is 0.5, so 10 plus 5 from the move is 15; at half time the node is between hops, with just
    // the move's 10.
    std::vector<PositionCase> cases = {
        {"MoveBy quarter steps",
         [] { return MoveBy::create(1.0f, Vec2(100, -40)); },
         Vec2(10, 10),
         {{0.25f, Vec2(35, 0)}, {0.25f, Vec2(60, -10)}, {0.5f, Vec2(110, -30)}, {0.5f, Vec2(110, -30)}}},
        {"MoveTo",
         [] { return MoveTo::create(2.0f, Vec2(0, 0)); },
         Vec2(100, 200),
         {{0.5f, Vec2(75, 150)}, {1.5f, Vec2(0, 0)}}},
        {"MoveBy zero duration completes on first step",
         [] { return MoveBy::create(0.0f, Vec2(5, 5)); },
         Vec2(0, 0),
         {{0.0f, Vec2(5, 5)}}},
        {"BezierBy cubic",
         [bz] { return BezierBy::create(1.0f, bz); },
         Vec2(0, 0),
         {{0.5f, Vec2(b05, by05)}, {0.5f, Vec2(100, 0)}}},
        {"BezierTo absolute",
         [bzAbs] { return BezierTo::create(1.0f, bzAbs); },
         Vec2(10, 10),
         {{0.5f, Vec2(10 + b05, 10 + by05)}, {0.5f, Vec2(110, 10)}}},
        {"JumpBy one hop",
         [] { return JumpBy::create(1.0f, Vec2(100, 0), 40, 1); },
         Vec2(0, 0),
         {{0.25f, Vec2(25, 30)}, {0.25f, Vec2(50, 40)}, {0.5f, Vec2(100, 0)}}},
        {"JumpBy two hops",
         [] { return JumpBy::create(1.0f, Vec2(0, 20), 10, 2); },
         Vec2(0, 0),
         {{0.25f, Vec2(0, 15)}, {0.25f, Vec2(0, 10)}, {0.5f, Vec2(0, 20)}}},
        {"JumpTo",
         [] { return JumpTo::create(1.0f, Vec2(50, 50), 10, 1); },
         Vec2(0, 0),
         {{0.5f, Vec2(25, 35)}, {0.5f, Vec2(50, 50)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node();
        // The position is set before the action runs because the path is measured from it: MoveTo
        // from (100, 200) to the origin stands at (75, 150) after a quarter of its time.
        n->setPosition(c.start);
        n->runAction(c.make());
        for (const auto& [dt, expect] : c.steps) {
            tick(dt);
            EXPECT_NEAR(n->getPositionX(), expect.x, 1e-3f);
            EXPECT_NEAR(n->getPositionY(), expect.y, 1e-3f);
        }
        // The steps of each case cover at least the full duration, so the finished action must be
        // gone from the node. The extra step of the first MoveBy case shows that nothing moves
        // after the end.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionArithmetic, MovesStackWithOtherMoves) {
    Node* n = node();
    n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    n->runAction(MoveBy::create(1.0f, Vec2(0, 50)));
    tick(0.5f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4f);
    EXPECT_NEAR(n->getPositionY(), 25, 1e-4f);
    // Each move adds its share to the current position instead of writing start plus delta. The
    // jump from 50 to 1050 therefore survives, and the second half of the move brings 1100;
    // writing absolute positions would give 100.
    n->setPosition(n->getPosition() + Vec2(1000, 0)); // code moves it meanwhile
    tick(0.5f);
    EXPECT_NEAR(n->getPositionX(), 1100, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-3f);
}

// setup sets the starting value before the action begins, and read fetches the one property that
// the case checks as a float.
struct ScalarCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> setup;
    std::function<float(Node*)> read;
    std::vector<std::pair<float, float>> steps;
};

TEST_F(ActionArithmetic, ScaleRotateFadeAtGivenTimes) {
    auto scaleX = [](Node* n) { return n->getScaleX(); };
    auto rot = [](Node* n) { return n->getRotation(); };
    auto opacity = [](Node* n) { return float(n->getOpacity()); };
    // Rotations are not wrapped: RotateBy ends at 370, and RotateTo goes from 10 to 350 by turning
    // -20, ending at -10. Opacity is cut to a whole number, not rounded: half of 255 is 127.5 and
    // reads 127, a quarter is 63.75 and reads 63. ScaleBy moves evenly from 4 to 4 x 0.5 = 2, so
    // it is at 3 halfway.
    std::vector<ScalarCase> cases = {
        {"ScaleTo",
         [] { return ScaleTo::create(1.0f, 3.0f); },
         [](Node* n) { n->setScale(1.0f); },
         scaleX,
         {{0.5f, 2.0f}, {0.5f, 3.0f}}},
        {"ScaleBy multiplies",
         [] { return ScaleBy::create(1.0f, 0.5f); },
         [](Node* n) { n->setScale(4.0f); },
         scaleX,
         {{0.5f, 3.0f}, {0.5f, 2.0f}}},
        {"RotateBy",
         [] { return RotateBy::create(2.0f, 360.0f); },
         [](Node* n) { n->setRotation(10); },
         rot,
         {{0.5f, 100.0f}, {1.5f, 370.0f}}},
        {"RotateTo takes the short way",
         [] { return RotateTo::create(1.0f, 350.0f); },
         [](Node* n) { n->setRotation(10); },
         rot,
         {{0.5f, 0.0f}, {0.5f, -10.0f}}},
        {"FadeOut",
         [] { return FadeOut::create(1.0f); },
         [](Node* n) { n->setOpacity(255); },
         opacity,
         {{0.5f, 127.0f}, {0.5f, 0.0f}}},
        {"FadeIn",
         [] { return FadeIn::create(1.0f); },
         [](Node* n) { n->setOpacity(0); },
         opacity,
         {{0.25f, 63.0f}, {0.75f, 255.0f}}},
        {"FadeTo",
         [] { return FadeTo::create(2.0f, 100); },
         [](Node* n) { n->setOpacity(200); },
         opacity,
         {{1.0f, 150.0f}, {1.0f, 100.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node();
        c.setup(n);
        n->runAction(c.make());
        for (const auto& [dt, expect] : c.steps) {
            tick(dt);
            EXPECT_NEAR(c.read(n), expect, 1e-3f);
        }
    }
}

TEST_F(ActionArithmetic, SixtyFramesFinishAOneSecondAction) {
    Node* n = node();
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // Sixty added float steps need not sum to exactly 1. The action must still end on the 60th
    // frame, neither one early nor one late, as anything timed in frames would shift.
    for (int i = 0; i < 59; ++i) tick(kFrame);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    tick(kFrame);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60.0f);
}

TEST_F(ActionArithmetic, SpeedScalesDtAndChangesLive) {
    Node* n = node();
    // The inner action advances by dt x speed. The pointer is kept to change the speed while the
    // action runs and is not used after the tick that ends it.
    Speed* s = Speed::create(MoveBy::create(4.0f, Vec2(400, 0)), 2.0f);
    n->runAction(s);
    tick(0.5f); // 1 s of inner time
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3f);
    s->setSpeed(0.5f);
    tick(1.0f); // 0.5 s
    EXPECT_NEAR(n->getPositionX(), 150, 1e-3f);
    EXPECT_FLOAT_EQ(s->getSpeed(), 0.5f);
    s->setSpeed(0.0f);
    // Speed 0 freezes the action without ending it, however long the step.
    tick(10.0f);
    EXPECT_NEAR(n->getPositionX(), 150, 1e-3f);
    s->setSpeed(10.0f);
    // Ten seconds of inner time against the 2.5 still left: the move stops at its end, 400, and
    // the action finishes.
    tick(1.0f);
    EXPECT_NEAR(n->getPositionX(), 400, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionArithmetic, SequenceSplitsTimeAndCallsInOrder) {
    Node* n = node();
    std::vector<std::string> calls;
    // Each mark records its name and the node's x at the moment of the call, so one comparison
    // checks both the order and how far the moves had got. Rounding keeps float noise out of the
    // text. The lambdas refer to calls, which must outlive the action.
    auto mark = [&calls, n](const char* what) {
        return CallFunc::create([&calls, n, what] {
            calls.push_back(std::string(what) + "@" + std::to_string(int(std::lround(n->getPositionX()))));
        });
    };
    // The parts last 1 + 0 + 0.5 + 1 = 2.5 seconds. The nullptr ends the argument list and must
    // stay last.
    n->runAction(Sequence::create(mark("start"), MoveBy::create(1.0f, Vec2(100, 0)), mark("a"), mark("b"),
                                  MoveBy::create(0.0f, Vec2(1, 0)), mark("c"), DelayTime::create(0.5f),
                                  MoveBy::create(1.0f, Vec2(100, 0)), mark("end"), nullptr));
    // "start" runs in the first step but before the move is applied, hence @0 although the node
    // ends the step at 50.
    tick(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start@0"}));
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3f);
    tick(0.5f); // reaches the end of the first move: a, b, zero move, c all complete
    EXPECT_EQ(calls, (std::vector<std::string>{"start@0", "a@100", "b@100", "c@101"}));
    tick(0.75f); // delay done, second move a quarter in
    // At 1.75 s the delay has been over since 1.5 s, so the second move has run 0.25 s: 101 + 25 =
    // 126.
    EXPECT_NEAR(n->getPositionX(), 126, 1e-3f);
    tick(1.0f);
    EXPECT_EQ(calls.back(), "end@201");
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionArithmetic, SequenceOfInstantsRunsOnFirstStep) {
    Node* n = node();
    int count = 0;
    // A sequence made of instant actions has no duration, so even a step of 0 runs it to the end.
    // The later step checks that the calls are not repeated.
    n->runAction(Sequence::create(CallFunc::create([&] { ++count; }), Hide::create(),
                                  CallFunc::create([&] { ++count; }), nullptr));
    tick(0.0f);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(n->isVisible());
    tick(1.0f);
    EXPECT_EQ(count, 2);
}

TEST_F(ActionArithmetic, SpawnRunsTogether) {
    Node* n = node();
    int called = 0;
    // The spawn lasts as long as its longest part, 2 seconds. The call fires once at the start,
    // and the move ends at 1 second while the scaling goes on.
    n->runAction(Spawn::create(MoveBy::create(1.0f, Vec2(100, 0)), ScaleTo::create(2.0f, 3.0f),
                               CallFunc::create([&] { ++called; }), nullptr));
    tick(0.5f);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3f);
    EXPECT_NEAR(n->getScaleX(), 1.5f, 1e-4f);
    tick(1.0f);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3f);
    // 1.5 of 2 seconds: 1 + 2 x 0.75 = 2.5.
    EXPECT_NEAR(n->getScaleX(), 2.5f, 1e-4f);
    tick(0.5f);
    EXPECT_NEAR(n->getScaleX(), 3.0f, 1e-4f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionArithmetic, RepeatRunsLoopsWithOneCallEach) {
    Node* n = node();
    int calls = 0;
    // The call closes the inner sequence, so calls counts completed loops.
    n->runAction(Repeat::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }), nullptr), 3));
    tick(0.5f);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-3f);
    tick(1.0f); // one loop done, half into the second
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(n->getPositionX(), 15, 1e-3f);
    // This brings the time to 6.5 s for 3 s of work. Each remaining loop must make its call once,
    // and the node stops at 30 instead of going on to 65.
    tick(5.0f); // past the end: the remaining loops complete
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionArithmetic, RepeatForeverCarriesOvershoot) {
    Node* n = node();
    int loops = 0;
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), CallFunc::create([&] { ++loops; }), nullptr)));
    tick(0.75f);
    EXPECT_NEAR(n->getPositionX(), 7.5f, 1e-3f);
    // Restarting a loop from zero would drop the 0.25 s overshoot and leave the node at 10, and
    // looping animations would fall behind the clock a little with each loop.
    tick(0.5f); // 1.25 s: one loop done, 0.25 s into the next: nothing lost
    EXPECT_EQ(loops, 1);
    EXPECT_NEAR(n->getPositionX(), 12.5f, 1e-3f);
    tick(2.5f); // 3.75 s: a long frame runs through two more loops
    EXPECT_EQ(loops, 3);
    EXPECT_NEAR(n->getPositionX(), 37.5f, 1e-3f);
    // After many frames the total still matches the time exactly.
    for (int i = 0; i < 600; ++i) tick(kFrame);
    // 600 frames are 10 s, so 13.75 s in all: 13 full loops and 137.5 in x. The tolerance is wider
    // because the rounding of many small steps adds up.
    EXPECT_EQ(loops, 13);
    EXPECT_NEAR(n->getPositionX(), 137.5f, 1e-2f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionArithmetic, RepeatForeverOfRotateAtSixtyFps) {
    Node* n = node();
    n->runAction(RepeatForever::create(RotateBy::create(0.5f, 90.0f)));
    for (int i = 0; i < 45; ++i) tick(kFrame); // 0.75 s
    // One and a half loops of 90 degrees. The second loop turns on from where the first ended, so
    // the angle grows past 90.
    EXPECT_NEAR(n->getRotation(), 135.0f, 1e-2f);
}

struct ReverseCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;
};

TEST_F(ActionArithmetic, ReverseUndoes) {
    BezierConfig bz{Vec2(30, 5), Vec2(0, 50), Vec2(30, 50)};
    std::vector<ReverseCase> cases = {
        {"MoveBy", [] { return MoveBy::create(1.0f, Vec2(30, -20)); }},
        {"BezierBy", [bz] { return BezierBy::create(1.0f, bz); }},
        {"JumpBy", [] { return JumpBy::create(1.0f, Vec2(30, 5), 20, 2); }},
        {"ScaleBy", [] { return ScaleBy::create(1.0f, 2.0f, 4.0f); }},
        {"RotateBy", [] { return RotateBy::create(1.0f, 45.0f); }},
        {"Sequence",
         [] { return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), RotateBy::create(0.5f, 30), nullptr); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(0, 7)), 3); }},
        {"EaseIn", [] { return EaseIn::create(MoveBy::create(1.0f, Vec2(40, 0)), 2.0f); }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(MoveBy::create(1.0f, Vec2(40, 0))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node();
        n->setPosition(100, 100);
        FiniteTimeAction* a = c.make();
        // The reverse is taken before the original has run, so it has to follow from the action's
        // parameters alone. It is null for an action that cannot be reversed, hence the ASSERT
        // before it is used.
        FiniteTimeAction* r = a->reverse();
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->getDuration(), a->getDuration());
        n->runAction(Sequence::create(a, r, nullptr));
        // One long step runs the action and its reverse to the end. Position, scale and rotation
        // are checked for each case, so a property that the action should not touch must also be
        // at its starting value.
        tick(10.0f);
        EXPECT_NEAR(n->getPositionX(), 100, 1e-3f);
        EXPECT_NEAR(n->getPositionY(), 100, 1e-3f);
        EXPECT_NEAR(n->getScaleX(), 1.0f, 1e-5f);
        EXPECT_NEAR(n->getScaleY(), 1.0f, 1e-5f);
        EXPECT_NEAR(n->getRotation(), 0.0f, 1e-3f);
    }
    // A move to a fixed point does not know where it will start, so it has no reverse and returns
    // null. A sequence holding one such part has none either; callers must expect null.
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2()), MoveBy::create(1, Vec2()), nullptr)->reverse(), nullptr);
}

TEST_F(ActionArithmetic, EasingCurves) {
    // ease() is called directly with a time from 0 to 1, so the curve is tested without a node or
    // the action manager.
    struct Row {
        const char* name;
        std::function<ActionEase*(ActionInterval*)> make;
        std::vector<std::pair<float, float>> values; // t, eased
    };
    // The curve is 2^(-10t) x sin((t - p/4) x 2 PI / p) + 1 with period p = 0.3, so p/4 is 0.075.
    // At 0.25 it gives about 0.912, at 0.5 about 1.016: it overshoots the target and swings back.
    const float e25 = std::pow(2.0f, -2.5f) * std::sin((0.25f - 0.075f) * 2 * PI / 0.3f) + 1;
    const float e50 = std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * PI / 0.3f) + 1;
    // Rate 2 means t squared for EaseIn and the square root for EaseOut: 0.5 gives 0.25, and 0.25
    // gives 0.5. EaseInOut joins two halves, so 0.125 at a quarter mirrors 0.875 at three
    // quarters. The end of EaseExponentialOut must be exactly 1: its formula 1 - 2^(-10t) alone
    // would stop at about 0.999, and the node would miss its target.
    std::vector<Row> rows = {
        {"EaseElasticOut",
         [](ActionInterval* a) { return EaseElasticOut::create(a); },
         {{0, 0}, {0.25f, e25}, {0.5f, e50}, {1, 1}}},
        {"EaseElasticOut period 0.45",
         [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); },
         {{0, 0}, {0.5f, std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.1125f) * 2 * PI / 0.45f) + 1}, {1, 1}}},
        {"EaseIn rate 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, {{0.5f, 0.25f}, {1, 1}}},
        {"EaseOut rate 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, {{0.25f, 0.5f}, {1, 1}}},
        {"EaseInOut rate 2",
         [](ActionInterval* a) { return EaseInOut::create(a, 2); },
         {{0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}}},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, {{0.5f, std::sin(PI / 4)}}},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, {{0.5f, 1 - std::cos(PI / 4)}}},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, {{0.5f, 0.5f}}},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, {{0, 0}, {0.5f, 1.0876975f}, {1, 1}}},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, {{0.1f, 0.5f}, {1, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The move is there because an ease needs an inner action; its distance does not affect
        // ease().
        ActionEase* e = row.make(MoveBy::create(1, Vec2(1, 0)));
        for (auto [t, v] : row.values) EXPECT_NEAR(e->ease(t), v, 1e-5f) << "t=" << t;
    }
    // Applied to a move: the node goes where the curve says.
    Node* n = node();
    n->runAction(EaseElasticOut::create(MoveBy::create(1.0f, Vec2(100, 0))));
    tick(0.25f);
    EXPECT_NEAR(n->getPositionX(), 100 * e25, 1e-3f);
}

TEST_F(ActionArithmetic, InstantActions) {
    // The node gets its own parent so that its removal shows in the parent's child count.
    Node* parent = node();
    Node* n = Node::create();
    parent->addChild(n);
    // The instant actions fall at 0, 1, 2 and 3 seconds. The ticks land between them at 0.5, 1.5,
    // 2.5 and 3.5, so no check depends on rounding at a boundary.
    n->runAction(Sequence::create(Hide::create(), DelayTime::create(1), Show::create(), DelayTime::create(1),
                                  ToggleVisibility::create(), Place::create(Vec2(7, 8)), DelayTime::create(1),
                                  RemoveSelf::create(), nullptr));
    tick(0.5f);
    EXPECT_FALSE(n->isVisible());
    tick(1.0f);
    EXPECT_TRUE(n->isVisible());
    tick(1.0f);
    // The toggle hides the node because Show had made it visible, and Place follows in the same
    // step.
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(7, 8));
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    tick(1.0f);
    // From here on only the parent is read: the node has been removed and may no longer exist.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ActionArithmetic, CallFuncNGetsTheTarget) {
    Node* n = node();
    Node* seen = nullptr;
    n->runAction(CallFuncN::create([&](Node* t) { seen = t; }));
    // As with other instant actions, a step of length 0 is enough to make the call.
    tick(0.0f);
    EXPECT_EQ(seen, n);
}

TEST_F(ActionArithmetic, CloneRunsIndependently) {
    Node* a = node();
    Node* b = node();
    auto* m = MoveBy::create(1.0f, Vec2(10, 0));
    a->runAction(m);
    // The clone is taken while the original is already attached to another node. It must hold its
    // own target and progress: sharing them would move one node twice or leave the other still.
    b->runAction(m->clone());
    tick(0.5f);
    EXPECT_NEAR(a->getPositionX(), 5, 1e-4f);
    EXPECT_NEAR(b->getPositionX(), 5, 1e-4f);
}

} // namespace
} // namespace kelp
