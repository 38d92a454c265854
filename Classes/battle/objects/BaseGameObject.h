#pragma once
// The common base of every battle object: fish, bosses, bullets, nets,
// cannons, coins, crit pop-ups, the laser and fish groups.
//
// An object is a scene-graph node only so that actions and call-backs can be
// bound to it; it is never added to the scene. The list of the battle layer
// that holds it owns it: the layer calls gameObjectUpdate every frame while
// the destroy flag is down, and deletes the object (through the virtual
// destructor) in its next pass over that list once the flag is up. The flag is
// one-way, so an object never comes back from being finished. Box2D bodies
// carry their object as user data.
#include "kelp/scene/Layer.h"
#include "kelp/scene/Node.h"

#include <cstdint>

namespace kelp {
class Sprite;
}

/// The kind tag contact resolution switches on.
enum GameObjectType : int32_t {
    OBJECT_OTHER = 0, ///< cannons, coins, crits: no physics body
    OBJECT_FISH = 1,
    OBJECT_BOSS = 2,
    OBJECT_BULLET = 3,
    OBJECT_NET = 4, ///< nets; also fish groups, which have no body
    OBJECT_LASER = 5,
};

class BaseGameObject : public kelp::Node {
public:
    /// `layer` is the battle (or title) layer the object draws into; not owned.
    BaseGameObject(kelp::Layer* layer, GameObjectType type);
    ~BaseGameObject() override;

    GameObjectType getGameObjectType() const { return m_type; }
    kelp::Layer* getLayer() const { return m_layer; }

    /// Raises the destroy flag; nothing lowers it again.
    void setDestory() { m_destory = true; }
    bool needDestory() const { return m_destory; }
    /// Seconds of base updates so far.
    float getDuringTime() const { return m_duringTime; }

    /// One frame of `dt` seconds. The base only adds dt to the elapsed time;
    /// overrides that read getDuringTime() call it first. Use dt, never the
    /// wall clock: a paused battle must not age its objects.
    virtual void gameObjectUpdate(float dt);

protected:
    /// A sprite of an atlas frame in the layer's batch at `position`, held by
    /// the object (retained, its user data the object); null when the layer
    /// has no such frame, or without a layer.
    kelp::Sprite* holdBatchSprite(const char* frame, const kelp::Vec2& position, int zOrder);
    /// Stops, unhooks, removes and releases a sprite got from holdBatchSprite.
    static void releaseBatchSprite(kelp::Sprite*& sprite);

    kelp::Layer* m_layer;
    GameObjectType m_type;
    bool m_destory = false;
    float m_duringTime = 0.0f;
};
