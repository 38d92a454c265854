// The battle's world step against b2World::Step: two worlds built and driven
// alike, one stepped by each, must begin and end the same contacts in the
// same frames and order and leave every body and fixture box on the same bits.
#include "battle/objects/SensorStep.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sensorsteptest {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The battle's filters: fish meet bullets, nets and the edges' partners;
// bullets meet fish and the edges.
constexpr uint16 kFish = 0x2, kBullet = 0x4, kNet = 0x8, kEdge = 0x20;

// ContactLog keeps a reference to StepSim and StepSim holds a ContactLog by value, so this
// declaration comes first and note() is defined after both.
struct StepSim;

// Writes each contact event as a line of text naming bodies by index. Pointers differ between the
// two worlds, so only such lines can be compared.
class ContactLog : public b2ContactListener {
public:
    explicit ContactLog(StepSim& sim) : sim_(sim) {}
    void BeginContact(b2Contact* contact) override { note("begin", contact); }
    void EndContact(b2Contact* contact) override { note("end", contact); }
    /// Called on each begin inside the step, like the battle's hit handling.
    std::function<void(b2Body*, b2Body*)> onBegin;
    // Not cleared between frames, so comparing two logs checks the order of events over the whole
    // run so far.
    std::vector<std::string> events;

private:
    void note(const char* what, b2Contact* contact);
    StepSim& sim_;
};

// One world with its bodies and its log, stepped by sensorstep::step or by b2World::Step as the
// flag says. A case is built once into each kind, so both get the same calls in the same order.
struct StepSim {
    explicit StepSim(bool sensorStep) : sensorStep(sensorStep), world(b2Vec2(0.0f, 0.0f)), recorder(*this) {
        world.SetContinuousPhysics(true);
        world.SetContactListener(&recorder);
    }
    // Members are destroyed in reverse order, the recorder before the world, so the world must not
    // be left pointing at it.
    ~StepSim() { world.SetContactListener(nullptr); }

    /// Index of a body as made (its user data), or -1 once detached.
    static int idOf(b2Body* b) { return static_cast<int>(b->GetUserData().pointer) - 1; }

    b2Body* add(b2BodyType type, b2Vec2 at, float angle, const std::vector<std::vector<b2Vec2>>& polygons,
                uint16 category, uint16 mask, bool sensor = true, bool bullet = false, bool allowSleep = false) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        def.angle = angle;
        def.bullet = bullet;
        def.allowSleep = allowSleep;
        // The index plus one, so that 0 is free to mean detached: the first body gets 1 and idOf
        // gives 0, while a detached body gives -1.
        def.userData.pointer = bodies.size() + 1;
        b2Body* b = world.CreateBody(&def);
        for (const auto& points : polygons) {
            // CreateFixture clones the shape, so one on the stack that goes with each turn of the
            // loop is enough.
            b2PolygonShape shape;
            shape.Set(points.data(), static_cast<int32>(points.size()));
            b2FixtureDef f;
            f.shape = &shape;
            f.density = 1.0f;
            f.isSensor = sensor;
            f.filter.categoryBits = category;
            f.filter.maskBits = mask;
            b->CreateFixture(&f);
        }
        bodies.push_back(b);
        return b;
    }
    // Two overlapping polygons, so one bullet can begin two contacts with the same fish. The mask
    // lacks kFish, so fish never pair with each other.
    b2Body* fish(b2Vec2 at, b2Vec2 velocity, float spin = 0.0f) {
        b2Body* b = add(b2_dynamicBody, at, 0.3f,
                        {{{-1.0f, -0.4f}, {0.6f, -0.5f}, {0.9f, 0.3f}, {-0.8f, 0.5f}},
                         {{0.8f, -0.2f}, {1.6f, -0.6f}, {1.7f, 0.5f}}},
                        kFish, kBullet | kNet | 0x1 | 0x10);
        b->SetLinearVelocity(velocity);
        b->SetAngularVelocity(spin);
        return b;
    }
    b2Body* bullet(b2Vec2 at, b2Vec2 velocity) {
        b2Body* b = add(b2_dynamicBody, at, 0.0f, {{{-0.1f, -0.3f}, {0.1f, -0.3f}, {0.1f, 0.3f}, {-0.1f, 0.3f}}},
                        kBullet, kFish | 0x10 | kEdge, true, true);
        b->SetLinearVelocity(velocity);
        return b;
    }
    // A bottom strip and a right-hand one. They accept only bullets, and a pair needs both filters
    // to agree, so fish pass through.
    void edges() {
        add(b2_staticBody, {0.0f, 0.0f}, 0.0f, {{{-15.0f, -9.0f}, {15.0f, -9.0f}, {15.0f, -8.5f}, {-15.0f, -8.5f}}},
            kEdge, kBullet);
        add(b2_staticBody, {0.0f, 0.0f}, 0.0f, {{{14.5f, -9.0f}, {15.0f, -9.0f}, {15.0f, 9.0f}, {14.5f, 9.0f}}}, kEdge,
            kBullet);
    }
    // Call this only between steps, as a locked world cannot destroy bodies. Touching contacts end
    // inside DestroyBody and are logged as "outside". The slot is nulled, not erased, so the other
    // indices stay valid.
    void destroy(size_t i) {
        if (!bodies[i]) return;
        world.DestroyBody(bodies[i]);
        bodies[i] = nullptr;
    }
    // True only when sensorstep::step reports that it took its own path; the reference world
    // returns false each time.
    bool step() {
        if (sensorStep) return sensorstep::step(world, kDt, 7, 7);
        world.Step(kDt, 7, 7);
        return false;
    }

    bool sensorStep;
    b2World world;
    ContactLog recorder;
    std::vector<b2Body*> bodies;
    int frame = 0;
};

