#pragma once
// What every boss shares: its kind and path, hit points against the stage's
// boss budget, the sprite and body, the caught flag and the plain functions
// told when it escapes.
//
// The battle layer owns the boss like any battle object: it gives it its body
// right after construction, updates it every frame, routes net, laser and
// skill hits to it and deletes it once the destroy flag is up.
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/PhysicsBody.h"
#include "kelp/base/Ref.h"
#include "core/BigNumInfo.h"
#include "defs/FishKinds.h"
#include "kelp/math/Vec2.h"
#include "progress/ObserverList.h"

class FishInfo;
class FishPath;
class b2Body;
class b2World;

namespace kelp {
class Node;
class Sprite;
} // namespace kelp

class BaseBoss : public BaseGameObject {
public:
    using RunAwayNotify = void (*)();

    /// The physics shape a boss kind uses unless the fish-kind table says otherwise.
    static constexpr int BOSS_SHAPE_ID = fishkinds::kBossBody;

    BaseBoss(kelp::Layer* layer, b2World* world, FishInfo* info, FishPath* path);
    ~BaseBoss() override;
    BaseBoss(const BaseBoss&) = delete;
    BaseBoss& operator=(const BaseBoss&) = delete;

    /// A net with attack `a` touched the boss.
    virtual void cannonCatch(BigNumInfo a) = 0;
    /// 1 the laser, 2 the snipe strike, 100 catch at once; others nothing.
    virtual void CatchSkill(int mode) = 0;
    /// Where the boss is drawn, in the layer's space.
    virtual kelp::Vec2 getPosition() const = 0;
    /// The window's top edge moved by `dy` (a resize): what the boss shows
    /// under it (its bar, its countdown) moves along.
    virtual void followWindowTop(float /*dy*/) {}
    /// While held the boss keeps still and its clock stops: a screen the
    /// game opened must not cost the player the boss. A caught boss is never
    /// held (its catch plays on).
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    /// Its countdown drawn as a child of `over` (a full-window screen over
    /// the battle) at `z`, right of `rightOf` where the window has room; or
    /// back in its place in the battle layer (`over` null).
    virtual void showCountdownOver(kelp::Node* /*over*/, int /*z*/, float /*rightOf*/) {}
    /// What its countdown is drawn in (null: nothing).
    virtual const kelp::Node* countdownParent() const { return nullptr; }

    /// A dynamic body at the sprite with the fixtures of the kind's body (13);
    /// the body's user data is the boss. Nothing without a sprite or world.
    void addCollider();
    void removeCollider();

    void AddBossRunAwayNotify(RunAwayNotify fn) { m_runAwayNotifies.add(fn); }
    void DelBossRunAwayNotify(RunAwayNotify fn) { m_runAwayNotifies.remove(fn); }
    void NotifyBossRunAway() { m_runAwayNotifies.notify(); }
    size_t getRunAwayNotifyCount() const { return m_runAwayNotifies.size(); }

    bool isCatched() const { return m_catched; }
    FishInfo* getInfo() const { return m_info; }
    FishPath* getPath() const { return m_path; }
    kelp::Sprite* getSprite() const { return m_sprite.get(); }
    b2Body* getPhysicsBody() const { return m_body.body(); }
    BigNumInfo getHp() const { return m_hp; }
    BigNumInfo getMaxHp() const { return m_maxHp; }
    /// The kind id (the FishInfo id), 0 without one.
    int getBossKind() const;
    /// The kind's row of the fish-kind table.
    const FishKind& getKindRules() const { return *m_kind; }

protected:
    FishInfo* m_info;
    const FishKind* m_kind; ///< never null
    FishPath* m_path;
    BigNumInfo m_hp;
    BigNumInfo m_maxHp;
    kelp::RefPtr<kelp::Sprite> m_sprite;
    b2World* m_world;
    PhysicsBody m_body;
    bool m_catched = false;
    bool m_held = false;
    ObserverList<RunAwayNotify> m_runAwayNotifies;
};
