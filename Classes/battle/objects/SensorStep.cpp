#include "battle/objects/SensorStep.h"

#include <box2d/box2d.h>

#include <cstring>
#include <vector>

namespace {

// The last box each proxy id's shape was given, with all it was computed
// from: a polygon's box depends on its points, radius and transform only, so
// an equal key gives the box ComputeAABB would.
struct KeptBox {
    const b2Shape* shape = nullptr;
    int32 child = -1;
    b2Transform xf;
    int32 count = 0;
    float radius = 0.0f;
    b2Vec2 points[b2_maxPolygonVertices];
    b2AABB box;
};
std::vector<KeptBox> keptBoxes;

bool sameBits(const b2Transform& a, const b2Transform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool samePolygon(const KeptBox& k, const b2PolygonShape& p) {
    if (k.count != p.m_count || std::memcmp(&k.radius, &p.m_radius, sizeof k.radius) != 0) return false;
    for (int32 i = 0; i < p.m_count; ++i) {
        if (std::memcmp(&k.points[i], &p.m_vertices[i], sizeof(b2Vec2)) != 0) return false;
    }
    return true;
}

/// A fixture child's box on `from` and on `to`, and keeps the one on `to`.
void boxesOf(const b2Shape* shape, int32 proxyId, int32 child, const b2Transform& from, const b2Transform& to,
             b2AABB& fromBox, b2AABB& toBox) {
    if (shape->GetType() != b2Shape::e_polygon || proxyId < 0) {
        shape->ComputeAABB(&fromBox, from, child);
        shape->ComputeAABB(&toBox, to, child);
        return;
    }
    if (static_cast<size_t>(proxyId) >= keptBoxes.size()) keptBoxes.resize(static_cast<size_t>(proxyId) + 1);
    KeptBox& k = keptBoxes[static_cast<size_t>(proxyId)];
    const auto& p = *static_cast<const b2PolygonShape*>(shape);
    const bool same = k.shape == shape && k.child == child && samePolygon(k, p);
    if (same && sameBits(k.xf, from)) {
        fromBox = k.box;
    } else {
        shape->ComputeAABB(&fromBox, from, child);
    }
    if (sameBits(from, to)) {
        toBox = fromBox; // a body at rest
    } else {
        shape->ComputeAABB(&toBox, to, child);
    }
    if (!same) {
        k.shape = shape;
        k.child = child;
        k.count = p.m_count;
        k.radius = p.m_radius;
        std::memcpy(k.points, p.m_vertices, sizeof(b2Vec2) * static_cast<size_t>(p.m_count));
    }
    k.xf = to;
    k.box = toBox;
}

} // namespace

// b2World and b2Body name these two classes as friends, and Debian's Box2D
// 2.4.1 defines neither (its controllers and rope joint are gone), so they
// are ours: the only way to the world's lock and contact manager and to a
// body's sweep without copying the library. Nothing else may define them.
class b2Controller {
public:
    static bool sensorsOnly(const b2World& w) {
        if (w.m_jointCount != 0 || !w.m_stepComplete) return false;
        for (const b2Contact* c = w.m_contactManager.m_contactList; c; c = c->GetNext()) {
            if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) return false;
        }
        return true;
    }
    static bool step(b2World& w, float dt, int velocityIterations, int positionIterations);
};

