#pragma once
// The battle tab's main cannon row: level, attack, and a button that buys one
// level (x10 and x100 after a double tap). Its buttons refuse taps while the
// coins do not cover their price. The info belongs to the tab.
#include "ui/upgrade/MainBattleInfo.h"
#include "ui/upgrade/MoreUpgradeRow.h"

class BattleUi;
namespace kelp {
class Sprite;
}

class MainCannonBattleItem : public MoreUpgradeRow {
public:
    static MainCannonBattleItem* create(MainBattleInfo* info, BattleUi* battle = nullptr);
    bool init(MainBattleInfo* info);

    void updateData();
    void refresh() override { updateData(); }
    void BattleClick(kelp::Ref* sender);
    void BattleTenClick(kelp::Ref* sender) override;
    void BattleHundredClick(kelp::Ref* sender) override;

    kelp::MenuItemSprite* getUpgradeItem() const { return upgradeItem; }
    const MainBattleInfo& getInfo() const { return *info; }
    kelp::Label* getCostLabel() const { return costLabel; }
    kelp::Label* getLevelLabel() const { return levelLabel; }

protected:
    BigNumInfo morePrice(int levels) const override;
    BigNumInfo moreGain(int levels) const override;
    bool disablesDearButtons() const override { return true; }
    kelp::MenuItemSprite* oneLevelButton() const override { return upgradeItem; }
    kelp::Node* levelNode() const override;
    kelp::Node* attackIconNode() const override;
    kelp::Node* attackNode() const override;

private:
    MainCannonBattleItem() = default;
    void buy(int levels, BigNumInfo price);

    MainBattleInfo* info = nullptr;
    BattleUi* battleUi = nullptr;
    kelp::MenuItemSprite* upgradeItem = nullptr;
    VoLableTTF* gainLabel = nullptr;
    VoLableTTF* captionLabel = nullptr;
    kelp::Label* costLabel = nullptr;
    kelp::Label* attackLabel = nullptr;
    kelp::Sprite* attackIcon = nullptr;
    kelp::Label* levelLabel = nullptr;
};
