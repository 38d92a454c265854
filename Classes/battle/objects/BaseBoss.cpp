/*
 * Ties a boss's physics body and pause state to its sprite: the collider is built at the sprite's
 * current position and rotation, and holding pauses the sprite's actions.
 */
#include "battle/objects/BaseBoss.h"

#include "core/TextFormat.h"
#include "defs/FishInfoCache.h"
#include "kelp/scene/Sprite.h"

// getBossKind() reads m_info during initialisation, so m_info must stay declared before m_kind and
// m_body.
BaseBoss::BaseBoss(kelp::Layer* layer, b2World* world, FishInfo* info, FishPath* path)
    : BaseGameObject(layer, OBJECT_BOSS), m_info(info), m_kind(&fishkinds::get(getBossKind())), m_path(path),
      m_world(world), m_body(formatText("Boss %d", getBossKind())) {}

BaseBoss::~BaseBoss() {
    removeCollider();
    setHeld(false); // the sprite may go back to a cache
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
    // A repeated call replaces the earlier body.
    removeCollider();
    const int shape = m_kind->isBoss() ? m_kind->body() : BOSS_SHAPE_ID;
    m_body.create(m_world, this, shape, m_sprite->getPosition(), m_sprite->getRotation());
}

void BaseBoss::removeCollider() { m_body.remove(); }

void BaseBoss::setHeld(bool held) {
    // Once caught, even setHeld(true) counts as a release, so a boss held at that moment resumes.
    held = held && !m_catched;
    if (held == m_held) return;
    m_held = held;
    // Its path, its swim and its cry are the sprite's actions.
    if (!m_sprite) return;
    if (held) {
        m_sprite->pause();
    } else {
        m_sprite->resume();
    }
}
