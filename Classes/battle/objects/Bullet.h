#pragma once
// A shot in flight: a sprite moving in a straight line from its cannon, with
// a fast ("bullet") Box2D body that follows the sprite.
//
// The battle layer gives the bullet its body on its first update, turns a
// bouncing bullet at the screen's edges (Rotate) and replaces it by a
// FishingNet at its tip when the body touches a fish or the boss. The bullet
// only carries values: cannon id, sequence, attack and whether the player
// fired it. One bullet makes at most one net (setHitFish).
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/PhysicsBody.h"
#include "core/BigNumInfo.h"
#include "kelp/math/Vec2.h"

class b2Body;
class b2World;

namespace kelp {
class Action;
class Sprite;
} // namespace kelp

class Bullet : public BaseGameObject {
public:
    static constexpr int kMoveTag = 10;
    /// Box2D body id of every bullet's fixtures.
    static constexpr int kShapeId = 131;

    /// `angle` in clockwise degrees from straight up; `origin` the cannon's
    /// barrel position; `zOrder` within the layer's atlas batch.
    Bullet(kelp::Layer* layer, int cannonId, int sequence, float angle, const kelp::Vec2& origin, int zOrder,
           BigNumInfo attack, bool bouncing, bool fromPlayer);
    ~Bullet() override;
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;

    /// Ages the bullet and moves its body to the sprite.
    void gameObjectUpdate(float dt) override;

    bool isBulletRotate() const { return m_bouncing; }
    /// Turns the bullet back into the screen at `edge` (0 to 3); a second turn
    /// at the edge it turned at last is ignored, and so is every turn after
    /// kMaxTurns: the bullet then flies on out of the screen and is gone.
    void Rotate(int edge);
    /// A bouncing shot that meets no fish (straight up an empty column) would
    /// cross the screen for ever; after this many crossings, some seven
    /// seconds, it leaves like any other missed shot.
    static constexpr int kMaxTurns = 16;
    int getTurns() const { return m_turns; }

    /// A fast dynamic body at the sprite; refused inside the world step.
    void addCollider(b2World* world);
    void removeCollider();
    b2Body* getPhysicsBody() const { return m_body.body(); }
    kelp::Sprite* getSprite() const { return m_sprite; }

    BigNumInfo GetAttackInfo() const { return m_attack; }
    int getCannonId() const { return m_cannonId; }
    int getSquence() const { return m_sequence; }
    void setHitFish() { m_hit = true; }
    bool isHitFish() const { return m_hit; }
    bool isFromPlayer() const { return m_fromPlayer; }

    float getAngle() const { return m_angle; }
    /// (sin, cos) of the heading; each bounce flips one component.
    kelp::Vec2 getDirection() const { return kelp::Vec2(m_dirX, m_dirY); }
    /// The edge of the last bounce; -1 before the first.
    int getLastEdge() const { return m_lastEdge; }
    /// Where the net opens: the middle of the sprite's far end, in the
    /// layer's space. The origin when the bullet has no sprite.
    kelp::Vec2 getTipPosition() const;

    /// The heading rule of a bounce: clockwise degrees from straight up of a
    /// move along (dx, dy).
    static float headingFor(float dx, float dy);

private:
    bool m_fromPlayer;
    int m_sequence;
    int m_cannonId;
    bool m_bouncing;
    kelp::Sprite* m_sprite = nullptr; // in the layer's atlas batch
    PhysicsBody m_body{"bullet"};
    bool m_hit = false;
    BigNumInfo m_attack;
    kelp::Action* m_move = nullptr; // not retained: look it up by tag before use
    float m_angle;
    float m_dirX = 0.0f;
    float m_dirY = 1.0f;
    int m_lastEdge = -1;
    int m_turns = 0;
};
