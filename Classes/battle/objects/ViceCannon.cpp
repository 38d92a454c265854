#include "battle/objects/ViceCannon.h"

ViceCannon::ViceCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2&, int zOrder)
    : BaseCannon(layer, cannonId, slotPosition(cannonId, 540.0f), zOrder) {}
ViceCannon::~ViceCannon() = default;
kelp::Vec2 ViceCannon::slotPosition(int id, float winHeight) {
    static const float xs[kSlotCount] = {405, 555, 340, 620, 275, 685, 358, 613, 283, 678};
    if (id < 1 || id > kSlotCount) return kelp::Vec2(480.0f, 10.0f);
    return kelp::Vec2(xs[id - 1], isTopSlot(id) ? winHeight - 10.0f : 10.0f);
}
void ViceCannon::gameObjectUpdate(float dt) { m_fireTimer += dt; }
bool ViceCannon::rotationAndShoot(float) { return false; }
BigNumInfo ViceCannon::GetAttack() { return BigNumInfo{}; }
int ViceCannon::GetLevel() const { return 0; }
void ViceCannon::ShowUnLock() {}
void ViceCannon::HideUnLock() {}
void ViceCannon::ViceCannnChange() {}
void ViceCannon::unLock(kelp::Ref*) {}
void ViceCannon::OnAnimationEvent(kelp::Armature*, kelp::MovementEventType, const std::string&) {}
void ViceCannon::createLockDisplay(const kelp::Vec2&) {}
void ViceCannon::applyLockRotations() {}
void ViceCannon::buildUnlockHint() {}
