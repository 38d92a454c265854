#pragma once
// The snipe strike's scope: the screen goes dark but for a circle that
// shrinks from 233 to 143 points in the first second, the crosshair settles,
// shifts by up to 100 points and back, then jumps onto the boss when there is
// one; the circle follows the crosshair until 1.7 s, the strike lands where it
// stands (once, before 1.9 s) and the scope closes at 1.9 s. It swallows every
// touch while open, so the battle below takes no shot meanwhile.
//
// The scope only asks where the boss is and reports the strike; the battle
// hands it that narrow door when it opens the scope and keeps at most one.
#include "kelp/math/Vec2.h"
#include "kelp/scene/Layer.h"

namespace kelp {
class ClippingNode;
class DrawNode;
class Sprite;
} // namespace kelp
class VoLableTTF;

class SnipeLayer : public kelp::Layer {
public:
    /// What the scope needs of the battle below it.
    class Battle {
    public:
        /// Where a boss that is present and not caught is, in the battle's
        /// coordinates; false when there is none.
        virtual bool getSnipeTarget(kelp::Vec2* at) const = 0;
        /// The strike lands at `point`.
        virtual void ShowSnipeEffect(const kelp::Vec2& point) = 0;

    protected:
        virtual ~Battle() = default;
    };

    static constexpr float kStartRadius = 240.0f;
    static constexpr float kShrinkPerSecond = 90.0f;
    static constexpr float kRadiusInset = 7.0f;
    static constexpr float kShrinkEnd = 1.0f;
    static constexpr float kFollowEnd = 1.7f;
    static constexpr float kCloseAt = 1.9f;
    static constexpr int kCircleVertices = 100;

    /// `battle` must outlive the scope (the battle layer does).
    static SnipeLayer* create(Battle* battle);
    bool init() override;

    void initUI();
    /// One frame of the scope: the circle, the following and the strike.
    void UpdateCircle(float dt);
    /// The crosshair's moves are over: onto the boss, if any.
    void MoveEnd();
    void close();
    /// The battle is going: the scope asks and reports nothing more.
    void forgetBattle();

    float getTimer() const { return m_timer; }
    /// The stencil circle's current radius.
    float getRadius() const { return m_radius; }
    kelp::Sprite* getCrosshair() const { return m_crosshair; }
    /// The line that says what the scope does, shown while it is open.
    VoLableTTF* getLine() const { return m_line; }
    kelp::DrawNode* getStencil() const { return m_stencil; }
    bool hasStruck() const { return m_struck; }
    const kelp::Vec2& getStrikePoint() const { return m_strikePoint; }

protected:
    SnipeLayer() = default;

private:
    void drawCircle(float radius);

    Battle* m_battle = nullptr;
    VoLableTTF* m_line = nullptr;
    float m_timer = 0.0f;
    float m_radius = 0.0f;
    bool m_struck = false;
    bool m_closed = false;
    kelp::Vec2 m_strikePoint;
    kelp::Node* m_container = nullptr;
    kelp::ClippingNode* m_clip = nullptr;
    kelp::DrawNode* m_stencil = nullptr; // the clipping node's stencil, retained by it
    kelp::Sprite* m_crosshair = nullptr;
};
