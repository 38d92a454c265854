/*
 * Checks how a GB2ShapeCache turns plist files into Box2D fixtures. The text helpers and the
 * polygon rules are tested first with tables and no world; the ShapeWorld tests then load a file
 * into a cache, look at the stored definitions, add them to a body and read the resulting fixtures
 * back. Loading must come before adding, since a body gets only what the cache holds for its id.
 * Captured log lines are half of the contract: bad input is skipped or read as zero, and the tests
 * count the line that says so. The last test covers the process-wide shared cache.
 */
#include "media/GB2ShapeCache.h"

#include "kelp/base/Log.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) { return std::string(DEEPSHOT_TEST_DATA) + "/media/" + name; }

using Logs = testsupport::LogCapture;

// Inserting each fixture at the front undoes Box2D's order: fixtures made as A, B, C are listed as
// C, B, A and come out as A, B, C. Tests that index the result depend on this to match the order
// in the plist.
std::vector<b2Fixture*> fixturesInCreationOrder(b2Body* body) {
    // Box2D prepends each new fixture to the body's list.
    std::vector<b2Fixture*> out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.insert(out.begin(), f);
    return out;
}

// Looks through all the corners instead of a fixed index, because b2PolygonShape builds a convex
// hull and may store the points in another order than they were given. The small tolerance absorbs
// float rounding.
bool hasVertex(const b2PolygonShape& shape, float x, float y) {
    for (int i = 0; i < shape.m_count; ++i) {
        if (std::abs(shape.m_vertices[i].x - x) < 1e-5f && std::abs(shape.m_vertices[i].y - y) < 1e-5f) return true;
    }
    return false;
}

// GoogleTest builds a new object for each test, so no test sees the bodies or shapes of another.
// The cache starts empty and must be loaded by the test itself.
class ShapeWorld : public ::testing::Test {
protected:
    // No position is set, so every body starts at the origin. RefusedDuringAWorldStep relies on
    // that to have two bodies overlap, and on the dynamic type, since two static bodies make no
    // contact.
    b2Body* newBody() {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        return world.CreateBody(&def);
    }
    b2World world{b2Vec2(0.0f, 0.0f)};
    GB2ShapeCache cache;
};

// Each row goes through both readers. parsePoint reports failure by its return value, while
// CGPointFromString_ falls back to (0, 0) and logs, which is why the refused rows expect zeros.
// 1e39 is refused because the largest float is about 3.4e38.
TEST(ShapeText, PointStrings) {
    struct Case {
        const char* text;
        bool ok;
        float x, y;
    };
    const Case cases[] = {
        {"{ 12.5, -3 }", true, 12.5f, -3.0f},
        {"{12.5,-3}", true, 12.5f, -3.0f},
        {"  {  1e2 ,  +4  }  ", true, 100.0f, 4.0f},
        {"{ 0, 0 }", true, 0.0f, 0.0f},
        {"{ -0.25, 960 }", true, -0.25f, 960.0f},
        {"{ 1 }", false, 0, 0},
        {"{ a, b }", false, 0, 0},
        {"", false, 0, 0},
        {"{ 1, 2, 3 }", false, 0, 0},
        {"{ 1,, }", false, 0, 0},
        {"{ 1, 2x }", false, 0, 0},
        {"{ nan, 1 }", false, 0, 0},
        {"{ inf, 1 }", false, 0, 0},
        {"{ 1e39, 1 }", false, 0, 0},
    };
    for (const auto& c : cases) {
        b2Vec2 p(99.0f, 99.0f);
        EXPECT_EQ(GB2ShapeCache::parsePoint(c.text, p), c.ok) << c.text;
        // The capture begins after parsePoint has run, so the count below belongs to
        // CGPointFromString_ alone.
        Logs logs;
        b2Vec2 q = GB2ShapeCache::CGPointFromString_(c.text);
        EXPECT_FLOAT_EQ(q.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(q.y, c.y) << c.text;
        EXPECT_EQ(logs.count("malformed point"), c.ok ? 0 : 1) << c.text;
    }
}

// Covers the edges of both helpers. An empty search text leaves the string as it was. Splitting
// keeps empty pieces, so "1,2," gives three and an empty text gives one, and an empty delimiter
// returns the whole text as a single piece.
TEST(ShapeText, ReplaceAndSplit) {
    struct Replace {
        std::string text, from, to, result;
    };
    const Replace replaces[] = {
        {"{ 1, 2 }", "{ ", "", "1, 2 }"},
        {"aaa", "a", "aa", "aaaaaa"}, // replacement text is not searched again
        {"abc", "", "x", "abc"},
        {"x-y-z", "-", "+", "x+y+z"},
    };
    for (const auto& r : replaces) {
        std::string s = r.text;
        GB2ShapeCache::stringReplace(s, r.from, r.to);
        EXPECT_EQ(s, r.result);
    }
    struct Split {
        std::string text, delim;
        std::vector<std::string> pieces;
    };
    const Split splits[] = {
        {"1,2", ",", {"1", "2"}},   {"1,2,", ",", {"1", "2", ""}}, {"", ",", {""}},
        {"a::b", "::", {"a", "b"}}, {"abc", "", {"abc"}},
    };
    for (const auto& s : splits) {
        // The list is filled beforehand to show that stringSplit appends to it and does not clear
        // it.
        std::vector<std::string> out = {"kept"};
        GB2ShapeCache::stringSplit(s.text, s.delim, out);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), s.pieces.begin(), s.pieces.end());
        EXPECT_EQ(out, expected) << s.text;
    }
}

