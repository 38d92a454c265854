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
#include "kelp/scene/Node.h"
#include "ui/BattleUi.h"
#include "ui/upgrade/UpgradeRowParts.h"
#include "ui/upgrade/ViceCannonAssistInfo.h"

#include <memory>

namespace kelp {
class Label;
class Sprite;
} // namespace kelp
class VoLableTTF;

class ViceCannonUpgradeInfoNode : public kelp::Node {
public:
    static constexpr float kHideMoreSeconds = 3.0f;
    static constexpr float kDoubleTapSeconds = 1.0f;
    static constexpr float kSlideDistance = 140.0f;
    static constexpr float kSlideSeconds = 0.5f;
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
    void ShowMoreUpgrade(bool refreshOnly);
    void HideMoreClick();
    void gameObjectsUpdate(float dt);
    void onHideOrShow(kelp::Ref* sender);
    void BattleClick(kelp::Ref* sender);
    void BattleTenClick(kelp::Ref* sender);
    void BattleHundredClick(kelp::Ref* sender);
    /// Re-reads the offline-award figure.
    void I_ViceCannonChange();

    static void CoinChange(BigNumInfo coins);
    static void ViceInfo_ViceCannonChange(int viceCannonId);

    // Read by tests and by the autoplay bot.
    const ViceCannonAssistInfo* getInfo() const { return info.get(); }
    int getShownIndex() const { return shownIndex; }
    int getCachedLevel() const { return cachedLevel; }
    bool getIsExpanded() const { return isExpanded; }
    float getHideMoreTimer() const { return hideMoreTimer; }
    float getSinceLastClick() const { return sinceLastClick; }
    kelp::Node* getContentNode() const { return contentNode; }
    kelp::MenuItemSprite* getUpgradeItem() const { return upgradeItem; }
    const upgradeparts::MoreGroup& getTenGroup() const { return tenGroup; }
    const upgradeparts::MoreGroup& getHundredGroup() const { return hundredGroup; }
    kelp::Label* getAttackLabel() const { return attackLabel; }
    kelp::Label* getCostLabel() const { return costLabel; }
    kelp::Label* getOfflineAwardLabel() const { return offlineAwardLabel; }
    VoLableTTF* getNameLabel() const { return nameLabel; }
    kelp::Sprite* getIcon() const { return icon; }

private:
    ViceCannonUpgradeInfoNode() = default;
    void buy(int levels, const BigNumInfo& price);

    float hideMoreTimer = 0.0f;
    float sinceLastClick = 0.0f;
    std::unique_ptr<ViceCannonAssistInfo> info;
    int cachedLevel = 0;
    bool isExpanded = true;
    int shownIndex = -1;
    kelp::Node* contentNode = nullptr; ///< child, made by ShowUI
    kelp::Sprite* icon = nullptr;
    VoLableTTF* nameLabel = nullptr;
    kelp::MenuItemSprite* upgradeItem = nullptr;
    VoLableTTF* gainLabel = nullptr;
    kelp::Label* costLabel = nullptr;
    kelp::Label* attackLabel = nullptr;
    kelp::Label* offlineAwardLabel = nullptr;
    upgradeparts::MoreGroup tenGroup;
    upgradeparts::MoreGroup hundredGroup;
    BattleUi* battleUi = nullptr;
};
