#pragma once
// The main cannon's panel at the left edge of the battle: the cannon's attack,
// the price and gain of one more level and an x1 button that buys it. Two
// quick taps (under 1 s apart) on any of its buttons reveal x10 and x100
// buttons; a free-running 2 s period hides them again. Tapping the
// background slides the panel 140 points out of view and back.
//
// The panel refreshes on every coin change through a plain observer that
// forwards to the panel built last. The battle layer creates it, calls
// gameObjectsUpdate every frame and keeps it for its own lifetime.
// Main thread only.
#include "ui/upgrade/MainBattleInfo.h"
#include "ui/upgrade/UpgradeRow.h"

namespace kelp {
class Sprite;
}

class CannonUpgradeInfoNode : public UpgradeRow {
public:
    /// Seconds of the free-running period after which x10 / x100 hide.
    static constexpr float kHideMoreSeconds = 2.0f;

    /// `battle` (not owned, may be null) is told about every level bought.
    static CannonUpgradeInfoNode* create(BattleUi* battle = nullptr);
    /// The panel built last, or null once it is gone.
    static CannonUpgradeInfoNode* getCurrent();
    ~CannonUpgradeInfoNode() override;

    bool CannonInit();
    void upgradeInfo();
    void updateData();
    /// upgradeInfo, then updateData.
    void refresh() override;
    void ShowGuide();
    void HideGuide();

    /// The coin observer: refresh the current panel.
    static void CoinChange(BigNumInfo coins);

    // Read by tests and by the autoplay bot.
    const MainBattleInfo& getInfo() const { return info; }
    kelp::Sprite* getGuideArrow() const { return guideArrow; }

private:
    CannonUpgradeInfoNode() : UpgradeRow(kHideMoreSeconds) {}

    UpgradeOffer offer(int levels) const override;
    BigNumInfo currentValue() const override { return info.attack; }
    void raiseLevels(int levels) override;
    /// Any tap on the panel hides the guide arrow.
    void onTouched() override { HideGuide(); }

    MainBattleInfo info;
    kelp::Sprite* guideArrow = nullptr;
};
