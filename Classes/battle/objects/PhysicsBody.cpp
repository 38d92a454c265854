#include "battle/objects/PhysicsBody.h"

#include "battle/objects/BaseGameObject.h"
#include "media/GB2ShapeCache.h"

#include "kelp/base/Log.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace {

constexpr float kPi = 3.14159265358979323846f;

float radiansOf(float rotation) { return -rotation * kPi / 180.0f; }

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
    const float ratio = ptmRatio();
    m_body->SetTransform(b2Vec2(position.x / ratio, position.y / ratio), radiansOf(rotation));
}
