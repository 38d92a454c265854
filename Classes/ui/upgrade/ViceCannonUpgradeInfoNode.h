#pragma once
// The vice cannon panel under the main cannon's: the same x1 / x10 / x100
// buying as the main panel for one vice cannon, chosen automatically as the
// highest-numbered built vice cannon whose next level the player can pay,
// plus the coins one day offline would pay. It stays empty until some built
// vice cannon is affordable; every 3 s (the period that also hides x10 and
// x100) it chooses again.
//
// Observers: coin changes refresh it once its layout is built; vice-cannon
// changes refresh the offline-award figure. Both forward to the panel built
// last. Main thread only.
#include "ui/upgrade/UpgradeRow.h"
#include "ui/upgrade/ViceCannonAssistInfo.h"

#include <memory>

namespace kelp {
class Label;
class Sprite;
} // namespace kelp
class VoLableTTF;

class ViceCannonUpgradeInfoNode : public UpgradeRow {
public:
    static constexpr float kHideMoreSeconds = 3.0f;
    /// The offline time whose award the panel shows: one day.
    static constexpr float kAwardSeconds = 86400.0f;

    /// `battle` (not owned, may be null) is told about every level bought.
    static ViceCannonUpgradeInfoNode* create(BattleUi* battle = nullptr);
    static ViceCannonUpgradeInfoNode* getCurrent();
    ~ViceCannonUpgradeInfoNode() override;

    bool CannonInit();
    /// Picks the vice cannon to show (see the class comment).
    void GetViceCannonUpgrade();
    /// Builds the layout for the chosen cannon.
    void ShowUI();
    void upgradeInfo();
    void updateData();
    /// upgradeInfo, then updateData, once the layout is built.
    void refresh() override;
    /// Re-reads the offline-award figure.
    void I_ViceCannonChange();

    static void CoinChange(BigNumInfo coins);
    static void ViceInfo_ViceCannonChange(int viceCannonId);

    // Read by tests and by the autoplay bot.
    const ViceCannonAssistInfo* getInfo() const { return info.get(); }
    int getShownIndex() const { return shownIndex; }
    kelp::Label* getOfflineAwardLabel() const { return offlineAwardLabel; }
    VoLableTTF* getNameLabel() const { return nameLabel; }
    /// Also keeps the one-day award inside the panel.
    void fitTexts() override;
    kelp::Sprite* getIcon() const { return icon; }

private:
    ViceCannonUpgradeInfoNode() : UpgradeRow(kHideMoreSeconds) {}

    bool hasOffer() const override { return info != nullptr; }
    UpgradeOffer offer(int levels) const override;
    BigNumInfo currentValue() const override { return info ? info->attack : BigNumInfo{}; }
    void raiseLevels(int levels) override;
    /// Every period the panel chooses its cannon again.
    void onHidePeriod() override { GetViceCannonUpgrade(); }

    std::unique_ptr<ViceCannonAssistInfo> info;
    int shownIndex = -1;
    kelp::Label* offlineAwardLabel = nullptr;
};
