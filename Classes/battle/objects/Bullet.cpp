#include "battle/objects/Bullet.h"

Bullet::Bullet(kelp::Layer* layer, int cannonId, int sequence, float angle, const kelp::Vec2&, int, BigNumInfo attack,
               bool bouncing, bool fromPlayer)
    : BaseGameObject(layer, OBJECT_BULLET),
      m_fromPlayer(fromPlayer),
      m_sequence(sequence),
      m_cannonId(cannonId),
      m_bouncing(bouncing),
      m_attack(attack),
      m_angle(angle) {}
Bullet::~Bullet() = default;
void Bullet::gameObjectUpdate(float dt) { BaseGameObject::gameObjectUpdate(dt); }
void Bullet::Rotate(int) {}
void Bullet::addCollider(b2World*) {}
void Bullet::removeCollider() {}
kelp::Vec2 Bullet::getTipPosition() const { return kelp::Vec2(); }
float Bullet::headingFor(float, float) { return 0.0f; }