void ContactLog::note(const char* what, b2Contact* contact) {
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    std::ostringstream s;
    // IsLocked tells events raised during a step from those raised by DestroyBody between steps,
    // so an event at the wrong moment shows up too.
    s << "frame " << sim_.frame << (sim_.world.IsLocked() ? " in step " : " outside ") << what << " "
      << StepSim::idOf(a) << " " << StepSim::idOf(b) << " children " << contact->GetChildIndexA() << "/"
      << contact->GetChildIndexB();
    // Logged before the callback runs, because the callback may zero the user data: the begin
    // still shows the bullet's index, its later end shows -1.
    events.push_back(s.str());
    if (onBegin && std::strcmp(what, "begin") == 0 && sim_.world.IsLocked()) onBegin(a, b);
}

template <typename T>
std::string bitsOf(const T& v) {
    static_assert(sizeof(T) % 4 == 0);
    uint32_t words[sizeof(T) / 4];
    std::memcpy(words, &v, sizeof(T));
    std::ostringstream s;
    for (uint32_t w : words) s << std::hex << w << " ";
    return s.str();
}

/// Every body's place, speed and state, and every fixture's box, as bits.
std::string stateOf(StepSim& sim) {
    std::ostringstream s;
    for (size_t i = 0; i < sim.bodies.size(); ++i) {
        b2Body* b = sim.bodies[i];
        if (!b) continue;
        s << i << ": " << bitsOf(b->GetTransform()) << bitsOf(b->GetWorldCenter()) << bitsOf(b->GetLinearVelocity())
          << bitsOf(b->GetAngularVelocity()) << b->IsAwake();
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) s << " | " << bitsOf(f->GetAABB(0));
        s << "\n";
    }
    // The contact count includes pairs whose boxes overlap without touching, and the tree's height
    // and balance depend on how proxies were moved, so these catch broad-phase differences that
    // the bodies do not show.
    s << "contacts " << sim.world.GetContactCount() << " proxies " << sim.world.GetProxyCount() << " tree "
      << sim.world.GetTreeHeight() << "/" << sim.world.GetTreeBalance();
    return s.str();
}

