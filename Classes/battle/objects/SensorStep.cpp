#include "battle/objects/SensorStep.h"

#include <box2d/box2d.h>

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
    static bool inIsland(const b2Body* b) { return (b->m_flags & b2Body::e_islandFlag) != 0; }
    static void synchronizeFixtures(b2Body* b) { b->SynchronizeFixtures(); }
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
        for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) b2RopeJoint::setIsland(b, false);
        for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) {
            if (!b2RopeJoint::seeds(b)) continue;
            b2RopeJoint::setIsland(b, true);
            b2RopeJoint::solveAlone(b, dt, w.m_gravity, w.m_allowSleep, positionIterations > 0);
        }
        for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) {
            if (b2RopeJoint::inIsland(b) && b->GetType() != b2_staticBody) b2RopeJoint::synchronizeFixtures(b);
        }
        w.m_contactManager.FindNewContacts();
        if (w.m_continuousPhysics) {
            for (b2Body* b = w.m_bodyList; b; b = b->GetNext()) b2RopeJoint::endTimeOfImpact(b);
            w.m_stepComplete = true;
        }
        w.m_inv_dt0 = invDt;
    }
    if (w.m_clearForces) {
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
