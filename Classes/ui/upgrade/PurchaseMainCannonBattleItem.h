#pragma once
// The battle tab's snipe strike row: its level and the price of the next one.
#include "core/BigNumInfo.h"
#include "ui/upgrade/BuyRow.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Label;
}

/// The snipe strike's figures, owned by the battle tab.
struct PurchaseMainBattleInfo {
    std::string name;      ///< string 29
    std::string iconFrame; ///< "SkillItem0.png"
    int level = 1;
    int attackMul = 0; ///< kept up to date, not shown
    BigNumInfo cost;   ///< the next level's price

    void read();
};

class PurchaseMainCannonBattleItem : public BuyRow {
public:
    static PurchaseMainCannonBattleItem* create(PurchaseMainBattleInfo* info);
    bool init(PurchaseMainBattleInfo* info);
    void updateData();
    void refresh() override { updateData(); }
    kelp::MenuItemSprite* buyButton() const override { return buyItem; }
    void BattleClick(kelp::Ref* sender);

    kelp::MenuItemSprite* getBuyItem() const { return buyItem; }
    kelp::Label* getLevelLabel() const { return levelLabel; }
    const PurchaseMainBattleInfo& getInfo() const { return *info; }

private:
    PurchaseMainCannonBattleItem() = default;

    PurchaseMainBattleInfo* info = nullptr;
    kelp::MenuItemSprite* buyItem = nullptr;
    kelp::Label* levelLabel = nullptr;
    kelp::Label* costLabel = nullptr;
};
