// Contacts through the running battle and its world step: a bullet or net
// touching a fish begins one contact per pair of polygons, in the first frame
// whose step sees the shapes overlap, and the battle's world is always one
// the sensor step takes.
#include "battle/objects/SensorStep.h"
#include "support/BattleTestSupport.h"

#include "kelp/input/Touch.h"
#include "progress/CannonData.h"

#include <box2d/box2d.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace battletest {
namespace {

bool isKind(b2Body* b, GameObjectType type) {
    const auto* o = reinterpret_cast<const BaseGameObject*>(b->GetUserData().pointer);
    return o && o->getGameObjectType() == type;
}
bool hits(b2Body* b) { return isKind(b, OBJECT_BULLET) || isKind(b, OBJECT_NET); }

/// A bullet's or net's polygon and a fish's; whether it is a net's (a net
/// may take the place of a gone bullet's fixture).
using Touch = std::tuple<bool, b2Fixture*, b2Fixture*>;

/// Sits between the world and the battle: notes in which frame each touch
/// of a bullet or net and a fish begins, and passes every callback on.
class BeginLog : public b2ContactListener {
public:
    explicit BeginLog(b2ContactListener* battle) : battle_(battle) {}
    void BeginContact(b2Contact* c) override {
        b2Fixture* a = c->GetFixtureA();
        b2Fixture* b = c->GetFixtureB();
        if (!hits(a->GetBody())) std::swap(a, b);
        if (hits(a->GetBody()) && isKind(b->GetBody(), OBJECT_FISH)) {
            begins.push_back({frame, Touch{isKind(a->GetBody(), OBJECT_NET), a, b}});
        }
        battle_->BeginContact(c);
    }
    void EndContact(b2Contact* c) override { battle_->EndContact(c); }
    std::vector<std::pair<int, Touch>> begins;
    int frame = 0;

private:
    b2ContactListener* battle_;
};

bool overlap(b2Fixture* a, int childA, b2Fixture* b, int childB) {
    return b2TestOverlap(a->GetShape(), childA, b->GetShape(), childB, a->GetBody()->GetTransform(),
                         b->GetBody()->GetTransform());
}

class BattleContactTest : public BattleTest {
protected:
    /// Every pair of polygons of a bullet or net and a fish that overlap where
    /// the next step's contact pass will see them.
    std::set<Touch> overlapping() const {
        std::set<Touch> out;
        b2World* world = fields().world;
        for (b2Body* p = world->GetBodyList(); p; p = p->GetNext()) {
            if (!isKind(p, OBJECT_BULLET) && !isKind(p, OBJECT_NET)) continue;
            for (b2Body* f = world->GetBodyList(); f; f = f->GetNext()) {
                if (!isKind(f, OBJECT_FISH)) continue;
                for (b2Fixture* pa = p->GetFixtureList(); pa; pa = pa->GetNext()) {
                    for (b2Fixture* fa = f->GetFixtureList(); fa; fa = fa->GetNext()) {
                        if (overlap(pa, 0, fa, 0)) out.insert(Touch{isKind(p, OBJECT_NET), pa, fa});
                    }
                }
            }
        }
        return out;
    }
};

TEST_F(BattleContactTest, EachTouchBeginsOnceInTheFrameItsShapesFirstMeet) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Three fish in a row across the bullet's way, two of them overlapping.
    placeFish(7, kelp::Vec2(480, 260));
    placeFish(7, kelp::Vec2(486, 266));
    placeFish(7, kelp::Vec2(600, 380));
    frame();
    BeginLog log(static_cast<b2ContactListener*>(layer_));
    fields().world->SetContactListener(&log);

    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(483, 262));
    ASSERT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    layer_->onTouchEnd(&touch, nullptr);
    ASSERT_EQ(fields().bullets.size(), 1u);

    // Where each pair first overlaps before a step, and what began in it.
    std::map<Touch, int> firstOverlap;
    std::map<Touch, int> began;
    for (int f = 1; f <= 90; ++f) {
        for (const auto& pair : overlapping()) firstOverlap.emplace(pair, f);
        log.frame = f;
        frame();
        EXPECT_TRUE(sensorstep::sensorsOnly(*fields().world)) << "frame " << f;
    }
    for (const auto& [f, touch] : log.begins) {
        EXPECT_TRUE(began.emplace(touch, f).second) << "a touch began twice, frame " << f;
    }
    EXPECT_GE(began.size(), 2u) << "the bullet and its net touched fish";
    for (const auto& [pair, f] : began) {
        ASSERT_TRUE(firstOverlap.count(pair)) << "a contact began without its shapes overlapping";
        EXPECT_EQ(f, firstOverlap[pair]) << "a touch began later than its shapes met";
    }
    // And every pair that overlapped before a step began then (nets live one step).
    for (const auto& [pair, f] : firstOverlap) EXPECT_TRUE(began.count(pair)) << "a touch never reported";
    fields().world->SetContactListener(static_cast<b2ContactListener*>(layer_));
}

TEST_F(BattleContactTest, TheRunningBattleAlwaysTakesTheSensorStep) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    for (int id = 1; id <= 10; ++id) CannonData::getInstance()->AddViceCannonLevel(id, 1);
    kelp::Touch touch;
    for (int f = 0; f < 600; ++f) {
        if (f % 20 == 0) {
            touch.setTouchInfo(0, kelp::Vec2(200.0f + static_cast<float>(f % 560), 320.0f));
            layer_->onTouchBegan(&touch, nullptr);
            layer_->onTouchEnd(&touch, nullptr);
        }
        frame();
        ASSERT_TRUE(sensorstep::sensorsOnly(*fields().world)) << "frame " << f;
    }
    EXPECT_GT(fields().world->GetBodyCount(), 5);
}

} // namespace
} // namespace battletest
