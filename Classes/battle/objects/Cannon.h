#pragma once
// The player's cannon at the bottom centre: turned and fired by touches.
//
// On a fast device each shot plays the "zipao" armature over a hidden barrel,
// and the armature's end makes the cannon ready again, so the animation sets
// the rate of fire. A slow device skips the armature and is ready after a
// 0.01 s delay. Its bullets bounce off the screen's edges.
#include "battle/objects/BaseCannon.h"

#include <string>

namespace kelp {
class Armature;
enum class MovementEventType;
} // namespace kelp

class Cannon : public BaseCannon {
public:
    Cannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder, BattleContext* battle = nullptr);
    ~Cannon() override;

    /// The last main cannon built; null once it is deleted.
    static Cannon* getInstance();

    bool rotationAndShoot(float angle) override;
    /// The main cannon's attack with the critical-hit rule applied.
    BigNumInfo GetAttack() override;

    void enableCannon() { m_enabled = true; }
    void disableCannon() { m_enabled = false; }
    /// The main cannon level.
    int GetLevel() const;

    /// Movement events of the firing armature: its end readies the cannon.
    void OnAnimationEvent(kelp::Armature* armature, kelp::MovementEventType type, const std::string& movementId);

    kelp::Sprite* getPedestal() const { return m_pedestal; }
    kelp::Armature* getArmature() const { return m_armature; }

private:
    void removeArmature();

    kelp::Sprite* m_pedestal = nullptr;
    kelp::Armature* m_armature = nullptr; // child of the layer while a shot plays
};
