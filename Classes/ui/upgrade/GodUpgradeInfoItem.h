#pragma once
// A god tab row for one owned god: its two effects, its level and a button
// that buys one more level for crystals, its verb under its price (a toast
// at the maximum level).
#include "ui/upgrade/BuyRow.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Label;
}
class VoLableTTF;

/// One owned god's figures, owned by its row.
struct GodUpgradeInfo {
    int cost = 0; ///< crystals for the next level
    std::string name;
    std::string skillText;
    std::string attackText;
    int level = 0;
    int godId = 0;
    std::string iconFrame;

    /// Everything for god `id`.
    void read(int id);
};

class GodUpgradeInfoItem : public BuyRow {
public:
    /// Takes ownership of `info`.
    static GodUpgradeInfoItem* create(GodUpgradeInfo* info);
    ~GodUpgradeInfoItem() override;
    bool init(GodUpgradeInfo* info);
    void updateData();
    void refresh() override { updateData(); }
    kelp::MenuItemSprite* buyButton() const override { return upgradeItem; }
    GodUpgradeInfo* getUpgradeInfo() const { return info; }
    void Click(kelp::Ref* sender);
    bool isUpgradable() const;

    kelp::MenuItemSprite* getUpgradeItem() const { return upgradeItem; }
    kelp::Label* getLevelLabel() const { return levelLabel; }
    VoLableTTF* getCaptionLabel() const { return captionLabel; }
    VoLableTTF* getSkillLabel() const { return skillLabel; }
    VoLableTTF* getAttackLabel() const { return attackLabel; }
    kelp::Label* getCostLabel() const { return costLabel; }

private:
    GodUpgradeInfoItem() = default;
    GodUpgradeInfo* info = nullptr;
    VoLableTTF* skillLabel = nullptr;
    VoLableTTF* attackLabel = nullptr;
    kelp::Label* levelLabel = nullptr;
    kelp::MenuItemSprite* upgradeItem = nullptr;
    kelp::Label* costLabel = nullptr;
    VoLableTTF* captionLabel = nullptr; ///< the button's verb
};