// Box2D asserts on degenerate polygons, so the cache has to refuse them first. Points closer than
// half the linear slop, 0.0025 at the default scale, count as one: in the row with (4, 4) and
// (4.001, 4) the four points melt into two. The flat triangle with base 1 and height 2e-7 has
// distinct corners but an area of only 1e-7, below the float epsilon of about 1.19e-7.
TEST(ShapeText, PolygonRules) {
    struct Case {
        std::vector<b2Vec2> points;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}}, true, ""},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, true, ""}, // an inner point is dropped by the hull
        {{{0, 0}, {10, 0}}, false, "fewer than 3 points"},
        {{{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {-0.5f, 0}}, false, "more than 8 points"},
        {{{0, 0}, {5, 5}, {10, 10}}, false, "collinear points"},
        {{{0, 0}, {0, 0}, {4, 4}, {4.001f, 4}}, false, "fewer than 3 distinct points"},
        {{{0, 0}, {1e-4f, 0}, {0, 1e-4f}}, false, "fewer than 3 distinct points"},
        {{{0, 0}, {1, 0}, {0, 1e-6f}, {1, 1e-6f}}, false, "fewer than 3 distinct points"},
        {{{0, 0}, {1, 0}, {0.5f, 2e-7f}}, false, "area too small"},
        {{{0, 0}, {1e30f, 0}, {0, 1e30f}}, false, "area too small"}, // overflows
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(GB2ShapeCache::isUsablePolygon(c.points.data(), int(c.points.size()), &why), c.ok)
            << c.points.size() << " points, " << why;
        // The reason is compared for refused polygons only; what an accepted one leaves in the
        // string is not part of the rule.
        if (!c.ok) {
            EXPECT_EQ(why, c.why);
        }
    }
}

TEST_F(ShapeWorld, PolygonsShareTheirFixtureProperties) {
    Logs logs;
    cache.addShapesWithFile(fixture("physics_a.plist"));
    EXPECT_EQ(logs.count("Load 4 physics info"), 1);
    EXPECT_FLOAT_EQ(cache.ptmRatio(), 1.0f);
    // ASSERT ends the test here if the id is absent, before the next line would go through a null
    // pointer.
    ASSERT_NE(cache.bodyDef(3), nullptr);
    EXPECT_EQ(cache.bodyDef(3)->fixtureCount(), 3);
    b2Vec2 anchor = cache.anchorPointForShape(3);
    EXPECT_FLOAT_EQ(anchor.x, 0.5f);
    EXPECT_FLOAT_EQ(anchor.y, 0.25f);

    b2Body* body = newBody();
    EXPECT_EQ(cache.addFixturesToBody(body, 3), 3);
    auto fixtures = fixturesInCreationOrder(body);
    ASSERT_EQ(fixtures.size(), 3u);
    // Corner counts in creation order. They differ on purpose, so a swapped or repeated polygon
    // shows up at once.
    const int corners[] = {3, 4, 5};
    for (size_t i = 0; i < fixtures.size(); ++i) {
        b2Fixture* f = fixtures[i];
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, corners[i]);
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetFilterData().groupIndex, -1);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
        EXPECT_TRUE(f->IsSensor());
        // The callback number stays in the cache's own definition, checked at the end of this
        // test, and is not handed to Box2D as user data.
        EXPECT_EQ(f->GetUserData().pointer, 0u);
    }
    // At ratio 1 the coordinates reach Box2D unscaled; the test of the second file finds the
    // halved pair 6.25, -1.5.
    EXPECT_TRUE(hasVertex(*static_cast<const b2PolygonShape*>(fixtures[2]->GetShape()), 12.5f, -3.0f));
    for (const FixtureDef* f = cache.bodyDef(3)->fixtures; f; f = f->next) EXPECT_EQ(f->callbackData, 7);
}

