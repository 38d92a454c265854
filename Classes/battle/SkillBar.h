#pragma once
// The main cannon's four skill buttons at the lower right of the battle: the
// taps, the cooldown and running overlays with their countdowns, the rings
// of the two boosts, the laser requests, the snipe scope and strike, and the
// two gifts of the treasure box (a free laser, a free snipe strike).
//
// Readiness is always decided from the stored start times (CannonData) when
// a button is tapped; the overlays only show them, so a battle opened later
// (or after a restart) rebuilds them from the same times.
//
// The bar owns its widgets and the one open scope. The skill slot (the laser
// object), the fish and the boss stay the battle's: the bar reaches them
// only through the Battle it is handed, which must outlive it.
#include "battle/SkillState.h"
#include "battle/SnipeLayer.h"

#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

namespace kelp {
class MenuItem;
class Node;
} // namespace kelp

class SkillBar : public SnipeLayer::Battle {
public:
    /// What the skill bar needs of the battle it sits in.
    class Battle {
    public:
        /// The window's size now (the buttons keep to its right edge).
        virtual kelp::Size skillBarWindow() const = 0;
        /// Adds a ring, a gift icon or the strike's bubbles to the battle layer.
        virtual void addToBattleLayer(kelp::Node* node, int z) = 0;
        /// The scene the snipe scope opens in; null when there is none.
        virtual kelp::Node* scopeScene() const = 0;
        /// Where the crosshair goes: a boss present and not caught.
        virtual bool snipeTarget(kelp::Vec2* at) const = 0;
        /// The strike: every fish on the screen and the boss take the snipe damage.
        virtual void snipeStrike() = 0;
        /// The skill slot holds an object (a beam still out, or a laser waiting).
        virtual bool skillSlotTaken() const = 0;
        /// The slot's laser is charged and waits for the touch that aims it.
        virtual bool laserAwaitingAim() const = 0;
        /// A new laser into the empty skill slot.
        virtual void chargeLaser() = 0;
        /// Where a gift icon starts: the place of the last fish caught.
        virtual kelp::Vec2 giftStart() const = 0;
        /// A scope opened (0) or a boost started (2, 3), for the run's counts.
        virtual void skillUsed(int skillId) = 0;

    protected:
        virtual ~Battle() = default;
    };

    explicit SkillBar(Battle& battle) : battle(battle) {}
    /// Lets an open scope go; end() first stops the coin rush's sound.
    ~SkillBar();
    SkillBar(const SkillBar&) = delete;
    SkillBar& operator=(const SkillBar&) = delete;

    /// Builds the four buttons in `panel` (the HUD node, which holds them and
    /// their overlays) and restores what was cooling or running.
    void createSkillList(kelp::Node* panel);
    void ClickSkill0(bool fromButton);
    void ClickSkill1();
    /// Skill 2 (the critical-hit boost) or 3 (the coin rush).
    void startBoost(int skillId);
    void ShowSkillCDTime(int index, float remaining, float total, const kelp::Vec2& position);
    void ShowSkillContinueTime(int index, float remaining, float total, const kelp::Vec2& position);
    /// A cooldown display ended: the button is ready again.
    void cooled(int index);
    /// The running display of boost 2 or 3 ended: its cooldown shows on.
    void boostEnded(int index);
    void OpenSkillBtn(int skillId);
    /// Skill 1 asks for a laser (a tap or a gift); other ids do nothing.
    void useSkill(int skillId);
    /// The skill slot is empty again: a laser asked for meanwhile charges now.
    void skillSlotFreed();
    void AnimationDo(int kind);
    void onLaserAnmationEnd();
    void onSkill0AnmationEnd();
    void ShowMagic3();
    void ShowSnipeEffect(const kelp::Vec2& point) override;
    void magic3End();
    /// Every frame: the countdown labels follow the stored times.
    void updateSkillLabels();
    /// The coin rush's looping sound stops (the sound switched off, the rush over).
    void stopCoinBoostLoop();
    /// The battle is going: the coin rush's loop stops, an open scope is let go.
    void end();

    bool getSnipeTarget(kelp::Vec2* at) const override { return battle.snipeTarget(at); }
    /// Button `index` (the skill id 0 to 3); null before the buttons are built.
    kelp::MenuItem* getSkillButton(int index) const {
        return index >= 0 && index < SkillState::kSlots ? state.skillButtons[index] : nullptr;
    }
    SnipeLayer* getSnipeLayer() const { return state.snipeLayer; }
    /// The button's place: the lower-right corner, at offsets from the right edge.
    static kelp::Vec2 buttonPosition(int index, float windowWidth);

private:
    friend struct GameLayerTestAccess;
    friend struct SkillBarTestAccess;

    void showSkillTime(int index, float remaining, float total, const kelp::Vec2& position, bool running);
    /// No laser waits for its aim and none is queued: a new one may come.
    bool laserRequestWelcome() const;
    void forgetSnipeLayer();
    float windowWidth() const { return battle.skillBarWindow().width; }

    Battle& battle;
    SkillState state;
    kelp::Node* panel = nullptr; ///< the HUD node the buttons sit in; not owned
};
