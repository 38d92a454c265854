#pragma once
// The one boss class, used for every boss kind (17, 18, 19, 21, 22): swims
// its path under a speed action, shows its hit-point bar, hit-point text and
// a 30-second countdown at the top of the screen, cries once (kind 17), and
// either dies under fire or escapes when the countdown ends.
//
// Hit points come from the stage's boss budget. Unlike a fish, a hit equal to
// the remaining hit points kills the boss.
#include "battle/objects/BaseBoss.h"
#include "battle/objects/BattleContext.h"

namespace kelp {
class Label;
class ProgressTimer;
class Speed;
class Action;
} // namespace kelp
class VoLableTTF;

class Boss13 : public BaseBoss {
public:
    /// Action tags on the boss sprite.
    static constexpr int TAG_PATH = 1;
    static constexpr int TAG_SWIM = 2;
    static constexpr int TAG_CRY = 3;
    /// Seconds a boss stays before it escapes.
    static constexpr float ESCAPE_SECONDS = 30.0f;
    /// Seconds into the fight at which the free instant catch is offered.
    static constexpr float SECKILL_OFFER_SECONDS = 17.0f;
    static constexpr float CRY_SECONDS = 3.0f;

    /// `value` is kept for the caller's symmetry with fish and not used.
    /// `battle` (not owned) receives the free instant-catch offer; null: none.
    Boss13(kelp::Layer* layer, b2World* world, FishInfo* info, FishPath* path, int value = 0,
           BattleContext* battle = nullptr);
    ~Boss13() override;

    void gameObjectUpdate(float dt) override;
    void cannonCatch(BigNumInfo a) override;
    void CatchSkill(int mode) override;
    kelp::Vec2 getPosition() const override;

    void playDeadAnimation();
    void ShowCry();
    void onCryEnd();
    void onDeadAnimationEnd();

    /// The last position of a boss that was not caught (one point for the game).
    static kelp::Vec2 GetBossLastPos();

    float getCountdown() const { return m_countdown; }
    bool isDead() const { return m_dead; }
    bool hasCried() const { return m_cried; }
    bool isSecKillOffered() const { return m_secKillOffered; }
    kelp::Label* getCountdownLabel() const { return m_countdownLabel.get(); }
    void followWindowTop(float dy) override;
    void showCountdownOver(kelp::Node* over, int z, float rightOf) override;
    const kelp::Node* countdownParent() const override;
    VoLableTTF* getHpLabel() const { return m_hpLabel; }
    kelp::ProgressTimer* getHpBar() const { return m_hpBar; }
    kelp::Sprite* getHpBarBg() const { return m_hpBarBg; }
    kelp::Speed* getPathSpeedAction() const { return m_pathSpeed.get(); }
    kelp::Speed* getSwimSpeedAction() const { return m_swimSpeed.get(); }

private:
    void buildSwimAnimation(float speed);
    void refreshHpText();
    /// Net rule on the remaining hit points: subtract, or die at or below 0.
    void takeHit(const BigNumInfo& a);

    bool m_runningAway = false;
    kelp::Vec2 m_lastPos;
    kelp::ProgressTimer* m_hpBar = nullptr; ///< child of the bar background
    kelp::RefPtr<kelp::Speed> m_swimSpeed;
    kelp::RefPtr<kelp::Speed> m_pathSpeed;
    kelp::Sprite* m_hpBarBg = nullptr; ///< child of the layer
    /// Held: a child of the battle layer, or of the upgrade screen, which
    /// may go before the boss.
    kelp::RefPtr<kelp::Label> m_countdownLabel;
    float m_countdownX = 0.0f; ///< its place in the battle layer
    float m_countdown = ESCAPE_SECONDS;
    VoLableTTF* m_hpLabel = nullptr; ///< child of the bar background
    bool m_dead = false;
    float m_cryTime = 0.0f;
    bool m_cried = false;
    kelp::Action* m_cryAction = nullptr;
    bool m_secKillOffered = false;
    BattleContext* m_battle = nullptr;
};
