#pragma once
// What a panel, tab, dialog or tutorial layer may ask of the battle it is
// shown over, and what it may tell it. The battle layer implements this and
// hands it to every screen it builds (at creation), so no screen needs the
// battle layer's header or its instance. A screen built without one (tests,
// a screen opened outside the battle) simply skips these calls.
//
// Calls run at once, on the main thread, inside the screen's own button or
// update, which is where the battle itself would have acted: nothing is
// queued, so the frame order is what it would be without the interface.
// Screens still to come add what they need here (docs/howto.md, "Add a
// dialog and wire it"); keep each method one thing the battle does.
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

#include <functional>

class BattleUi {
public:
    // ---- level-ups bought on a panel or tab -------------------------------
    /// The upgrade flash over the main cannon.
    virtual void ShowMainCannonUpgradeEffect() = 0;
    /// The upgrade flash over vice cannon `viceCannonId` (1 to 10).
    virtual void ShowViceCannonUpgradeEffectById(int viceCannonId) = 0;

    // ---- the upgrade screen ------------------------------------------------
    /// The upgrade screen is closing: advances the tutorial where it waits.
    virtual void HideUpgradeLayerNotify() = 0;
    /// Shows the edge button and the main panel again.
    virtual void ShowRightLeftBtn() = 0;
    /// Where vice cannon `viceCannonId` stands on the battle screen.
    virtual kelp::Vec2 getViceCannonSlotPosition(int viceCannonId) const = 0;
    /// An opaque panel covers this rectangle of the window (design
    /// coordinates) until told otherwise: the sea under it need not be drawn.
    /// A zero size: nothing covers it.
    virtual void SetSeaCovered(const kelp::Rect& rect) = 0;

    // ---- dialogs and tutorial steps ---------------------------------------
    /// Only the battle shows: no pop-up over it.
    virtual bool isJustGameLayer() const = 0;
    /// Only the battle or the battle with a gift dialog shows.
    virtual bool isJustGameLayerAndGiftLayer() const = 0;
    /// A tutorial step inside a screen waits: a boss fight runs (from the
    /// boss's call to its catch or escape) and no step led the player here.
    virtual bool screenStepsWait() const = 0;
    /// The stage number, shown again after a dialog that hid it.
    virtual void ShowStageIdx() = 0;
    /// A tutorial step with key `id` was confirmed.
    virtual void GuideEnd(int id) = 0;
    /// Where a screen step's spotlight is: its centre (design units of a
    /// full-screen dialog) and hit box, asked when the step opens and again
    /// whenever the window changes shape (the screen's layout moves it).
    using SpotSource = std::function<kelp::Rect()>;
    /// A modal tutorial step over a screen: spotlight where `spot` says,
    /// text `stringId` (0: none), no OK button, for guide key `guideKey`.
    virtual void ShowScreenGuide(SpotSource spot, int stringId, int guideKey) = 0;
    /// Closes the tutorial step on screen, if any (GuideLayer::hide()).
    virtual void HideGuide() = 0;
    /// The free-crystal fly-in after the crystal gift was taken.
    virtual void ShowDiamondFreeAnimation() = 0;
    /// The god tutorial step, when its conditions hold.
    virtual void ShowDiamondGuide() = 0;
    /// A god was summoned: after the tutorial's first one, its closing line
    /// (once, when the battle shows again).
    virtual void ShowTutorialEnd() = 0;
    /// The free instant catch of every fish on screen.
    virtual void ShowSecKillEffect() = 0;
    /// The tutorial step after an offline award was taken.
    virtual void ShowGetOfflineAwardGuide() = 0;

protected:
    virtual ~BattleUi() = default;
};
