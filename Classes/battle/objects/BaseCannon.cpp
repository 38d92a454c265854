#include "battle/objects/BaseCannon.h"

BaseCannon::BaseCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder)
    : BaseGameObject(layer, OBJECT_OTHER), m_cannonId(cannonId), m_position(position), m_zOrderArg(zOrder) {}
BaseCannon::~BaseCannon() = default;
bool BaseCannon::rotationAndShoot(float) { return !baseRefuses(); }
BigNumInfo BaseCannon::GetAttack() { return BigNumInfo{}; }
void BaseCannon::onShootEnd() { m_busy = false; }
void BaseCannon::ShowUpgradeEffect() {}
void BaseCannon::onUpgradeFlashEnd() {}
