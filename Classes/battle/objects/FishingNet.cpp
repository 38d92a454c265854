#include "battle/objects/FishingNet.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "media/GB2ShapeCache.h"
#include "kelp/scene/Sprite.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace {

constexpr int kNetFrames = 4;
constexpr float kNetFrameSeconds = 0.1f;

float ptmRatio() {
    const float r = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    return r > 0.0f ? r : 1.0f;
}

} // namespace

FishingNet::FishingNet(kelp::Layer* layer, int cannonId, int sequence, const kelp::Vec2& position, int zOrder,
                       BigNumInfo attack, bool fromPlayer)
    : BaseGameObject(layer, OBJECT_NET), m_fromPlayer(fromPlayer), m_sequence(sequence), m_cannonId(cannonId),
      m_attack(attack), m_position(position) {
    if (!layer) return;
    const std::string frame = formatText("Bullet_%02d1.png", cannonId);
    m_sprite = SpriteCache::sharedSpriteCache()->getSpriteByTagAndName(static_cast<int>(layer->getID()), frame.c_str(),
                                                                       position, zOrder);
    if (!m_sprite) {
        kelp::log("net of cannon %d has no sprite %s", cannonId, frame.c_str());
        return;
    }
    m_sprite->retain();
    m_sprite->setUserData(this);
}

FishingNet::~FishingNet() {
    removeCollider();
    if (m_sprite) {
        m_sprite->stopAllActions();
        m_sprite->setUserData(nullptr);
        m_sprite->removeFromParent();
        m_sprite->release();
        m_sprite = nullptr;
    }
}

void FishingNet::playAnimation() {
    if (!m_sprite || !m_layer) {
        // Nothing to watch: finish at once rather than linger for ever.
        setDestory();
        return;
    }
    const std::string pattern = formatText("Bullet_%02d", m_cannonId) + "%d.png";
    const SpriteFrameArray* frames = SpriteCache::sharedSpriteCache()->getSpriteArrayByTagAndName(
        static_cast<int>(m_layer->getID()), pattern.c_str(), kNetFrames);
    m_sprite->setScale(1.0f);
    kelp::FiniteTimeAction* spread = nullptr;
    if (frames && !frames->empty()) {
        spread = kelp::Animate::create(kelp::Animation::createWithSpriteFrames(frames->frames(), kNetFrameSeconds));
    } else {
        spread = kelp::DelayTime::create(kNetFrameSeconds * kNetFrames);
    }
    m_sprite->runAction(
        kelp::Sequence::create(spread, kelp::CallFunc::create([this] { onNetAnimationEnd(); }), nullptr));
}

void FishingNet::addCollider(b2World* world) {
    if (!world || !m_sprite) return;
    if (m_body) return;
    if (world->IsLocked()) {
        kelp::log("net addCollider refused inside the world step");
        return;
    }
    const float ratio = ptmRatio();
    const kelp::Vec2 p = m_sprite->getPosition();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(p.x / ratio, p.y / ratio);
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BaseGameObject*>(this));
    m_world = world;
    m_body = world->CreateBody(&def);
    const int shape = m_fromPlayer ? kPlayerShapeId : kViceShapeId;
    if (GB2ShapeCache::sharedShapeCache()->addFixturesToBody(m_body, shape) == 0) {
        kelp::log("net has no physics shape %d", shape);
    }
}

void FishingNet::removeCollider() {
    if (!m_body || !m_world) {
        m_body = nullptr;
        return;
    }
    if (m_world->IsLocked()) {
        kelp::log("net removeCollider inside the world step: body detached");
        m_body->GetUserData().pointer = 0;
    } else {
        m_world->DestroyBody(m_body);
    }
    m_body = nullptr;
}
