#pragma once
// A battle tab row for one main cannon skill: its level and effect, and a
// button that buys one more level once the main cannon is high enough.
#include "core/BigNumInfo.h"
#include "ui/upgrade/BuyRow.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Label;
}
class VoLableTTF;
struct MainCannonSkillInfo;

/// One skill's figures, owned by its row.
struct MainSkillBattleInfo {
    int skillId = 0; ///< 1 to 3
    std::string name;
    std::string desc; ///< rewritten with the effect after each purchase
    int needLevel = 0;
    int level = 0;
    int skillIndex = 0; ///< 0-based place in the skill list
    std::string iconFrame;
    BigNumInfo cost;

    /// From the skill's record at place `index` of the list.
    void readAll(const MainCannonSkillInfo& record, int index);
    /// Cost, level and description from the cannon data.
    void readFigures();
};

class MainSkillBattleItem : public BuyRow {
public:
    /// Takes ownership of `info`.
    static MainSkillBattleItem* create(MainSkillBattleInfo* info);
    ~MainSkillBattleItem() override;
    bool init(MainSkillBattleInfo* info);

    void updateData();
    void refresh() override { updateData(); }
    kelp::MenuItemSprite* buyButton() const override { return buyItem; }
    void updateDataAndNode();
    void BattleClick(kelp::Ref* sender);
    /// Coins and main cannon level allow the next level.
    bool isBuyable() const;

    kelp::MenuItemSprite* getBuyItem() const { return buyItem; }
    const MainSkillBattleInfo& getInfo() const { return *info; }
    VoLableTTF* getStatusLabel() const { return statusLabel; }
    VoLableTTF* getDescLabel() const { return descLabel; }

private:
    MainSkillBattleItem() = default;
    std::string statusText() const;

    MainSkillBattleInfo* info = nullptr;
    kelp::Label* levelLabel = nullptr;
    VoLableTTF* descLabel = nullptr;
    kelp::MenuItemSprite* buyItem = nullptr;
    kelp::Label* costLabel = nullptr;
    VoLableTTF* statusLabel = nullptr;
    VoLableTTF* effectLabel = nullptr;
};