struct Case {
    const char* name;
    // Runs once for each world, so it must give the same result both times and touch only the
    // StepSim passed in.
    std::function<void(StepSim&)> build;
    /// Before each step (the game moves things between steps).
    std::function<void(StepSim&)> beforeStep;
    /// After each step (the game removes what went).
    std::function<void(StepSim&)> afterStep;
    int frames;
    /// True: every step takes the sensor path; false: some step is Step's.
    bool sensorPath;
    // Guards against a case that passes because nothing ever touched.
    int minEvents;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Fills unused hooks; calling an empty std::function would throw.
void nothing(StepSim&) {}

const Case kCases[] = {
    {"fish and bullets crossing, bullets meeting an edge",
     [](StepSim& s) {
         s.edges();
         for (int i = 0; i < 6; ++i) s.fish({-12.0f + 2.5f * i, -4.0f + 1.3f * i}, {1.5f - 0.4f * i, 0.6f}, 0.2f * i);
         for (int i = 0; i < 5; ++i) s.bullet({-6.0f + 3.0f * i, -7.0f}, {0.7f * i - 1.0f, 12.0f});
         // Reaches the right strip after about ten frames: its side starts at 12.1, and 2.4 units
         // at 14 a second take 0.17 seconds.
         s.bullet({12.0f, -6.0f}, {14.0f, -3.0f});
     },
     nothing, nothing, 150, true, 10},
    {"many bullets in one fish in the same frame",
     [](StepSim& s) {
         s.fish({0.0f, 0.0f}, {0.0f, 0.0f});
         for (int i = 0; i < 12; ++i) {
             // A twelfth of a turn, so the bullets start on a circle of radius 4 and cross its
             // centre. In 40 frames each flies 16 units, in and out again: at least 12 begins and
             // 12 ends.
             const float t = 0.5236f * i;
             s.bullet({4.0f * std::cos(t), 4.0f * std::sin(t)}, {-24.0f * std::cos(t), -24.0f * std::sin(t)});
         }
     },
     nothing, nothing, 40, true, 24},
    {"a bullet detached inside the step and removed after it, a fish removed while touching",
     [](StepSim& s) {
         s.fish({0.0f, 0.0f}, {0.2f, 0.0f});
         s.fish({5.0f, 0.0f}, {-0.2f, 0.0f});
         for (int i = 0; i < 4; ++i) s.bullet({-0.5f + 1.8f * i, -5.0f}, {0.0f, 9.0f + i});
         // As the battle does: a bullet that hits is unhooked at once and
         // destroyed after the step.
         s.recorder.onBegin = [&s](b2Body* a, b2Body* b) {
             // Which body comes first in a contact is not fixed, so both are checked.
             for (b2Body* body : {a, b}) {
                 if (body->IsBullet()) body->GetUserData().pointer = 0;
             }
         };
     },
     nothing,
     [](StepSim& s) {
         for (size_t i = 0; i < s.bodies.size(); ++i) {
             // Destroying a bullet that still touches the fish logs the end outside the step, with
             // -1 for the bullet.
             if (s.bodies[i] && s.bodies[i]->GetUserData().pointer == 0) s.destroy(i);
         }
         if (s.frame == 30) s.destroy(1);
     },
     90, true, 4},
    {"bodies put back and made between steps",
     [](StepSim& s) {
         s.fish({-3.0f, 0.0f}, {0.8f, 0.1f}, 0.5f);
         s.fish({3.0f, 1.0f}, {-0.8f, -0.1f}, -0.5f);
     },
     [](StepSim& s) {
         // A put-back (a bounce), a new bullet every few frames, a new net for one step.
         if (s.frame % 7 == 3 && s.bodies[0])
             s.bodies[0]->SetTransform(s.bodies[0]->GetPosition() + b2Vec2(0.05f, -0.02f), 0.1f * s.frame);
         if (s.frame % 5 == 0) s.bullet({-2.0f + 0.1f * s.frame, -5.0f}, {0.0f, 15.0f});
         if (s.frame % 11 == 0) {
             b2Body* net = s.add(b2_dynamicBody, {0.1f * s.frame - 3.0f, 0.2f}, 0.0f,
                                 {{{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}}}, kNet, kFish);
             (void)net;
         }
     },
     [](StepSim& s) {
         // Starts at 2 because the first two bodies are the fish. Nets made before this step go
         // here, so each lives for one step.
         for (size_t i = 2; i < s.bodies.size(); ++i) {
             if (s.bodies[i] && (s.bodies[i]->GetFixtureList()->GetFilterData().categoryBits == kNet)) s.destroy(i);
         }
     },
     120, true, 6},
    {"a body that falls asleep and is woken",
     [](StepSim& s) {
         s.add(b2_dynamicBody, {0.0f, 0.0f}, 0.0f, {{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}},
               kFish, kBullet, true, false, true);
         // Its front moves from x -3 to the box's side at -1 at one unit a second, so they meet
         // around frame 120, when the box has long been asleep.
         s.add(b2_kinematicBody, {-3.5f, 0.0f}, 0.0f, {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}}, kBullet, kFish)
             ->SetLinearVelocity({1.0f, 0.0f});
     },
     [](StepSim& s) {
         // Setting a velocity other than zero wakes the body, which then rises off the moving one
         // and ends the contact.
         if (s.frame == 170) s.bodies[0]->SetLinearVelocity({0.0f, 2.0f});
     },
     [](StepSim& s) {
         if (s.frame == 120) {
             EXPECT_FALSE(s.bodies[0]->IsAwake()) << "still, it went to sleep";
         }
         if (s.frame == 200) {
             EXPECT_TRUE(s.bodies[0]->IsAwake());
         }
     },
     240, true, 2},
    {"a solid pair is left to Step",
     [](StepSim& s) {
         // Not sensors, so they need a real collision response. The gap of 1 closes at 4 units a
         // second, in about 15 frames.
         s.add(b2_dynamicBody, {0.0f, 0.0f}, 0.0f, {{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}},
               kFish, kBullet, false);
         s.add(b2_dynamicBody, {3.0f, 0.2f}, 0.0f, {{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}},
               kBullet, kFish, false)
             ->SetLinearVelocity({-4.0f, 0.0f});
     },
     nothing, nothing, 60, false, 1},
};

