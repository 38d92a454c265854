#include "battle/objects/PhysicsBody.h"

#include "battle/objects/BaseGameObject.h"
#include "media/GB2ShapeCache.h"

#include "kelp/base/Log.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

float radiansOf(float rotation) { return -rotation * std::numbers::pi_v<float> / 180.0f; }

// The turn from a to b, the short way round. Within a full turn either way
// std::remainder takes off at most one turn, and that subtraction is exact
// (the operands are within a factor of two), so it is done here without its
// cost.
float turnBetween(float a, float b) {
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kTurn = 2.0f * kPi;
    const float d = b - a;
    if (d >= -kPi && d <= kPi) return d;
    if (d > kPi && d < kTurn) return d - kTurn;
    if (d < -kPi && d > -kTurn) return d + kTurn;
    return std::remainder(d, kTurn);
}

} // namespace

PhysicsBody::PhysicsBody(std::string what) : m_what(std::move(what)) {}

PhysicsBody::~PhysicsBody() { remove(); }

float PhysicsBody::ptmRatio() {
    const float r = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    return r > 0.0f ? r : 1.0f;
}

bool PhysicsBody::create(b2World* world, BaseGameObject* owner, int shapeId, const kelp::Vec2& position, float rotation,
                         bool fast) {
    if (!world || m_body) return false;
    if (world->IsLocked()) {
        kelp::log("%s addCollider refused inside the world step", m_what.c_str());
        return false;
    }
    const float ratio = ptmRatio();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = fast;
    def.position.Set(position.x / ratio, position.y / ratio);
    def.angle = radiansOf(rotation);
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(owner);
    m_world = world;
    m_body = world->CreateBody(&def);
    m_following = false;
    if (GB2ShapeCache::sharedShapeCache()->addFixturesToBody(m_body, shapeId) == 0) {
        kelp::log("%s has no physics shape %d", m_what.c_str(), shapeId);
    }
    return true;
}

void PhysicsBody::remove() {
    if (!m_body || !m_world) {
        m_body = nullptr;
        return;
    }
    if (m_world->IsLocked()) {
        kelp::log("%s removeCollider inside the world step: body detached", m_what.c_str());
        m_body->GetUserData().pointer = 0;
    } else {
        m_world->DestroyBody(m_body);
    }
    m_body = nullptr;
}

void PhysicsBody::moveTo(const kelp::Vec2& position, float rotation) {
    if (!m_body) return;
    m_following = false;
    const float ratio = ptmRatio();
    m_body->SetTransform(b2Vec2(position.x / ratio, position.y / ratio), radiansOf(rotation));
}

void PhysicsBody::follow(const kelp::Vec2& position, float rotation, float dt) {
    if (!m_body) return;
    const float ratio = ptmRatio();
    const b2Vec2 target(position.x / ratio, position.y / ratio);
    const float angle = radiansOf(rotation);
    if (dt <= 0.0f) {
        moveTo(position, rotation);
        m_body->SetLinearVelocity(b2Vec2_zero);
        m_body->SetAngularVelocity(0.0f);
        m_following = false;
        return;
    }
    // Where the last world step took the body: the sprite's last step repeated.
    b2Vec2 at = m_body->GetPosition();
    float atAngle = m_body->GetAngle();
    const float tolerance = kFollowPoints / ratio;
    const bool putBack = !m_following || (at - target).LengthSquared() > tolerance * tolerance ||
                         std::fabs(turnBetween(atAngle, angle)) > kFollowRadians;
    if (putBack) {
        m_body->SetTransform(target, angle);
        at = target;
        atAngle = angle;
    }
    // To where the sprite will be if it repeats its last step. A turn that
    // needed putting back (a bounce, a jump) is not repeated, and a move past
    // Box2D's per-step limits is left to the next frame's put-back.
    b2Vec2 move = b2Vec2_zero;
    float spin = 0.0f;
    if (m_following) {
        move = target + b2Vec2(target.x - m_lastX, target.y - m_lastY) - at;
        if (!putBack) spin = turnBetween(atAngle, angle + turnBetween(m_lastAngle, angle));
    }
    if (move.Length() > 0.5f * b2_maxTranslation) move = b2Vec2_zero;
    if (std::fabs(spin) > 0.5f * b2_maxRotation) spin = 0.0f;
    m_body->SetLinearVelocity((1.0f / dt) * move);
    m_body->SetAngularVelocity(spin / dt);
    m_lastX = target.x;
    m_lastY = target.y;
    m_lastAngle = angle;
    m_following = true;
}
