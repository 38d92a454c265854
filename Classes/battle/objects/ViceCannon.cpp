/*
 * Runs one cannon bound to a numbered slot: it places the sprites, fires on a timer and sells its
 * own unlock for coins. CannonData holds the level; m_locked is set from it in the constructor and
 * in ViceCannnChange(), which has to run after a level change for the display and the firing to
 * follow. unLock() pays and raises the level, ViceCannnChange() swaps the lock display, and
 * ShowUnLock() decides whether the hint is seen.
 */
#include "battle/objects/ViceCannon.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "media/SoundManager.h"
#include "progress/Purchase.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"

namespace {

constexpr float kScale = 0.8f;
// Back to front: the unlock button covers the barrel, the lock lies on the button and the hint on
// both.
constexpr int kPedestalZ = 1027;
constexpr int kBarrelZ = 1028;
constexpr int kMenuZ = 1029;
constexpr int kLockZ = 1030;
constexpr int kHintZ = 1038;
constexpr float kSpeedStateDivisor = 5.0f;
constexpr float kShotFeedbackSeconds = 0.5f;
const kelp::Vec2 kBarrelAnchor(0.5f, 0.36f);

float windowHeight() {
    const float h = kelp::Director::getInstance()->getVisibleSize().height;
    // A height of 0 would put the top slots at y = -10; with 540 they sit at 530.
    return h > 0.0f ? h : 540.0f;
}

/// One of the hint's two bobbing arrows: pulse, then down and up (or up and
/// down), for ever. `first` is the first vertical move.
kelp::Action* bobForever(float first) {
    // One round takes 1.3 s and undoes its own scale and moves, so the arrow does not drift
    // however long it runs.
    return kelp::RepeatForever::create(
        kelp::Sequence::create(kelp::DelayTime::create(0.3f), kelp::ScaleTo::create(0.2f, 1.2f),
                               kelp::ScaleTo::create(0.2f, 1.0f), kelp::MoveBy::create(0.3f, kelp::Vec2(0.0f, first)),
                               kelp::MoveBy::create(0.3f, kelp::Vec2(0.0f, -first)), nullptr));
}

} // namespace

// The position passed in is ignored; the slot number and the window height decide it.
ViceCannon::ViceCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2&, int zOrder, BattleContext* battle)
    : BaseCannon(layer, cannonId, slotPosition(cannonId, windowHeight()), zOrder, battle) {
    m_locked = true;
    // A negative value means not read yet; GetAttack() fetches the real one on first use.
    m_attack = BigNumInfo{-1.0f, 0};
    m_fireTimer = 0.0f;

    m_sprite =
        addFrameSprite(formatText("cannon%d.png", cannonId).c_str(), m_position, kBarrelAnchor, kScale, kBarrelZ);
    if (GetLevel() >= 1) {
        m_locked = false;
    } else {
        createLockDisplay(m_position);
    }
    m_pedestal = addFrameSprite("pt_dzx.png", m_position, kBarrelAnchor, kScale, kPedestalZ);
    // createLockDisplay() turns its button but not the lock sprite, so the lock is turned here
    // with the rest.
    if (isTopSlot(cannonId)) {
        if (m_sprite) m_sprite->setRotation(180.0f);
        if (m_lockSprite) m_lockSprite->setRotation(180.0f);
        if (m_pedestal) m_pedestal->setRotation(180.0f);
    }
}

ViceCannon::~ViceCannon() {
    // The hint and the menu were retained when built, so each needs a release besides leaving its
    // parent. The menu's button also calls back into this object and must not stay on the layer
    // after it.
    if (m_unlockHint) {
        for (kelp::Node* child : m_unlockHint->getChildren()) child->stopAllActions();
        m_unlockHint->removeFromParent();
        m_unlockHint->release();
        m_unlockHint = nullptr;
    }
    if (m_unlockMenu) {
        m_unlockMenu->removeFromParent();
        m_unlockMenu->release();
        m_unlockMenu = nullptr;
    }
    dropSprite(m_lockSprite);
    dropSprite(m_pedestal);
}