class SensorStepTest : public ::testing::TestWithParam<Case> {};

TEST_P(SensorStepTest, SameContactsAndBitsAsStep) {
    const Case& c = GetParam();
    StepSim ref(false);
    StepSim ours(true);
    c.build(ref);
    c.build(ours);
    bool fellBack = false;
    for (int frame = 1; frame <= c.frames; ++frame) {
        for (StepSim* s : {&ref, &ours}) {
            s->frame = frame;
            c.beforeStep(*s);
        }
        ref.step();
        // The step must stand left of the ||: the other way round, the first fallback would
        // short-circuit it and this world would stop advancing.
        fellBack = !ours.step() || fellBack;
        for (StepSim* s : {&ref, &ours}) c.afterStep(*s);
        // ASSERT stops at the first frame that differs, since the frames after it would only
        // repeat the difference.
        ASSERT_EQ(ours.recorder.events, ref.recorder.events) << c.name << ", frame " << frame;
        ASSERT_EQ(stateOf(ours), stateOf(ref)) << c.name << ", frame " << frame;
        EXPECT_FALSE(ours.world.IsLocked());
    }
    EXPECT_EQ(!fellBack, c.sensorPath) << c.name;
    EXPECT_GE(static_cast<int>(ref.recorder.events.size()), c.minEvents) << c.name << ": the case touches too little";
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorStepTest, ::testing::ValuesIn(kCases));

// No reference world here: this checks only the path taken. The bullet needs about 20 of the 30
// frames to reach the fish, so steps before and during contact are covered.
TEST(SensorStepWorld, EveryStepOfASensorWorldTakesThePath) {
    StepSim s(true);
    s.fish({0.0f, 0.0f}, {0.5f, 0.0f});
    s.bullet({0.0f, -4.0f}, {0.0f, 10.0f});
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(s.step()) << "step " << i;
    EXPECT_GE(s.recorder.events.size(), 1u);
}

} // namespace
} // namespace sensorsteptest
