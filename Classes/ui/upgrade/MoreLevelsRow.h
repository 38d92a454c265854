#pragma once
// What every row that sells levels 1, 10 or 100 at a time shares, the two
// in-battle panels (UpgradeRow) and the upgrade screen's main cannon and
// vice cannon rows (MoreUpgradeRow) alike: the x10 and x100 groups, which two
// one-level buys under 1 s apart reveal, and the free-running period at
// whose end they hide again unless a buy with the x100 group showing
// restarted it. The groups (rowparts::MoreGroup) are drawn in the row's look,
// the panels' or the tab rows'. The owner forwards the frame time. Main
// thread only.
#include "core/BigNumInfo.h"
#include "progress/Purchase.h"
#include "ui/upgrade/BuyRow.h"
#include "ui/upgrade/RowParts.h"

class MoreLevelsRow : public BuyRow {
public:
    /// Two one-level buys closer than this reveal x10 / x100.
    static constexpr float kDoubleTapSeconds = 1.0f;

    /// Refreshes the x10 and x100 groups; unless `refreshOnly`, creates or
    /// shows them.
    virtual void ShowMoreUpgrade(bool refreshOnly) = 0;
    /// Hides the x10 and x100 groups that are shown.
    void HideMoreClick() {
        for (rowparts::MoreGroup* g : {&tenGroup, &hundredGroup}) {
            if (g->isShown()) g->setShown(false);
        }
    }
    /// The timers: at the end of every period the groups hide.
    void gameObjectsUpdate(float dt) override {
        hideMoreTimer += dt;
        sinceLastClick += dt;
        if (hideMoreTimer > hideMoreSeconds) {
            HideMoreClick();
            hideMoreTimer = 0.0f;
            onHidePeriod();
        }
    }

    /// The x100 or x10 button while it shows and the wallet covers it
    /// (and the row sells more than one level now), else the x1 button.
    kelp::MenuItemSprite* buyButton() const override {
        if (sellsMoreLevelsNow()) {
            if (hundredGroup.isShown() && purchase::coinsCover(levelsPrice(100))) return hundredGroup.item;
            if (tenGroup.isShown() && purchase::coinsCover(levelsPrice(10))) return tenGroup.item;
        }
        return oneLevelButton();
    }

    float getHideMoreTimer() const { return hideMoreTimer; }
    float getSinceLastClick() const { return sinceLastClick; }
    const rowparts::MoreGroup& getTenGroup() const { return tenGroup; }
    const rowparts::MoreGroup& getHundredGroup() const { return hundredGroup; }

protected:
    /// `hideMoreSeconds`: the period after which the groups hide.
    explicit MoreLevelsRow(float hideMoreSeconds) : hideMoreSeconds(hideMoreSeconds) {}

    /// A one-level buy's part: with the x100 group showing it restarts the
    /// period, otherwise a second buy under 1 s after the last reveals.
    void noteOneLevelClick() {
        if (hundredGroup.isShown()) {
            hideMoreTimer = 0.0f;
            return;
        }
        if (sinceLastClick > 0.0f && sinceLastClick < kDoubleTapSeconds) ShowMoreUpgrade(false);
        sinceLastClick = 0.0f;
    }
    /// The end of each period, after the groups hid.
    virtual void onHidePeriod() {}
    /// The price of `levels` (10 or 100) more levels, as the group shows it.
    virtual BigNumInfo levelsPrice(int levels) const = 0;
    /// The x1 button.
    virtual kelp::MenuItemSprite* oneLevelButton() const = 0;
    /// False while the x10 / x100 groups are not for sale (a vice cannon
    /// skill waiting takes the x1 button).
    virtual bool sellsMoreLevelsNow() const { return true; }

    float hideMoreTimer = 0.0f;
    float sinceLastClick = 0.0f;
    const float hideMoreSeconds;
    rowparts::MoreGroup tenGroup;
    rowparts::MoreGroup hundredGroup;
};
