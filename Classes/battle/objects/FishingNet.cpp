/*
 * Shows a net's spreading frames and gives it a physics body on request. The body and the
 * animation are independent: the caller starts each one, and only the animation's end, or a
 * missing sprite or layer in playAnimation(), raises the destroy flag.
 */
#include "battle/objects/FishingNet.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "kelp/scene/Sprite.h"

namespace {

constexpr int kNetFrames = 4;
constexpr float kNetFrameSeconds = 0.1f;

} // namespace

FishingNet::FishingNet(kelp::Layer* layer, int cannonId, int sequence, const kelp::Vec2& position, int zOrder,
                       BigNumInfo attack, bool fromPlayer)
    : BaseGameObject(layer, OBJECT_NET), m_fromPlayer(fromPlayer), m_sequence(sequence), m_cannonId(cannonId),
      m_attack(attack), m_position(position) {
    // m_sprite stays null here, so addCollider() does nothing and playAnimation() finishes the net
    // at once.
    if (!layer) return;
    // The two-digit cannon id is followed directly by frame number 1: cannon 3 gives
    // "Bullet_031.png".
    const std::string frame = formatText("Bullet_%02d1.png", cannonId);
    m_sprite = holdBatchSprite(frame.c_str(), position, zOrder);
    if (!m_sprite) kelp::log("net of cannon %d has no sprite %s", cannonId, frame.c_str());
}

FishingNet::~FishingNet() {
    // The body was created with a pointer to this net, so it goes before the net does.
    removeCollider();
    releaseBatchSprite(m_sprite);
}

void FishingNet::playAnimation() {
    if (!m_sprite || !m_layer) {
        // Nothing to watch: finish at once rather than linger for ever.
        setDestory();
        return;
    }
    // "%d.png" is joined on after formatting so that its placeholder survives: cannon 3 gives
    // "Bullet_03%d.png".
    const std::string pattern = formatText("Bullet_%02d", m_cannonId) + "%d.png";
    const SpriteFrameArray* frames = SpriteCache::sharedSpriteCache()->getSpriteArrayByTagAndName(
        static_cast<int>(m_layer->getID()), pattern.c_str(), kNetFrames);
    m_sprite->setScale(1.0f);
    kelp::FiniteTimeAction* spread = nullptr;
    if (frames && !frames->empty()) {
        spread = kelp::Animate::create(kelp::Animation::createWithSpriteFrames(frames->frames(), kNetFrameSeconds));
    } else {
        // Waits 0.1 * 4 = 0.4 s, as long as the four frames would take, so missing art does not
        // change the net's lifetime.
        spread = kelp::DelayTime::create(kNetFrameSeconds * kNetFrames);
    }
    m_sprite->runAction(
        kelp::Sequence::create(spread, kelp::CallFunc::create([this] { onNetAnimationEnd(); }), nullptr));
}

void FishingNet::addCollider(b2World* world) {
    if (!m_sprite) return;
    // The id tells the player's nets from the others in the physics world.
    m_body.create(world, this, m_fromPlayer ? kPlayerShapeId : kViceShapeId, m_sprite->getPosition(), 0.0f);
}

void FishingNet::removeCollider() { m_body.remove(); }
