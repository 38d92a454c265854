#pragma once
// The main cannon's laser: a charge effect on the cannon while it waits, one
// beam towards the player's next touch, and a static body along the beam
// that the battle's contact resolution turns into damage.
//
// States (isCasterUpdate): 0 new; -1 charging and waiting for the firing
// touch, with no time limit; 3 fired this frame; 4 the beam is out (shown
// for `duration`, its body alive 0.1 s longer); 5 a last 0.1 s, then the
// destroy flag. The charge effect shows from the object's second update
// until the body goes. Touches below the bottom strip (the buttons) never
// fire it, and it fires once.
#include "battle/objects/BaseSkill.h"

#include "kelp/math/Vec2.h"

class b2Body;
class b2World;
class Cannon;

namespace kelp {
class Armature;
class Sprite;
} // namespace kelp

class Laser : public BaseSkill {
public:
    /// Touches lower than this (design points) belong to the buttons.
    static constexpr float kLowestTouch = 60.0f;
    /// The beam starts this high above the bottom edge, under the cannon.
    static constexpr float kBeamBaseY = 10.0f;
    /// Half the length of the beam's body, in world units.
    static constexpr float kBodyHalfLength = 800.0f;

    /// `cannon` (the main cannon) and `world` are the battle's, not owned.
    Laser(kelp::Layer* layer, bool caster, int32_t skillId, float duration, float width, Cannon* cannon,
          b2World* world);
    /// Removes the beam; also whatever a laser cut short (the battle torn
    /// down, a second request dropping it) still had: its body and its
    /// charge effect.
    ~Laser() override;
    Laser(const Laser&) = delete;
    Laser& operator=(const Laser&) = delete;

    /// Offers a touch in the layer's coordinates; fires when the laser waits,
    /// has its shot and the touch is high enough. Returns the caster flag.
    bool onTouch(const kelp::Vec2& point);
    /// Fires the beam at `target`.
    void ShowLaser(const kelp::Vec2& target);
    void isCasterUpdate(float dt) override;

    /// The beam's rotation (clockwise degrees from straight up) for a target
    /// seen from the beam's base.
    static float beamRotation(const kelp::Vec2& base, const kelp::Vec2& target);

    kelp::Sprite* getBeam() const { return m_beam; }
    b2Body* getBody() const { return m_body; }
    kelp::Armature* getChargeArmature() const { return m_charge; }
    int32_t getShotsLeft() const { return m_shotsLeft; }
    float getDuration() const { return m_duration; }

private:
    void showCharge();
    void removeCharge();
    void destroyBody();

    Cannon* m_cannon;
    b2World* m_world;
    float m_duration;
    float m_width;
    kelp::Sprite* m_beam = nullptr; // in the layer's atlas batch, retained
    b2Body* m_body = nullptr;
    int32_t m_shotsLeft = 1;
    kelp::Armature* m_charge = nullptr; // child of the layer, retained
};
