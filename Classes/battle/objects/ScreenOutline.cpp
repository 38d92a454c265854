/*
 * Finds the bodies that begin or stop touching a polygon outline fixed in world coordinates.
 * load() has to run first: it copies the polygons and fills m_boxes, m_planes and m_inner side by
 * side, so one index reads them all. update() then asks touches() about each fixture child that
 * passes meets(), and compares the answer with the bits the previous call left in the fixture's
 * user data. touches() goes from the cheapest test to the dearest and stops once one settles it.
 */
#include "battle/objects/ScreenOutline.h"

#include "media/GB2ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Far beyond Box2D's own overlap tolerance (10 epsilon) and far below a
// point of the screen: a box this far inside or outside is not a close call.
constexpr float kClearance = 1e-3f;

// A gap on one axis is enough, but it must be wider than kClearance: boxes 0.0005 apart go on to
// the finer tests.
bool boxesApart(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x > b.upperBound.x + kClearance || b.lowerBound.x > a.upperBound.x + kClearance ||
           a.lowerBound.y > b.upperBound.y + kClearance || b.lowerBound.y > a.upperBound.y + kClearance;
}

uintptr_t childBit(int child) { return child < 64 ? uintptr_t{1} << child : 0; }

} // namespace

bool ScreenOutline::load(int shapeId) {
    m_shapes.clear();
    m_boxes.clear();
    m_inner.clear();
    m_planes.clear();
    const BodyDef* def = GB2ShapeCache::sharedShapeCache()->bodyDef(shapeId);
    if (!def) return false;
    for (const FixtureDef* f = def->fixtures; f; f = f->next) {
        const b2Shape* shape = f->fixture.shape;
        if (!shape || shape->GetType() != b2Shape::e_polygon) continue;
        const auto& polygon = *static_cast<const b2PolygonShape*>(shape);
        if (m_shapes.empty()) {
            m_filter = f->fixture.filter;
        }
        m_shapes.push_back(polygon);
        b2AABB box;
        // ComputeAABB widens the box by the polygon's radius. boxesApart() needs that, as Box2D's
        // overlap test counts the radius as part of the shape.
        polygon.ComputeAABB(&box, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
        m_boxes.push_back(box);
        std::vector<Plane> planes;
        // A point is inside a side when its dot product with the normal is at most the offset: a
        // right side at x = 30 has normal (1, 0) and offset 30.
        for (int i = 0; i < polygon.m_count; ++i) {
            planes.push_back({polygon.m_normals[i], b2Dot(polygon.m_normals[i], polygon.m_vertices[i])});
        }
        m_planes.push_back(std::move(planes));
        bool upright = true;
        b2AABB corners{polygon.m_vertices[0], polygon.m_vertices[0]};
        for (int i = 0; i < polygon.m_count; ++i) {
            const b2Vec2 n = polygon.m_normals[i];
            // Told by its corners: Box2D's normals of a long side may be a
            // rounding short of 1 (the screen's are 0.99999994).
            const b2Vec2 a = polygon.m_vertices[i];
            const b2Vec2 b = polygon.m_vertices[(i + 1) % polygon.m_count];
            // One slanted side clears this for good, and touches() then uses the planes. Corners
            // (0,0), (10,0), (10,5), (0,5) pass, since neighbours share an x or a y.
            upright = upright && (n.x == 0.0f || n.y == 0.0f) && (a.x == b.x || a.y == b.y);
            corners.lowerBound = b2Min(corners.lowerBound, polygon.m_vertices[i]);
            corners.upperBound = b2Max(corners.upperBound, polygon.m_vertices[i]);
        }
        const b2Vec2 in(kClearance, kClearance);
        // Shrunk from the bare corners, without the radius: (0,0)-(10,5) becomes
        // (0.001,0.001)-(9.999,4.999).
        m_inner.push_back(upright ? std::optional<b2AABB>(b2AABB{corners.lowerBound + in, corners.upperBound - in})
                                  : std::nullopt);
        if (m_shapes.size() == 1) {
            m_bounds = box;
        } else {
            m_bounds.Combine(box);
        }
    }
    return loaded();
}

void ScreenOutline::pairWithNothing(b2Body* body) {
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        // The group index stays, and an equal non-zero group would still decide before the masks.
        // m_filter is a separate copy, so meets() goes on using the outline's own mask.
        filter.maskBits = 0;
        f->SetFilterData(filter);
    }
}

bool ScreenOutline::meets(const b2Fixture* fixture) const {
    // Box2D's default contact filter.
    const b2Filter& other = fixture->GetFilterData();
    // An equal non-zero group decides alone: two filters with group -1 do not meet, whatever their
    // bits.
    if (m_filter.groupIndex == other.groupIndex && m_filter.groupIndex != 0) return m_filter.groupIndex > 0;
    return (m_filter.maskBits & other.categoryBits) != 0 && (m_filter.categoryBits & other.maskBits) != 0;
}

bool ScreenOutline::touchesExactly(const b2Fixture* fixture, int child) const {
    const b2Transform outlineAt(b2Vec2_zero, b2Rot(0.0f));
    const b2Transform& at = fixture->GetBody()->GetTransform();
    for (const b2PolygonShape& shape : m_shapes) {
        // The outline was the first body of the world, so its contacts had it as their first fixture.
        if (b2TestOverlap(&shape, 0, fixture->GetShape(), child, outlineAt, at)) return true;
    }
    return false;
}

