#pragma once
// The screen outline fish and bullets meet entering and leaving the screen,
// tested outside Box2D's contact list.
//
// As a sensor body in the world, the outline overlapped nearly every body all
// the time, and Box2D ran a polygon-against-polygon test for each of those
// pairs every step. Here a body's fixture box answers most cases: a box well
// inside the outline touches it, a box well clear of it does not, and only a
// box across its border is tested with Box2D's own overlap test, with the
// same shapes, transforms and argument order the sensor contact used, so the
// answers are the ones the contact gave.
//
// The outline's own body stays in the world, first of all, with a filter
// that pairs it with nothing: the broad phase holds the proxies it always
// held, so the contacts left to Box2D come in the order they always came in.
//
// The rules of the contact are kept: only fixtures whose filter meets the
// outline's count, only dynamic, enabled, awake bodies are looked at, a
// body enters when one of its fixtures begins touching, and leaves when the
// last one stops. Whether a fixture touches is kept in its user data (the
// shapes leave it unused). Main thread only.
#include <box2d/box2d.h>

#include <optional>
#include <vector>

class ScreenOutline {
public:
    /// The polygons and filter of `shapeId` in the shape cache (the outline
    /// lies in world coordinates); false, with nothing loaded, for an id
    /// without polygons.
    bool load(int shapeId);
    bool loaded() const { return !m_shapes.empty(); }
    /// Turns the fixtures of the outline's body in the world into ones that
    /// pair with nothing.
    static void pairWithNothing(b2Body* body);
    /// The outline's bounds in Box2D units (empty when nothing is loaded).
    b2AABB bounds() const { return m_bounds; }

    /// Before the world step, from the bodies where the step's contact pass
    /// would see them: the bodies that began touching the outline and those
    /// that stopped touching it altogether. Valid until the next call.
    void update(b2World* world);
    const std::vector<b2Body*>& entered() const { return m_entered; }
    const std::vector<b2Body*>& left() const { return m_left; }

    /// Box2D's answer for one fixture child, without the shortcuts (tests).
    bool touchesExactly(const b2Fixture* fixture, int child) const;
    /// The answer update() uses.
    bool touches(const b2Fixture* fixture, int child) const;

private:
    bool meets(const b2Fixture* fixture) const;
    enum class Answer { Touching, Apart, Unsure };
    /// A polygon across the border of outline shape `shape`, from its corners.
    Answer polygonAnswer(const b2PolygonShape& polygon, const b2Transform& at, size_t shape) const;

    std::vector<b2PolygonShape> m_shapes;
    /// Per shape: its box and its edges' inward half-planes, for the shortcuts.
    struct Plane {
        b2Vec2 normal;
        float offset;
    };
    std::vector<b2AABB> m_boxes;
    /// A shape that is an upright rectangle: the box any fixture box inside
    /// it lies well inside of (its corners, less the clearance); else none.
    std::vector<std::optional<b2AABB>> m_inner;
    std::vector<std::vector<Plane>> m_planes;
    b2Filter m_filter;
    b2AABB m_bounds{b2Vec2_zero, b2Vec2_zero};
    std::vector<b2Body*> m_entered;
    std::vector<b2Body*> m_left;
};
