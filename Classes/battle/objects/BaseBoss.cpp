#include "battle/objects/BaseBoss.h"

#include "kelp/base/Log.h"
#include "defs/FishInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "kelp/scene/Sprite.h"

#include <box2d/box2d.h>

namespace {
constexpr float kPi = 3.14159265358979f;

float ptmRatio() {
    const float r = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    return r > 0.0f ? r : 1.0f;
}
} // namespace

BaseBoss::BaseBoss(kelp::Layer* layer, b2World* world, FishInfo* info, FishPath* path)
    : BaseGameObject(layer, OBJECT_BOSS), m_info(info), m_path(path), m_world(world) {}

BaseBoss::~BaseBoss() {
    removeCollider();
    if (m_sprite) {
        m_sprite->stopAllActions();
        if (m_sprite->getParent()) m_sprite->removeFromParent();
    }
    m_sprite.reset();
    m_runAwayNotifies.clear();
}

int BaseBoss::getBossKind() const { return m_info ? m_info->id : 0; }

void BaseBoss::addCollider() {
    if (!m_world || !m_sprite) return;
    removeCollider();
    if (m_world->IsLocked()) {
        kelp::log("Boss %d addCollider refused inside the world step", getBossKind());
        return;
    }
    const kelp::Vec2 p = m_sprite->getPosition();
    const float ratio = ptmRatio();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x / ratio, p.y / ratio);
    def.angle = -m_sprite->getRotation() * kPi / 180.0f;
    // Moved by its sprite, never by forces: a sleeping body would stop
    // reporting contacts.
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BaseGameObject*>(this));
    m_body = m_world->CreateBody(&def);
    if (GB2ShapeCache::sharedShapeCache()->addFixturesToBody(m_body, BOSS_SHAPE_ID) == 0) {
        kelp::log("Boss %d has no physics shape %d", getBossKind(), BOSS_SHAPE_ID);
    }
}

void BaseBoss::removeCollider() {
    if (!m_body || !m_world) {
        m_body = nullptr;
        return;
    }
    if (m_world->IsLocked()) {
        // Box2D cannot destroy a body inside its step; unhook it so no contact
        // reaches this boss again. The world frees it when it goes.
        m_body->GetUserData().pointer = 0;
        m_body = nullptr;
        return;
    }
    m_world->DestroyBody(m_body);
    m_body = nullptr;
}