class b2RopeJoint {
public:
    // b2Island::Solve for an island of one body and no contacts.
    static void solveAlone(b2Body* b, float h, const b2Vec2& gravity, bool allowSleep, bool positionSolved) {
        b2Vec2 c = b->m_sweep.c;
        float a = b->m_sweep.a;
        b2Vec2 v = b->m_linearVelocity;
        float w = b->m_angularVelocity;
        b->m_sweep.c0 = b->m_sweep.c;
        b->m_sweep.a0 = b->m_sweep.a;
        if (b->m_type == b2_dynamicBody) {
            v += h * b->m_invMass * (b->m_gravityScale * b->m_mass * gravity + b->m_force);
            w += h * b->m_invI * b->m_torque;
            v *= 1.0f / (1.0f + h * b->m_linearDamping);
            w *= 1.0f / (1.0f + h * b->m_angularDamping);
        }
        b2Vec2 translation = h * v;
        if (b2Dot(translation, translation) > b2_maxTranslationSquared) {
            float ratio = b2_maxTranslation / translation.Length();
            v *= ratio;
        }
        float rotation = h * w;
        if (rotation * rotation > b2_maxRotationSquared) {
            float ratio = b2_maxRotation / b2Abs(rotation);
            w *= ratio;
        }
        c += h * v;
        a += h * w;
        b->m_sweep.c = c;
        b->m_sweep.a = a;
        b->m_linearVelocity = v;
        b->m_angularVelocity = w;
        b->SynchronizeTransform();
        if (!allowSleep) return;
        float minSleepTime = b2_maxFloat;
        const float linTolSqr = b2_linearSleepTolerance * b2_linearSleepTolerance;
        const float angTolSqr = b2_angularSleepTolerance * b2_angularSleepTolerance;
        if ((b->m_flags & b2Body::e_autoSleepFlag) == 0 || b->m_angularVelocity * b->m_angularVelocity > angTolSqr ||
            b2Dot(b->m_linearVelocity, b->m_linearVelocity) > linTolSqr) {
            b->m_sleepTime = 0.0f;
            minSleepTime = 0.0f;
        } else {
            b->m_sleepTime += h;
            minSleepTime = b2Min(minSleepTime, b->m_sleepTime);
        }
        if (minSleepTime >= b2_timeToSleep && positionSolved) b->SetAwake(false);
    }
    static bool seeds(const b2Body* b) {
        return (b->m_flags & b2Body::e_islandFlag) == 0 && b->IsAwake() && b->IsEnabled() && b->m_type != b2_staticBody;
    }
    static void setIsland(b2Body* b, bool on) {
        if (on) {
            b->m_flags |= b2Body::e_islandFlag | b2Body::e_awakeFlag;
        } else {
            b->m_flags &= ~b2Body::e_islandFlag;
        }
    }
    // b2Body::SynchronizeFixtures with b2Fixture::Synchronize, the box where
    // the body was taken from the last step's box where it went when nothing
    // moved it since (the same shape on the same transform bits).
    static void synchronizeFixtures(b2Body* b, b2BroadPhase& broadPhase) {
        b2Transform xf1 = b->m_xf;
        if (b->m_flags & b2Body::e_awakeFlag) {
            xf1.q.Set(b->m_sweep.a0);
            xf1.p = b->m_sweep.c0 - b2Mul(xf1.q, b->m_sweep.localCenter);
        }
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const b2Shape* shape = f->GetShape();
            const int32 proxies = shape->GetChildCount(); // an enabled body has a proxy per child
            for (int32 i = 0; i < proxies; ++i) {
                // The proxy's box is its first member, and the proxy is not const.
                auto* proxy = reinterpret_cast<b2FixtureProxy*>(const_cast<b2AABB*>(&f->GetAABB(i)));
                b2AABB aabb1, aabb2;
                boxesOf(shape, proxy->proxyId, proxy->childIndex, xf1, b->m_xf, aabb1, aabb2);
                proxy->aabb.Combine(aabb1, aabb2);
                const b2Vec2 displacement = aabb2.GetCenter() - aabb1.GetCenter();
                broadPhase.MoveProxy(proxy->proxyId, proxy->aabb, displacement);
            }
        }
    }
    static void endTimeOfImpact(b2Body* b) {
        b->m_flags &= ~b2Body::e_islandFlag;
        b->m_sweep.alpha0 = 0.0f;
    }
    static void clearForces(b2Body* b) {
        b->m_force.SetZero();
        b->m_torque = 0.0f;
    }
};

bool b2Controller::step(b2World& w, float dt, int velocityIterations, int positionIterations) {
    // b2World::Step, in its order; Solve and SolveTOI as they run when every
    // contact has a sensor side (no island holds more than its seed, and no
    // contact has a time of impact).
    if (w.m_newContacts) {
        w.m_contactManager.FindNewContacts();
        w.m_newContacts = false;
    }
    if (!sensorsOnly(w)) {
        w.Step(dt, velocityIterations, positionIterations);
        return false;
    }
    w.m_locked = true;
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    w.m_contactManager.Collide();
    if (dt > 0.0f) {
        // One pass: a body's island, its move and its boxes depend on that
        // body alone, so the broad phase is moved in the body order Solve's
        // own pass moves it in; the time-of-impact reset and the cleared
        // forces touch nothing the pair finding reads.
        const bool continuous = w.m_continuousPhysics;
        const bool clearForces = w.m_clearForces;
        for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) {
            b2RopeJoint::setIsland(b, false);
            if (b2RopeJoint::seeds(b)) {
                b2RopeJoint::setIsland(b, true);
                b2RopeJoint::solveAlone(b, dt, w.m_gravity, w.m_allowSleep, positionIterations > 0);
                b2RopeJoint::synchronizeFixtures(b, w.m_contactManager.m_broadPhase);
            }
            if (continuous) b2RopeJoint::endTimeOfImpact(b);
            if (clearForces) b2RopeJoint::clearForces(b);
        }
        w.m_contactManager.FindNewContacts();
        if (continuous) w.m_stepComplete = true;
        w.m_inv_dt0 = invDt;
    } else if (w.m_clearForces) {
        for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) b2RopeJoint::clearForces(b);
    }
    w.m_locked = false;
    return true;
}

namespace sensorstep {

bool step(b2World& world, float dt, int velocityIterations, int positionIterations) {
    return b2Controller::step(world, dt, velocityIterations, positionIterations);
}

bool sensorsOnly(const b2World& world) { return b2Controller::sensorsOnly(world); }

} // namespace sensorstep
