/*
 * Keeps the sprites a cannon puts on the layer and the flags that decide whether it may fire. The
 * cannon takes a hold of its own on its sprites, and dropSprite gives that hold back and clears
 * the pointer, so a null pointer means there is nothing to clean up. The upgrade flash runs on a
 * timed sequence that ends by calling back into the cannon.
 */
#include "battle/objects/BaseCannon.h"

#include "SpriteCache/SpriteCache.h"
#include "media/SoundManager.h"
#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"

namespace {
constexpr int kUpgradeFrames = 7;
constexpr float kUpgradeFrameSeconds = 0.1f;
constexpr int kUpgradeZ = 1058;
} // namespace

BaseCannon::BaseCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder, BattleContext* battle)
    : BaseGameObject(layer, OBJECT_OTHER), m_cannonId(cannonId), m_position(position), m_zOrderArg(zOrder),
      m_battle(battle) {}

BaseCannon::~BaseCannon() {
    // The flash's sequence captures this, so it has to be stopped before the cannon's memory goes.
    dropSprite(m_upgradeFlash);
    dropSprite(m_sprite);
}

kelp::Sprite* BaseCannon::addFrameSprite(const char* frame, const kelp::Vec2& at, const kelp::Vec2& anchor, float scale,
                                         int zOrder) {
    kelp::Sprite* sprite = kelp::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    sprite->setAnchorPoint(anchor);
    sprite->setScale(scale);
    if (m_layer) m_layer->addChild(sprite, zOrder);
    // Held by the cannon too, so a layer torn down first leaves no dangling pointer.
    sprite->retain();
    return sprite;
}

void BaseCannon::dropSprite(kelp::Sprite*& sprite) {
    if (!sprite) return;
    sprite->stopAllActions();
    // The layer's hold goes first; the cannon's own retain keeps the sprite valid until the
    // release below.
    sprite->removeFromParent();
    sprite->release();
    sprite = nullptr;
}

// Only answers the question: the angle is ignored and m_busy is not raised here, so an override
// that starts feedback has to raise it and get onShootEnd called.
bool BaseCannon::rotationAndShoot(float) { return !baseRefuses(); }

void BaseCannon::playShotSound(const std::string& file) const {
    if (!shotSoundMuted()) SoundManager::sharedSoundManager()->playEffect(file.c_str(), false);
}

BigNumInfo BaseCannon::GetAttack() { return BigNumInfo{}; }

void BaseCannon::onShootEnd() {
    m_busy = false;
    if (m_sprite) m_sprite->setVisible(true);
}

void BaseCannon::ShowUpgradeEffect() {
    if (m_upgradeFlash || !m_layer) return;
    const kelp::Vec2 at = m_sprite ? m_sprite->getPosition() : m_position;
    SpriteCache* cache = SpriteCache::sharedSpriteCache();
    const int tag = static_cast<int>(m_layer->getID());
    kelp::Sprite* flash = cache->getSpriteByTagAndName(tag, "upgrade_1.png", at, kUpgradeZ);
    if (!flash) return;
    const SpriteFrameArray* frames = cache->getSpriteArrayByTagAndName(tag, "upgrade_%d.png", kUpgradeFrames);
    if (!frames || frames->empty()) {
        // Not retained yet, so it is only taken off its parent; dropSprite would release once too
        // often.
        flash->removeFromParent();
        return;
    }
    flash->retain();
    m_upgradeFlash = flash;
    flash->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    // With all 7 frames at 0.1 s the flash lasts 0.7 s, then the call-back clears m_upgradeFlash
    // and a new flash can start.
    auto* animation = kelp::Animation::createWithSpriteFrames(frames->frames(), kUpgradeFrameSeconds);
    flash->runAction(kelp::Sequence::create(kelp::Animate::create(animation),
                                            kelp::CallFunc::create([this] { onUpgradeFlashEnd(); }), nullptr));
}

void BaseCannon::onUpgradeFlashEnd() {
    if (!m_upgradeFlash) return;
    // Called from the flash's own action: stopping and removing it here is
    // safe, the engine keeps the node alive until the call-back returns.
    dropSprite(m_upgradeFlash);
}
