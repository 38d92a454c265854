#pragma once
// A tab row that sells levels 1, 10 or 100 at a time (the main cannon row of
// the battle tab, the vice cannon rows of the assist tab): its x10 / x100
// group appears after two one-level buys under 1 s apart and hides at the
// end of the row's free-running 3.5 s period unless a buy with the x100
// group showing restarts it. The owner forwards the frame time.
#include "ui/upgrade/TabRowParts.h"

#include "kelp/scene/Node.h"

class MoreUpgradeRow : public kelp::Node {
public:
    static constexpr float kHideMoreSeconds = 3.5f;
    static constexpr float kDoubleTapSeconds = 1.0f;

    void ShowMoreUpgrade(bool refreshOnly);
    void HideMoreClick();
    void gameObjectsUpdate(float dt);
    virtual void BattleTenClick(kelp::Ref* sender) = 0;
    virtual void BattleHundredClick(kelp::Ref* sender) = 0;

    float getHideMoreTimer() const { return hideMoreTimer; }
    float getSinceLastClick() const { return sinceLastClick; }
    const tabrow::MoreGroup& getTenGroup() const { return tenGroup; }
    const tabrow::MoreGroup& getHundredGroup() const { return hundredGroup; }

protected:
    /// Price and gain of 10 or 100 more levels.
    virtual BigNumInfo morePrice(int levels) const = 0;
    virtual BigNumInfo moreGain(int levels) const = 0;
    /// Whether a too-dear x10 / x100 button refuses taps.
    virtual bool disablesDearButtons() const = 0;
    /// The one-level buy's part: restart the period, or reveal on a double tap.
    void noteOneLevelClick();

    float hideMoreTimer = 0.0f;
    float sinceLastClick = 0.0f;
    tabrow::MoreGroup tenGroup;
    tabrow::MoreGroup hundredGroup;
};
