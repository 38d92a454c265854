/*
 * Keeps the clock of a battle object and pairs the taking and giving back of its batch sprite:
 * what holdBatchSprite retains and ties to the object, releaseBatchSprite must untie and release.
 */
#include "battle/objects/BaseGameObject.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/scene/Sprite.h"

BaseGameObject::BaseGameObject(kelp::Layer* layer, GameObjectType type) : m_layer(layer), m_type(type) {}

BaseGameObject::~BaseGameObject() = default;

void BaseGameObject::gameObjectUpdate(float dt) { m_duringTime += dt; }

kelp::Sprite* BaseGameObject::holdBatchSprite(const char* frame, const kelp::Vec2& position, int zOrder) {
    if (!m_layer) return nullptr;
    kelp::Sprite* sprite = SpriteCache::sharedSpriteCache()->getSpriteByTagAndName(static_cast<int>(m_layer->getID()),
                                                                                   frame, position, zOrder);
    if (!sprite) return nullptr;
    // Held by the object too, so a batch torn down first leaves no dangling pointer.
    sprite->retain();
    sprite->setUserData(this);
    return sprite;
}

void BaseGameObject::releaseBatchSprite(kelp::Sprite*& sprite) {
    if (!sprite) return;
    // Actions stop first, as their call-backs may still point to the object; nulling the caller's
    // pointer at the end makes a second call harmless.
    sprite->stopAllActions();
    sprite->setUserData(nullptr);
    sprite->removeFromParent();
    sprite->release();
    sprite = nullptr;
}
