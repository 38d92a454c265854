#pragma once
// One of the ten assist cannons around the screen edge (slots 1 to 6 at the
// bottom, 7 to 10 at the top, turned over). Each fires on its own timer: when
// the timer passes its interval the cannon asks the battle to aim and fire
// (BattleContext::CreateViceCannonBullet), which calls rotationAndShoot; a
// shot keeps the cannon busy for 0.5 s, and a cannon under repair refuses to
// fire.
//
// While its level is 0 the slot shows a grey barrel as an unlock button and a
// padlock, plus a blinking hint once the player can pay for it. Level changes
// arrive through ViceCannnChange, which the layer calls from its vice-cannon
// observer; coin changes through ShowUnLock.
#include "battle/objects/BaseCannon.h"

#include <string>

namespace kelp {
class Armature;
class Menu;
class Node;
class Ref;
enum class MovementEventType;
} // namespace kelp

class ViceCannon : public BaseCannon {
public:
    static constexpr int kSlotCount = 10;

    /// `position` is ignored: the cannon takes the position of slot `cannonId`.
    ViceCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder,
               BattleContext* battle = nullptr);
    ~ViceCannon() override;

    /// The position of slot `id` (1 to 10) on a window `winHeight` high.
    static kelp::Vec2 slotPosition(int id, float winHeight);
    /// Moves the cannon and everything it shows to the slot's place on a
    /// window `winHeight` high (the window changed shape).
    void followWindow(float winHeight);
    /// Slots 7 to 10 sit at the top edge and face down.
    static bool isTopSlot(int id) { return id > 6; }
    /// Seconds between shots of slot `id`, before the speed state.
    static float fireInterval(int id) { return 2.0f - static_cast<float>(id) * 0.1f; }

    /// Runs the fire timer (the base elapsed time is not advanced).
    void gameObjectUpdate(float dt) override;
    bool rotationAndShoot(float angle) override;
    /// The vice cannon's attack, cached until the next ViceCannnChange.
    BigNumInfo GetAttack() override;

    /// The level of this slot; 0 while it is not built.
    int GetLevel() const;
    /// The affordable hint while locked and affordable; else HideUnLock.
    void ShowUnLock();
    void HideUnLock();
    /// Refresh after the vice cannon data changed (level, repair, skills).
    void ViceCannnChange();
    /// The unlock button: buys level 1 when the player can pay.
    void unLock(kelp::Ref* sender);
    /// Vice cannons play no armature; kept for the shared event signature.
    void OnAnimationEvent(kelp::Armature* armature, kelp::MovementEventType type, const std::string& movementId);

    bool isLocked() const { return m_locked; }
    float getFireTimer() const { return m_fireTimer; }
    kelp::Sprite* getPedestal() const { return m_pedestal; }
    kelp::Sprite* getLockSprite() const { return m_lockSprite; }
    kelp::Menu* getUnlockMenu() const { return m_unlockMenu; }
    kelp::Node* getUnlockHint() const { return m_unlockHint; }

private:
    void createLockDisplay(const kelp::Vec2& at);
    void applyLockRotations();
    void buildUnlockHint();

    kelp::Sprite* m_pedestal = nullptr;
    kelp::Sprite* m_lockSprite = nullptr;
    kelp::Menu* m_unlockMenu = nullptr;
    kelp::Node* m_unlockHint = nullptr;
    float m_fireTimer = 0.0f;
    kelp::Armature* m_armature = nullptr; // always none
    bool m_locked = true;
    BigNumInfo m_attack{-1.0f, 0}; // mantissa below 0: not computed yet
};
