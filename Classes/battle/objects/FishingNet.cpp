#include "battle/objects/FishingNet.h"

FishingNet::FishingNet(kelp::Layer* layer, int cannonId, int sequence, const kelp::Vec2& position, int,
                       BigNumInfo attack, bool fromPlayer)
    : BaseGameObject(layer, OBJECT_NET),
      m_fromPlayer(fromPlayer),
      m_sequence(sequence),
      m_cannonId(cannonId),
      m_attack(attack),
      m_position(position) {}
FishingNet::~FishingNet() = default;
void FishingNet::playAnimation() {}
void FishingNet::addCollider(b2World*) {}
void FishingNet::removeCollider() {}