void ViceCannon::followWindow(float winHeight) {
    // Nodes are moved by the difference, not set to the slot, which keeps offsets such as the
    // hint's 6 points. From height 540 to 600 a top slot shifts by 60; a bottom slot shifts by 0
    // and returns early.
    const kelp::Vec2 shift = slotPosition(m_cannonId, winHeight) - m_position;
    if (shift.x == 0.0f && shift.y == 0.0f) return;
    m_position = m_position + shift;
    for (kelp::Node* n : {static_cast<kelp::Node*>(m_sprite), static_cast<kelp::Node*>(m_pedestal),
                          static_cast<kelp::Node*>(m_lockSprite), static_cast<kelp::Node*>(m_unlockMenu),
                          static_cast<kelp::Node*>(m_unlockHint), static_cast<kelp::Node*>(m_upgradeFlash)}) {
        if (n) n->setPosition(n->getPosition() + shift);
    }
}

kelp::Vec2 ViceCannon::slotPosition(int id, float winHeight) {
    static const float kSlotX[kSlotCount] = {405, 555, 340, 620, 275, 685, 358, 613, 283, 678};
    // Slots count from 1: id 4 gives x = 620. An id outside the table is logged and gets a fixed
    // position.
    if (id < 1 || id > kSlotCount) {
        kelp::log("vice cannon slot %d does not exist", id);
        return kelp::Vec2(480.0f, 10.0f);
    }
    return kelp::Vec2(kSlotX[id - 1], isTopSlot(id) ? winHeight - 10.0f : 10.0f);
}

void ViceCannon::gameObjectUpdate(float dt) {
    // The base elapsed time is deliberately not advanced: only the fire timer runs.
    m_fireTimer += dt;
    float interval = fireInterval(m_cannonId);
    if (GameData::sharedGameData()->isInSpeedState()) interval /= kSpeedStateDivisor;
    // Restarting from 0 drops any time over the interval, so one call asks for at most one shot.
    // The timer also runs while locked, so a cannon unlocked after a long wait asks on its next
    // update.
    if (m_fireTimer > interval && !m_locked) {
        // Reset before asking: a refused shot (busy, under repair, no target)
        // waits a whole interval like a fired one.
        m_fireTimer = 0.0f;
        if (m_battle) m_battle->CreateViceCannonBullet(this);
    }
}

bool ViceCannon::rotationAndShoot(float angle) {
    if (baseRefuses()) return false;
    if (CannonData::getInstance()->isViceCannonInRepair(m_cannonId)) return false;
    playShotSound(formatText("Sound/ogg/cannon%d.ogg", m_cannonId));
    if (m_sprite) {
        m_sprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(kShotFeedbackSeconds),
                                                   kelp::CallFunc::create([this] { onShootEnd(); }), nullptr));
        // This replaces the 180 degrees of a top slot, so the angle must be the barrel's full
        // rotation, not an offset.
        m_sprite->setRotation(angle);
        m_busy = true;
    }
    // Without a barrel nothing could end the feedback, so it does not go busy.
    return true;
}

BigNumInfo ViceCannon::GetAttack() {
    if (m_attack.value < 0.0f) m_attack = CannonData::getInstance()->getViceCannonAttack(m_cannonId);
    return m_attack;
}

int ViceCannon::GetLevel() const {
    // The slot's entry in the built list, 0 when absent (read without copying
    // the list: every coin change asks each cannon).
    return CannonData::getInstance()->getViceCannonLevel(m_cannonId);
}

void ViceCannon::createLockDisplay(const kelp::Vec2& at) {
    if (!m_layer) return;
    kelp::Sprite* grey = kelp::Sprite::createWithSpriteFrameName(formatText("gary_cannon%d.png", m_cannonId));
    if (grey) {
        auto* button = kelp::MenuItemSprite::create(grey, nullptr, [this](kelp::Ref* sender) { unLock(sender); });
        button->setAnchorPoint(kBarrelAnchor);
        button->setPosition(at);
        button->setScale(kScale);
        if (isTopSlot(m_cannonId)) button->setRotation(180.0f);
        m_unlockMenu = kelp::Menu::createWithItem(button);
        m_unlockMenu->setPosition(kelp::Vec2(0.0f, 0.0f));
        m_layer->addChild(m_unlockMenu, kMenuZ);
        m_unlockMenu->retain();
    }
    m_lockSprite = addFrameSprite("lock.png", at, kBarrelAnchor, 1.0f, kLockZ);
}

