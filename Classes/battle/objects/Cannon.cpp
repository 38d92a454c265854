#include "battle/objects/Cannon.h"

namespace {
Cannon* s_mainCannon = nullptr;
}

Cannon::Cannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder)
    : BaseCannon(layer, cannonId, position, zOrder) {
    m_bouncing = true;
    s_mainCannon = this;
}
Cannon::~Cannon() {
    if (s_mainCannon == this) s_mainCannon = nullptr;
}
Cannon* Cannon::getInstance() { return s_mainCannon; }
bool Cannon::rotationAndShoot(float) {
    if (baseRefuses()) return false;
    m_busy = true;
    return true;
}
BigNumInfo Cannon::GetAttack() { return BigNumInfo{}; }
int Cannon::GetLevel() const { return 1; }
void Cannon::OnAnimationEvent(kelp::Armature*, kelp::MovementEventType, const std::string&) {}
void Cannon::removeArmature() {}
