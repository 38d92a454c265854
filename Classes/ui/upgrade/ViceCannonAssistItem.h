#pragma once
// An assist tab row for one vice cannon: builds it (level 0 to 1), buys its
// levels 1, 10 or 100 at a time, and, while the cannon has a skill waiting,
// offers that skill on its one-level button. Its buttons always take taps;
// the image tells whether the coins cover the price.
#include "ui/upgrade/MoreUpgradeRow.h"
#include "ui/upgrade/ViceCannonAssistInfo.h"

#include <memory>

class BattleUi;

class ViceCannonAssistItem : public MoreUpgradeRow {
public:
    /// Takes ownership of `info`.
    static ViceCannonAssistItem* create(ViceCannonAssistInfo* info, BattleUi* battle = nullptr);
    bool init(ViceCannonAssistInfo* info);

    void updateData();
    void refresh() override { updateData(); }
    void resetInfo(int id);
    void BattleClick(kelp::Ref* sender);
    void BattleTenClick(kelp::Ref* sender) override;
    void BattleHundredClick(kelp::Ref* sender) override;

    const ViceCannonAssistInfo& getInfo() const { return *info; }
    kelp::MenuItemSprite* getUpgradeItem() const { return upgradeItem; }
    VoLableTTF* getCaptionLabel() const { return captionLabel; }
    VoLableTTF* getGainLabel() const { return gainLabel; }
    VoLableTTF* getSkillText() const { return skillText; }
    kelp::Label* getAttackLabel() const { return attackLabel; }
    kelp::Label* getLevelLabel() const { return levelLabel; }
    kelp::Label* getCostLabel() const { return costLabel; }

protected:
    BigNumInfo morePrice(int levels) const override;
    BigNumInfo moreGain(int levels) const override;
    bool disablesDearButtons() const override { return false; }
    kelp::MenuItemSprite* oneLevelButton() const override { return upgradeItem; }
    kelp::Node* levelNode() const override;
    kelp::Node* attackIconNode() const override;
    kelp::Node* attackNode() const override;
    kelp::Node* secondLineNode() const override;
    bool sellsMoreLevelsNow() const override;

private:
    ViceCannonAssistItem() = default;
    void buyLevels(int levels, BigNumInfo price);

    std::unique_ptr<ViceCannonAssistInfo> info;
    BattleUi* battleUi = nullptr;
    kelp::Label* levelLabel = nullptr;
    kelp::Sprite* attackIcon = nullptr;
    kelp::Label* attackLabel = nullptr;
    VoLableTTF* skillText = nullptr;
    kelp::MenuItemSprite* upgradeItem = nullptr;
    kelp::Label* costLabel = nullptr;
    VoLableTTF* captionLabel = nullptr;
    VoLableTTF* gainLabel = nullptr;
    /// What the row's texts and button show now (updateData).
    struct Shown {
        bool valid = false;
        int id = 0, level = 0, skill = -1;
        bool affordable = false;
        BigNumInfo attack, cost, gain;
    } shown;
};
