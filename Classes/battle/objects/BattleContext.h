#pragma once
// What a battle object may ask of the battle it lives in, and what it may
// request of it. The battle layer implements this and hands it to the cannons
// and the boss when it builds them, so no object needs the layer's own header.
//
// Requests run at once, inside the object's update or button handler, which
// the layer itself calls in its frame pass: the effect lands at the same step
// of the frame as if the layer had acted itself. An object built without a
// context (tests, the title screen) asks nothing and requests nothing: the
// queries read false and the requests are dropped.
class BaseCannon;

class BattleContext {
public:
    /// The boss has just been caught (its catch is being shown).
    virtual bool isBossCatched() const = 0;
    /// The stage-change wave is running.
    virtual bool isStageChange() const = 0;
    /// A gift dialog (tag 3 of the game scene) is open.
    virtual bool isGiftDialogShown() const = 0;

    /// Aim `cannon` at a target and fire its bullet when it accepts the shot.
    virtual void CreateViceCannonBullet(BaseCannon* cannon) = 0;
    /// The level-up flash over vice cannon `viceCannonId`.
    virtual void ShowViceCannonUpgradeEffectById(int viceCannonId) = 0;
    /// The gift dialog of `kind` in the battle's dialog line; true when it
    /// opened or waits its turn.
    virtual bool openGiftDialog(int kind) = 0;

protected:
    virtual ~BattleContext() = default;
};