// A barrel keeps the angle of its last shot, so locking turns it back to rest. The button needs
// nothing here: createLockDisplay() turned it.
void ViceCannon::applyLockRotations() {
    const bool top = isTopSlot(m_cannonId);
    if (m_sprite) m_sprite->setRotation(top ? 180.0f : 0.0f);
    if (top && m_lockSprite) m_lockSprite->setRotation(180.0f);
}

void ViceCannon::unLock(kelp::Ref*) {
    // A tap once the level has been raised stops here, so the first level is not bought twice
    // while the button is still shown.
    if (GetLevel() != 0) return;
    const BigNumInfo cost = CannonData::getInstance()->getViceCannonCost(m_cannonId);
    const int id = m_cannonId;
    // The lambda takes the id and not this, so the grant does not depend on the cannon. A refused
    // purchase ends here without effect or click.
    if (!purchase::withCoins(
            cost, [id] { CannonData::getInstance()->AddViceCannonLevel(id, 1); }, purchase::Order::PayThenGrant))
        return;
    if (m_battle) m_battle->ShowViceCannonUpgradeEffectById(m_cannonId);
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
}

void ViceCannon::ViceCannnChange() {
    m_attack = CannonData::getInstance()->getViceCannonAttack(m_cannonId);
    m_locked = true;
    if (GetLevel() >= 1) {
        m_locked = false;
        // Hidden and not removed, so the next branch can show them again if the level is back at
        // 0.
        if (m_unlockMenu) m_unlockMenu->setVisible(false);
        if (m_lockSprite) m_lockSprite->setVisible(false);
    } else if (m_unlockMenu) {
        if (m_lockSprite) m_lockSprite->setVisible(true);
        applyLockRotations();
        m_unlockMenu->setVisible(true);
    } else {
        createLockDisplay(m_sprite ? m_sprite->getPosition() : m_position);
        applyLockRotations();
    }
    ShowUnLock();
}

void ViceCannon::ShowUnLock() {
    // The hint is built the first time it is needed and from then on shown or hidden.
    if (m_locked && GetLevel() == 0 &&
        isEnough(GameData::sharedGameData()->GetMyCoin(), CannonData::getInstance()->getViceCannonCost(m_cannonId))) {
        if (m_unlockHint) {
            if (!m_unlockHint->isVisible()) m_unlockHint->setVisible(true);
            return;
        }
        buildUnlockHint();
        return;
    }
    HideUnLock();
}

void ViceCannon::HideUnLock() {
    if (m_unlockHint) m_unlockHint->setVisible(false);
}

void ViceCannon::buildUnlockHint() {
    if (!m_layer) return;
    // Mirrors the hint for top slots. A barrel at y = 530 puts it at 524, and the first arrow
    // starts with -20 * -1 = 20, upwards; at y = 10 the hint is at 16 and that arrow starts
    // downwards.
    const float s = isTopSlot(m_cannonId) ? -1.0f : 1.0f;
    const kelp::Vec2 barrel = m_sprite ? m_sprite->getPosition() : m_position;
    kelp::Node* hint = kelp::Node::create();
    hint->setPosition(barrel.x, barrel.y + 6.0f * s);
    m_layer->addChild(hint, kHintZ);
    hint->retain();
    m_unlockHint = hint;

    if (kelp::Sprite* blink = kelp::Sprite::createWithSpriteFrameName("suo.png")) {
        hint->addChild(blink, 1031);
        // Seen for 0.3 s and gone for 1 s, a round of 1.3 s like that of the arrows.
        blink->runAction(kelp::RepeatForever::create(
            kelp::Sequence::create(kelp::DelayTime::create(0.3f), kelp::Hide::create(), kelp::DelayTime::create(1.0f),
                                   kelp::Show::create(), nullptr)));
    }
    if (kelp::Sprite* down = kelp::Sprite::createWithSpriteFrameName("suo3.png")) {
        if (s < 0.0f) down->setRotation(180.0f);
        hint->addChild(down, 1029);
        down->runAction(bobForever(-20.0f * s));
    }
    if (kelp::Sprite* up = kelp::Sprite::createWithSpriteFrameName("suo2.png")) {
        if (s < 0.0f) up->setRotation(180.0f);
        hint->addChild(up, 1030);
        up->runAction(bobForever(20.0f * s));
    }
}

void ViceCannon::OnAnimationEvent(kelp::Armature*, kelp::MovementEventType, const std::string&) {
    // Vice cannons fire without an armature; nothing to end.
}