bool ScreenOutline::touches(const b2Fixture* fixture, int child) const {
    // The fixture's box holds the shape where the body is now (it spans the
    // body's last step), so what is true of the box is true of the shape.
    const b2AABB& box = fixture->GetAABB(child);
    const b2Transform outlineAt(b2Vec2_zero, b2Rot(0.0f));
    const b2Transform& at = fixture->GetBody()->GetTransform();
    for (size_t s = 0; s < m_shapes.size(); ++s) {
        if (boxesApart(box, m_boxes[s])) continue;
        bool inside = true;
        if (const std::optional<b2AABB>& in = m_inner[s]) {
            inside = box.lowerBound.x > in->lowerBound.x && box.lowerBound.y > in->lowerBound.y &&
                     box.upperBound.x < in->upperBound.x && box.upperBound.y < in->upperBound.y;
        } else {
            for (const Plane& p : m_planes[s]) {
                // The furthest the box reaches along the normal, taken per axis instead of over
                // four corners. For normal (-0.6, 0.8) and box (1,1)-(2,3) it is -0.6 + 2.4 = 1.8.
                const float reach = std::max(p.normal.x * box.lowerBound.x, p.normal.x * box.upperBound.x) +
                                    std::max(p.normal.y * box.lowerBound.y, p.normal.y * box.upperBound.y);
                if (reach > p.offset - kClearance) {
                    inside = false;
                    break;
                }
            }
        }
        if (inside) return true;
        if (fixture->GetShape()->GetType() == b2Shape::e_polygon) {
            // Across the border: a corner inside the outline settles it, and
            // so do corners all beyond one of its sides.
            const Answer a = polygonAnswer(*static_cast<const b2PolygonShape*>(fixture->GetShape()), at, s);
            if (a == Answer::Touching) return true;
            if (a == Answer::Apart) continue;
        }
        if (b2TestOverlap(&m_shapes[s], 0, fixture->GetShape(), child, outlineAt, at)) return true;
    }
    return false;
}

ScreenOutline::Answer ScreenOutline::polygonAnswer(const b2PolygonShape& polygon, const b2Transform& at,
                                                   size_t shape) const {
    // b2TestOverlap lets shapes touch as soon as their radii meet, so corners must be beyond a
    // side by both radii and the clearance: 0.021 for two radii of 0.01.
    const float apart = polygon.m_radius + m_shapes[shape].m_radius + kClearance;
    if (const std::optional<b2AABB>& in = m_inner[shape]) {
        // An upright rectangle: its sides are the box's.
        b2Vec2 low(b2_maxFloat, b2_maxFloat);
        b2Vec2 high(-b2_maxFloat, -b2_maxFloat);
        for (int i = 0; i < polygon.m_count; ++i) {
            const b2Vec2 c = b2Mul(at, polygon.m_vertices[i]);
            if (c.x > in->lowerBound.x && c.x < in->upperBound.x && c.y > in->lowerBound.y && c.y < in->upperBound.y) {
                return Answer::Touching;
            }
            low = b2Min(low, c);
            high = b2Max(high, c);
        }
        // With a side at x = 10 and apart at 0.021, the inner bound is 9.999 and reach 0.022, so
        // the limit is 10.021: the side plus apart.
        const float reach = apart + kClearance; // the inner box lies kClearance inside the sides
        if (low.x > in->upperBound.x + reach || high.x < in->lowerBound.x - reach || low.y > in->upperBound.y + reach ||
            high.y < in->lowerBound.y - reach) {
            return Answer::Apart;
        }
        // A bar that crosses the outline with both ends outside lands here: no corner is inside,
        // yet it touches. touches() then runs the exact test.
        return Answer::Unsure;
    }
    const std::vector<Plane>& planes = m_planes[shape];
    b2Vec2 corners[b2_maxPolygonVertices];
    for (int i = 0; i < polygon.m_count; ++i) {
        corners[i] = b2Mul(at, polygon.m_vertices[i]);
        bool inside = true;
        for (const Plane& p : planes) {
            if (b2Dot(p.normal, corners[i]) > p.offset - kClearance) {
                inside = false;
                break;
            }
        }
        if (inside) return Answer::Touching;
    }
    // All corners are computed by now, as the loop above returns early only with an answer. Just
    // the outline's sides are tried as dividing lines, so a polygon apart along one of its own
    // sides stays Unsure.
    for (const Plane& p : planes) {
        bool beyond = true;
        for (int i = 0; i < polygon.m_count && beyond; ++i) beyond = b2Dot(p.normal, corners[i]) > p.offset + apart;
        if (beyond) return Answer::Apart;
    }
    return Answer::Unsure;
}

void ScreenOutline::update(b2World* world) {
    m_entered.clear();
    m_left.clear();
    if (!world || m_shapes.empty()) return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        // Box2D pairs nothing with a static outline but dynamic bodies, and
        // leaves the contacts of a sleeping body as they were.
        if (body->GetType() != b2_dynamicBody || !body->IsEnabled() || !body->IsAwake()) continue;
        bool began = false;
        bool before = false;
        bool after = false;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            uintptr_t& state = f->GetUserData().pointer;
            // Read before the child loop rewrites the bits. Bodies skipped above keep theirs, so
            // one that falls asleep inside is not reported as leaving.
            before = before || state != 0;
            if (!meets(f)) continue;
            const int children = f->GetShape()->GetChildCount();
            for (int c = 0; c < children; ++c) {
                const uintptr_t bit = childBit(c);
                const bool now = touches(f, c);
                if (now && !(state & bit)) began = true;
                state = now ? state | bit : state & ~bit;
            }
            after = after || state != 0;
        }
        // If one fixture stops while another begins in the same call, after is true and the body
        // is entered but not left.
        if (began) m_entered.push_back(body);
        if (before && !after) m_left.push_back(body);
    }
}
