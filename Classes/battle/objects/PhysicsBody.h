#pragma once
// The Box2D body of a battle object (bullet, net, fish, boss), and the rules
// every such body follows:
//
// - it is a dynamic body moved by its sprite, never by forces, so it must not
//   fall asleep (a sleeping body stops reporting contacts); a body that
//   follows its sprite every frame is given the velocity that takes it to
//   where the sprite goes next rather than teleported, so Box2D sees the
//   motion coming and seldom moves it in its broad phase;
// - its user data is the object, which contact resolution reads back;
// - its fixtures are the physics shapes of one body id;
// - positions are divided by the shapes' points-per-metre ratio and angles
//   are the sprite's clockwise degrees turned into Box2D radians;
// - Box2D cannot create or destroy a body inside its step: a create is
//   refused there, and a remove unhooks the body (no contact reaches the
//   object again) and leaves it to the world, which frees it when it goes.
//
// One holder per object; the object keeps it as a member and the holder
// removes its body when it goes. Main thread only.
#include "kelp/math/Vec2.h"

#include <string>

class BaseGameObject;
class b2Body;
class b2World;

class PhysicsBody {
public:
    /// `what` names the object in log lines ("bullet", "fish 5").
    explicit PhysicsBody(std::string what = "object");
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    /// Design points per Box2D metre, from the physics shapes (1 when unset).
    static float ptmRatio();

    /// A dynamic body for `owner` at `position`, turned to `rotation`
    /// (clockwise degrees), with the fixtures of `shapeId`; `fast` flags a
    /// bullet for continuous collision. False, with a log line, inside the
    /// world step; a missing shape leaves a body without fixtures (logged).
    /// A body held already is kept: remove() it first to replace it.
    bool create(b2World* world, BaseGameObject* owner, int shapeId, const kelp::Vec2& position, float rotation,
                bool fast = false);
    /// Destroys the body, or unhooks it inside the world step. Nothing without one.
    void remove();
    /// Moves the body to `position`, turned to `rotation` (clockwise degrees).
    void moveTo(const kelp::Vec2& position, float rotation);
    /// Once a frame, with the sprite's `position` and `rotation` and the
    /// frame time: leaves the body on the sprite (within kFollowPoints and
    /// kFollowRadians, else it is put there) and gives it the velocity that
    /// repeats the sprite's last step in the next world step.
    void follow(const kelp::Vec2& position, float rotation, float dt);

    /// How far a following body may be from its sprite before it is put
    /// back on it (a turn, a change of speed, a jump).
    static constexpr float kFollowPoints = 0.25f;
    static constexpr float kFollowRadians = 0.005f;

    b2Body* body() const { return m_body; }
    b2World* world() const { return m_world; }
    void setName(std::string what) { m_what = std::move(what); }

private:
    std::string m_what;
    b2World* m_world = nullptr;
    b2Body* m_body = nullptr;
    bool m_following = false; ///< the m_last* fields hold the last frame's target
    float m_lastX = 0.0f, m_lastY = 0.0f, m_lastAngle = 0.0f;
};