// One body may mix shape types, each fixture with its own filter: the first of body 13 is a solid
// circle in category 4, the second a polygon in group 2. Body 131 shows that the value type in the
// plist does not matter.
TEST_F(ShapeWorld, CirclesAndTypedValues) {
    cache.addShapesWithFile(fixture("physics_a.plist"));
    b2Body* boss = newBody();
    ASSERT_EQ(cache.addFixturesToBody(boss, 13), 2);
    auto fixtures = fixturesInCreationOrder(boss);
    ASSERT_EQ(fixtures[0]->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<const b2CircleShape*>(fixtures[0]->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 20.0f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 0.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 0.0f);
    EXPECT_FALSE(fixtures[0]->IsSensor());
    EXPECT_EQ(fixtures[0]->GetFilterData().categoryBits, 4);
    EXPECT_EQ(fixtures[1]->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(fixtures[1]->GetFilterData().groupIndex, 2);

    // Body 131 stores its numbers as integers and reals instead of strings.
    b2Body* bullet = newBody();
    ASSERT_EQ(cache.addFixturesToBody(bullet, 131), 1);
    b2Fixture* f = bullet->GetFixtureList();
    EXPECT_EQ(f->GetFilterData().categoryBits, 16);
    EXPECT_EQ(f->GetFilterData().maskBits, 6);
    EXPECT_EQ(f->GetFilterData().groupIndex, -3);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.75f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 2.5f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.125f);
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(f->GetShape())->m_radius, 4.5f);
    EXPECT_EQ(cache.bodyDef(131)->fixtures->callbackData, 42);
}

TEST_F(ShapeWorld, RepeatedIdKeepsTheFirstAndRatioAppliesToNewBodies) {
    cache.addShapesWithFile(fixture("physics_a.plist"));
    // Started after the first load, so only the lines of the second file are counted.
    Logs logs;
    cache.addShapesWithFile(fixture("physics_b.plist"));
    EXPECT_EQ(logs.count("Load 5 physics info"), 1);
    EXPECT_FLOAT_EQ(cache.ptmRatio(), 2.0f);
    // Id 3 from the first file: three polygons at ratio 1, its anchor unchanged.
    EXPECT_EQ(cache.bodyDef(3)->fixtureCount(), 3);
    EXPECT_FLOAT_EQ(cache.anchorPointForShape(3).y, 0.25f);
    b2Body* body = newBody();
    // This body is made after ptmRatio has become 2 and still gets unscaled corners. The ratio
    // therefore belongs to the load that brought the shape in, not to the moment the fixtures are
    // added.
    EXPECT_EQ(cache.addFixturesToBody(body, 3), 3);
    EXPECT_TRUE(
        hasVertex(*static_cast<const b2PolygonShape*>(fixturesInCreationOrder(body)[2]->GetShape()), 12.5f, -3.0f));
    // Id 10001 from the second file: coordinates and radii halved, anchor not.
    b2Body* net = newBody();
    ASSERT_EQ(cache.addFixturesToBody(net, 10001), 2);
    auto fixtures = fixturesInCreationOrder(net);
    // Ratio 2 gives 12.5 / 2 = 6.25 and -3 / 2 = -1.5.
    EXPECT_TRUE(hasVertex(*static_cast<const b2PolygonShape*>(fixtures[0]->GetShape()), 6.25f, -1.5f));
    auto* circle = static_cast<const b2CircleShape*>(fixtures[1]->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 10.0f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 2.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, -3.0f);
    EXPECT_FLOAT_EQ(cache.anchorPointForShape(10001).x, 0.5f);
}

