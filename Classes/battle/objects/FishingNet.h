#pragma once
// The net a bullet spreads into where it touched a fish or the boss.
//
// Its body exists for exactly one world step: the battle layer creates it on
// the net's first update and removes it on the next, so only what the net
// covers at that moment takes its attack. The 0.4 s spreading animation is
// feedback only; its end raises the destroy flag.
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/PhysicsBody.h"
#include "core/BigNumInfo.h"
#include "kelp/math/Vec2.h"

class b2Body;
class b2World;

namespace kelp {
class Sprite;
}

class FishingNet : public BaseGameObject {
public:
    /// Box2D body ids of the player's nets and of the vice cannons' nets.
    static constexpr int kPlayerShapeId = 10001;
    static constexpr int kViceShapeId = 10002;

    FishingNet(kelp::Layer* layer, int cannonId, int sequence, const kelp::Vec2& position, int zOrder,
               BigNumInfo attack, bool fromPlayer);
    ~FishingNet() override;
    FishingNet(const FishingNet&) = delete;
    FishingNet& operator=(const FishingNet&) = delete;

    /// The four spreading frames at 0.1 s each, then onNetAnimationEnd.
    void playAnimation();
    void onNetAnimationEnd() { setDestory(); }

    /// A dynamic body at the sprite; refused inside the world step.
    void addCollider(b2World* world);
    void removeCollider();
    b2Body* getPhysicsBody() const { return m_body.body(); }
    kelp::Sprite* getSprite() const { return m_sprite; }

    BigNumInfo getAttackInfo() const { return m_attack; }
    int getCannonId() const { return m_cannonId; }
    int getSquence() const { return m_sequence; }
    bool isFromPlayer() const { return m_fromPlayer; }
    /// Where the net was opened.
    const kelp::Vec2& getNetPosition() const { return m_position; }

private:
    bool m_fromPlayer;
    kelp::Sprite* m_sprite = nullptr; // in the layer's atlas batch
    PhysicsBody m_body{"net"};
    int m_sequence;
    int m_cannonId;
    BigNumInfo m_attack;
    kelp::Vec2 m_position;
};
