/*
 * Turns and fires the main cannon and marks it busy for the length of a shot. rotationAndShoot()
 * aims the barrel, then either covers it with an armature, whose end event reaches
 * OnAnimationEvent(), or queues a short delay on the barrel sprite that calls onShootEnd().
 * OnAnimationEvent() undoes what the armature route set up: it clears m_busy, shows the barrel and
 * drops the armature.
 */
#include "battle/objects/Cannon.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/effects/Armature.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "kelp/scene/Sprite.h"

namespace {

// Each constructor overwrites this, so the newest cannon wins, and deleting an older one leaves it
// alone.
Cannon* s_mainCannon = nullptr;

constexpr float kScale = 0.84f;
constexpr int kBarrelZ = 1029;
constexpr int kPedestalZ = 1028;
constexpr int kArmatureZ = 1039;
constexpr float kArmatureSpeed = 10.0f;
constexpr float kSlowDeviceDelay = 0.01f;
// Shared by the barrel sprite and the armature, so both turn about the same relative point:
// halfway across and 36% up.
const kelp::Vec2 kBarrelAnchor(0.5f, 0.36f);

} // namespace

Cannon::Cannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder, BattleContext* battle)
    : BaseCannon(layer, cannonId, position, zOrder, battle) {
    m_bouncing = true;
    m_sprite = addFrameSprite("pt_fa.png", position, kBarrelAnchor, kScale, kBarrelZ);
    m_pedestal = addFrameSprite("pt_dzd.png", kelp::Vec2(position.x, 0.0f), kelp::Vec2(0.5f, 0.0f), kScale, kPedestalZ);
    s_mainCannon = this;
}

Cannon::~Cannon() {
    // The armature's callback captures this, so it has to be unhooked before the cannon goes.
    removeArmature();
    dropSprite(m_pedestal);
    // The module pointer must not outlive the cannon it names.
    if (s_mainCannon == this) s_mainCannon = nullptr;
}

Cannon* Cannon::getInstance() { return s_mainCannon; }

bool Cannon::rotationAndShoot(float angle) {
    if (baseRefuses()) return false;
    if (m_sprite) m_sprite->setRotation(angle);
    playShotSound("Sound/ogg/mainCannon2.ogg");

    bool armatureShown = false;
    if (GameData::sharedGameData()->getIsGoodMac() && m_layer) {
        removeArmature();
        kelp::Armature* armature = kelp::Armature::create("zipao");
        if (armature) {
            m_armature = armature;
            // Keeps m_armature valid whatever the layer does with its child; the autorelease() in
            // removeArmature() gives this reference back.
            armature->retain();
            armature->getAnimation()->setMovementEventCallFunc(
                [this](kelp::Armature* a, kelp::MovementEventType type, const std::string& id) {
                    OnAnimationEvent(a, type, id);
                });
            armature->getAnimation()->setSpeedScale(kArmatureSpeed);
            armature->getAnimation()->playWithIndex(0);
            armature->setPosition(m_sprite ? m_sprite->getPosition() : m_position);
            armature->setAnchorPoint(kBarrelAnchor);
            armature->setRotation(angle);
            m_layer->addChild(armature, kArmatureZ);
            // Hidden only once the armature exists, so a failed create() leaves the barrel on show
            // for the delay route below.
            if (m_sprite) m_sprite->setVisible(false);
            armatureShown = true;
        }
    }
    if (!armatureShown && m_sprite) {
        // Without the armature (slow device, or the export missing) the
        // cannon would otherwise stay busy for ever.
        m_sprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(kSlowDeviceDelay),
                                                   kelp::CallFunc::create([this] { onShootEnd(); }), nullptr));
    }
    m_busy = true;
    // With neither armature nor barrel no callback could end the shot, so the cannon must not stay
    // busy.
    if (!armatureShown && !m_sprite) m_busy = false;
    return true;
}

BigNumInfo Cannon::GetAttack() { return CannonData::getInstance()->getMainCannonAttack(false); }

int Cannon::GetLevel() const { return CannonData::getInstance()->getMainCannonInfo().level; }

void Cannon::OnAnimationEvent(kelp::Armature* armature, kelp::MovementEventType type, const std::string&) {
    // A looping movement reports LOOP_COMPLETE instead of COMPLETE, so either one ends the shot.
    if (type != kelp::MovementEventType::COMPLETE && type != kelp::MovementEventType::LOOP_COMPLETE) return;
    // An event from an armature that has since been replaced must not end the newer shot.
    if (armature != m_armature) return;
    m_busy = false;
    if (m_sprite) m_sprite->setVisible(true);
    removeArmature();
}

void Cannon::removeArmature() {
    if (!m_armature) return;
    kelp::Armature* armature = m_armature;
    // Cleared before the teardown, so a nested call returns at the check above and the reference
    // is given back once.
    m_armature = nullptr;
    armature->getAnimation()->setMovementEventCallFunc(nullptr);
    armature->removeFromParent();
    // Usually called from the armature's own movement event: let it finish
    // that update before it goes.
    armature->autorelease();
}
