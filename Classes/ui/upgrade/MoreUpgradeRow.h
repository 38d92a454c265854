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
    void gameObjectsUpdate(float dt) override {
        MoreLevelsRow::gameObjectsUpdate(dt);
        followGroups();
    }
    /// Whether the row's texts are laid out around the x10 / x100 groups.
    bool isLaidOutForGroups() const { return laidOutForGroups; }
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

    /// The row's level, attack icon, attack figure and second line (any may
    /// be null), which move out of the groups' way while they show.
    virtual kelp::Node* levelNode() const = 0;
    virtual kelp::Node* attackIconNode() const = 0;
    virtual kelp::Node* attackNode() const = 0;
    virtual kelp::Node* secondLineNode() const { return nullptr; }
    /// Lays the texts out for the groups shown or hidden, when that changed.
    void followGroups();
    /// The same, whatever was laid out before (after the texts changed).
    void layOutTexts();

private:
    bool laidOutForGroups = false;
};
