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
#include "kelp/scene/Node.h"
#include "ui/BattleUi.h"
#include "ui/upgrade/MainBattleInfo.h"
#include "ui/upgrade/UpgradeRowParts.h"

namespace kelp {
class Label;
class Menu;
class Sprite;
} // namespace kelp
class VoButton;
class VoLableTTF;

class CannonUpgradeInfoNode : public kelp::Node {
public:
    /// Seconds of the free-running period after which x10 / x100 hide.
    static constexpr float kHideMoreSeconds = 2.0f;
    /// Two purchases closer than this reveal x10 / x100.
    static constexpr float kDoubleTapSeconds = 1.0f;
    /// How far a background tap slides the panel, and in how long.
    static constexpr float kSlideDistance = 140.0f;
    static constexpr float kSlideSeconds = 0.5f;

    /// `battle` (not owned, may be null) is told about every level bought.
    static CannonUpgradeInfoNode* create(BattleUi* battle = nullptr);
    /// The panel built last, or null once it is gone.
    static CannonUpgradeInfoNode* getCurrent();
    ~CannonUpgradeInfoNode() override;

    bool CannonInit();
    void upgradeInfo();
    void updateData();
    void ShowMoreUpgrade(bool refreshOnly);
    void HideMoreClick();
    void gameObjectsUpdate(float dt);
    void onHideOrShow(kelp::Ref* sender);
    void BattleClick(kelp::Ref* sender);
    void BattleTenClick(kelp::Ref* sender);
    void BattleHundredClick(kelp::Ref* sender);
    void ShowGuide();
    void HideGuide();

    /// The coin observer: refresh the current panel.
    static void CoinChange(BigNumInfo coins);

    // Read by tests and by the autoplay bot.
    const MainBattleInfo& getInfo() const { return info; }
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
    VoLableTTF* getGainLabel() const { return gainLabel; }
    kelp::Sprite* getGuideArrow() const { return guideArrow; }

private:
    CannonUpgradeInfoNode() = default;
    /// The purchase of `levels` levels at `price` (read before the raise).
    void buy(int levels, const BigNumInfo& price);

    float hideMoreTimer = 0.0f;
    float sinceLastClick = 0.0f;
    MainBattleInfo info;
    int cachedLevel = 0;
    bool isExpanded = true;
    kelp::Node* contentNode = nullptr; ///< child; holds everything below
    kelp::MenuItemSprite* upgradeItem = nullptr;
    VoLableTTF* gainLabel = nullptr;
    kelp::Label* costLabel = nullptr;
    kelp::Label* attackLabel = nullptr;
    upgradeparts::MoreGroup tenGroup;
    upgradeparts::MoreGroup hundredGroup;
    kelp::Sprite* guideArrow = nullptr;
    BattleUi* battleUi = nullptr;
};