// A bad shape costs only itself: the rest of its body and the rest of the file still load. Each
// refusal is logged with its reason, and the counts below tie the reasons to the shapes.
TEST_F(ShapeWorld, UnusableShapesAreSkippedWithALogLine) {
    Logs logs;
    cache.addShapesWithFile(fixture("physics_bad.plist"));
    // Ids 50 and 51; "fish" is not an id.
    EXPECT_EQ(cache.bodyCount(), 2u);
    EXPECT_EQ(logs.count("no integer id"), 1);
    // The eight are made up of the reasons that follow: 2 with fewer than 3 points, 1 with more
    // than 8, 1 collinear, 2 with too few distinct points and 2 with a malformed point. The third
    // malformed point is an anchor and its line does not name a polygon.
    EXPECT_EQ(logs.count("polygon"), 8);             // all but the one good triangle
    EXPECT_EQ(logs.count("fewer than 3 points"), 2); // the pair and the empty one
    EXPECT_EQ(logs.count("more than 8 points"), 1);
    EXPECT_EQ(logs.count("collinear points"), 1);
    EXPECT_EQ(logs.count("fewer than 3 distinct points"), 2);
    EXPECT_EQ(logs.count("malformed point"), 3); // two polygons and the anchor point
    EXPECT_EQ(logs.count("circle skipped"), 2);
    EXPECT_EQ(logs.count("Load 2 physics info"), 1);

    b2Body* body = newBody();
    EXPECT_EQ(cache.addFixturesToBody(body, 50), 1);
    EXPECT_EQ(body->GetFixtureList()->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape())->m_count, 3);
    // The malformed anchor is read as (0, 0) and does not cost the body its good triangle.
    EXPECT_FLOAT_EQ(cache.anchorPointForShape(50).x, 0.0f);
    // A body without fixtures, an unknown id and no body at all add nothing.
    EXPECT_EQ(cache.addFixturesToBody(newBody(), 51), 0);
    // A body without fixtures is still stored, so its anchor can be looked up.
    EXPECT_FLOAT_EQ(cache.anchorPointForShape(51).y, 3.0f);
    b2Body* other = newBody();
    EXPECT_EQ(cache.addFixturesToBody(other, 999), 0);
    EXPECT_EQ(other->GetFixtureList(), nullptr);
    EXPECT_EQ(cache.addFixturesToBody(nullptr, 50), 0);
    EXPECT_FLOAT_EQ(cache.anchorPointForShape(999).x, 0.0f);
}

// Without a usable ratio the cache falls back to 1 and still loads the bodies. A file that cannot
// be read only logs; the body loaded before it stays.
TEST_F(ShapeWorld, MissingMetadataOrFile) {
    Logs logs;
    cache.addShapesWithFile(fixture("physics_nometa.plist"));
    EXPECT_EQ(logs.count("no usable ptm_ratio"), 1);
    EXPECT_FLOAT_EQ(cache.ptmRatio(), 1.0f);
    EXPECT_EQ(cache.bodyDef(60)->fixtureCount(), 1);
    cache.addShapesWithFile(fixture("no_such_file.plist"));
    EXPECT_EQ(logs.count("no shapes in"), 1);
    EXPECT_EQ(cache.bodyCount(), 1u);
}

// Creating fixtures inside the world step is refused instead of reaching Box2D.
class AddDuringStep : public b2ContactListener {
public:
    // Keeps a reference and a pointer without owning them, so the cache and the body must outlive
    // the listener.
    AddDuringStep(GB2ShapeCache& c, b2Body* b) : cache(c), body(b) {}
    // Box2D calls this from within Step, while the world is locked and must not gain fixtures.
    void BeginContact(b2Contact*) override {
        created = cache.addFixturesToBody(body, 3);
        called = true;
    }
    GB2ShapeCache& cache;
    b2Body* body;
    // Starts at -1 so that a refusal, which returns 0, differs from a callback that never ran.
    int created = -1;
    bool called = false;
};

