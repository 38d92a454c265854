#pragma once
// What every cannon shares: the barrel sprite, the busy state that limits the
// rate of fire, the enabled switch, whether its bullets bounce, and the
// upgrade flash.
//
// A cannon only turns and plays its firing feedback; the battle layer picks
// the target, computes the angle and creates the bullet, and only when
// rotationAndShoot said yes. Cannons are built once with the battle
// interface and live in the layer's mainCannon / viceCannons fields, deleted
// by destroyAllThings. They have no physics body. What a cannon asks of the
// battle or requests goes through the BattleContext it was built with.
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/BattleContext.h"
#include "core/BigNumInfo.h"
#include "kelp/math/Vec2.h"

#include <string>

namespace kelp {
class Sprite;
}

class BaseCannon : public BaseGameObject {
public:
    /// `zOrder` is kept and not used further (the layer passes 1028).
    /// `battle` (not owned) may be null: the cannon then asks nothing of it.
    BaseCannon(kelp::Layer* layer, int cannonId, const kelp::Vec2& position, int zOrder,
               BattleContext* battle = nullptr);
    ~BaseCannon() override;
    BaseCannon(const BaseCannon&) = delete;
    BaseCannon& operator=(const BaseCannon&) = delete;

    /// Turns to `angle` (clockwise degrees) and plays the firing feedback;
    /// false when the cannon cannot fire now. The base only tells whether it
    /// could: not busy and enabled.
    virtual bool rotationAndShoot(float angle);
    /// The attack a bullet of this cannon carries; zero in the base.
    virtual BigNumInfo GetAttack();
    /// Whether its bullets turn back at the screen's edges.
    virtual bool isBulletRotate() const { return m_bouncing; }

    /// End of the firing feedback: ready again, barrel shown.
    void onShootEnd();
    /// The level-up flash over the barrel; a running flash is left alone.
    void ShowUpgradeEffect();

    int getCannonId() const { return m_cannonId; }
    kelp::Sprite* getSprite() const { return m_sprite; }
    /// Where the cannon was built (a vice cannon: its slot).
    const kelp::Vec2& getCannonPosition() const { return m_position; }
    int getZOrderArgument() const { return m_zOrderArg; }
    bool isBusy() const { return m_busy; }
    bool isEnabled() const { return m_enabled; }
    kelp::Sprite* getUpgradeFlash() const { return m_upgradeFlash; }

protected:
    /// True when the barrel may not fire now.
    bool baseRefuses() const { return m_busy || !m_enabled; }
    /// The shot sounds stay quiet over the boss catch and the stage-change wave.
    bool shotSoundMuted() const { return m_battle && (m_battle->isBossCatched() || m_battle->isStageChange()); }
    /// The shot's sound, unless shots are quiet now.
    void playShotSound(const std::string& file) const;
    void onUpgradeFlashEnd();
    /// A free sprite of an atlas frame added to the layer, retained by the
    /// caller (released by dropSprite); null when the frame is missing.
    kelp::Sprite* addFrameSprite(const char* frame, const kelp::Vec2& at, const kelp::Vec2& anchor, float scale,
                                 int zOrder);
    /// Stops, removes and releases a sprite made by addFrameSprite.
    static void dropSprite(kelp::Sprite*& sprite);

    kelp::Sprite* m_upgradeFlash = nullptr; // in the layer's atlas batch
    int m_cannonId;
    kelp::Vec2 m_position;
    int m_zOrderArg;
    bool m_busy = false;
    bool m_enabled = true;
    bool m_bouncing = false;
    kelp::Sprite* m_sprite = nullptr; // the barrel, child of the layer
    BattleContext* m_battle = nullptr;
};
