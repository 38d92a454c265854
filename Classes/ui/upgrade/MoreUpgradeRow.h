#pragma once
// A tab row that sells levels 1, 10 or 100 at a time (the main cannon row of
// the battle tab, the vice cannon rows of the assist tab): the x10 / x100
// groups and their timers of every such row (MoreLevelsRow), in the look of
// the upgrade screen's rows, with a 3.5 s period.
#include "ui/upgrade/MoreLevelsRow.h"
#include "ui/upgrade/RowParts.h"

class MoreUpgradeRow : public MoreLevelsRow {
public:
    static constexpr float kHideMoreSeconds = 3.5f;

    void ShowMoreUpgrade(bool refreshOnly) override;
    virtual void BattleTenClick(kelp::Ref* sender) = 0;
    virtual void BattleHundredClick(kelp::Ref* sender) = 0;

protected:
    MoreUpgradeRow() : MoreLevelsRow(kHideMoreSeconds) {}

    /// Price and gain of 10 or 100 more levels.
    virtual BigNumInfo morePrice(int levels) const = 0;
    virtual BigNumInfo moreGain(int levels) const = 0;
    /// Whether a too-dear x10 / x100 button refuses taps.
    virtual bool disablesDearButtons() const = 0;
    BigNumInfo levelsPrice(int levels) const override { return morePrice(levels); }
};