// Both bodies sit at the origin with the same shapes, so they overlap from the first step. Their
// polygons share the positive group 2, and Box2D lets members of one positive group collide
// whatever their category and mask bits say, so a contact is certain.
TEST_F(ShapeWorld, RefusedDuringAWorldStep) {
    cache.addShapesWithFile(fixture("physics_a.plist"));
    b2Body* a = newBody();
    b2Body* b = newBody();
    cache.addFixturesToBody(a, 13);
    cache.addFixturesToBody(b, 13);
    AddDuringStep listener(cache, b);
    world.SetContactListener(&listener);
    Logs logs;
    world.Step(1.0f / 60.0f, 7, 7);
    ASSERT_TRUE(listener.called);
    EXPECT_EQ(listener.created, 0);
    EXPECT_EQ(logs.count("during a world step"), 1);
    // The listener is a local and dies before the fixture's world does, so the world must not keep
    // its address.
    world.SetContactListener(nullptr);
}

// A material that is no finite number reached the physics world, which
// aborts on it; it is read as 0 with a line instead.
TEST(ShapeMaterial, NonFiniteFrictionDensityOrRestitutionReadsAsZero) {
    testsupport::TempDir dir;
    // The first circle gives its values as strings that are no finite float: inf, nan and 1e39,
    // which overflows. The second gives reals, of which only the friction of -2 is unusable.
    const std::string file = dir.write("physics.plist",
                                       R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>metadata</key><dict><key>format</key><integer>1</integer><key>ptm_ratio</key><real>32</real></dict>
<key>bodies</key><dict><key>4</key><dict><key>anchorpoint</key><string>{ 0.5, 0.5 }</string><key>fixtures</key><array>
<dict><key>friction</key><string>inf</string><key>density</key><string>nan</string>
<key>restitution</key><string>1e39</string><key>fixture_type</key><string>CIRCLE</string>
<key>circle</key><dict><key>radius</key><real>8</real><key>position</key><string>{ 0, 0 }</string></dict></dict>
<dict><key>friction</key><real>-2</real><key>density</key><real>1</real><key>restitution</key><real>0.5</real>
<key>fixture_type</key><string>CIRCLE</string>
<key>circle</key><dict><key>radius</key><real>4</real><key>position</key><string>{ 1, 1 }</string></dict></dict>
</array></dict></dict></dict></plist>)");
    testsupport::LogCapture logs;
    GB2ShapeCache cache;
    cache.addShapesWithFile(file);
    // One line for each bad value: three from the first circle and one from the second.
    EXPECT_EQ(logs.count("body 4 in " + file + " has a friction, density or restitution of"), 4);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    ASSERT_EQ(cache.addFixturesToBody(body, 4), 2);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_TRUE(std::isfinite(f->GetFriction()) && f->GetFriction() >= 0.0f);
        EXPECT_TRUE(std::isfinite(f->GetDensity()) && f->GetDensity() >= 0.0f);
        EXPECT_TRUE(std::isfinite(f->GetRestitution()) && f->GetRestitution() >= 0.0f);
    }
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), 0.0f); // the second circle, prepended
    // A NaN in the mass or material would spread into the body's position, so one step is run and
    // the position checked.
    world.Step(1.0f / 60.0f, 8, 3);
    EXPECT_TRUE(std::isfinite(body->GetPosition().x));
}

// destory deletes the shared cache and the next call makes an empty one, so the count falls from 4
// to 0. The pointer in first dangles after that, which is why the cache is fetched again. The
// closing destory leaves nothing behind for other tests in the process.
TEST(SharedShapeCache, CreatedOnceAndDestroyed) {
    GB2ShapeCache* first = GB2ShapeCache::sharedShapeCache();
    EXPECT_EQ(first, GB2ShapeCache::sharedShapeCache());
    first->addShapesWithFile(fixture("physics_a.plist"));
    EXPECT_EQ(GB2ShapeCache::sharedShapeCache()->bodyCount(), 4u);
    GB2ShapeCache::destory();
    EXPECT_EQ(GB2ShapeCache::sharedShapeCache()->bodyCount(), 0u);
    GB2ShapeCache::destory();
}

} // namespace
