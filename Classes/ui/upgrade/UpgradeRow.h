#pragma once
// What the two in-battle upgrade panels share: a thing with a level, what it
// shows now (an attack, say), and the price and gain of 1, 10 and 100 more
// levels; an x1 button that is always there; the x10 and x100 buttons of
// every row that sells levels (MoreLevelsRow), in the panels' look; and the
// purchase itself, which pays the price shown before the level moved.
//
// A row describes what it sells through offer() and currentValue() and does
// the raise itself (raiseLevels); the rest is here. Every node lives in the
// content node, which the row may slide out of view and back. The owner
// calls gameObjectsUpdate every frame. Main thread only.
#include "core/BigNumInfo.h"
#include "kelp/math/Vec2.h"
#include "ui/BattleUi.h"
#include "ui/upgrade/MoreLevelsRow.h"

#include <string>

namespace kelp {
class Label;
class Ref;
class Sprite;
} // namespace kelp
class VoLableTTF;

/// The price and the gain of a number of levels.
struct UpgradeOffer {
    BigNumInfo price;
    BigNumInfo gain;
};

class UpgradeRow : public MoreLevelsRow {
public:
    /// How far a background tap slides the content, and in how long.
    static constexpr float kSlideDistance = 140.0f;
    static constexpr float kSlideSeconds = 0.5f;

    void ShowMoreUpgrade(bool refreshOnly) override;
    /// The background tap: slides the content out of view or back.
    void onHideOrShow(kelp::Ref* sender);
    /// Buy 1, 10 or 100 levels at the price shown.
    void BattleClick(kelp::Ref* sender);
    void BattleTenClick(kelp::Ref* sender);
    void BattleHundredClick(kelp::Ref* sender);

    // Read by tests and by the autoplay bot.
    int getCachedLevel() const { return cachedLevel; }
    bool getIsExpanded() const { return isExpanded; }
    kelp::Node* getContentNode() const { return contentNode; }
    kelp::MenuItemSprite* getUpgradeItem() const { return upgradeItem; }
    kelp::Label* getAttackLabel() const { return attackLabel; }
    kelp::Label* getCostLabel() const { return costLabel; }
    VoLableTTF* getGainLabel() const { return gainLabel; }
    VoLableTTF* getRowNameLabel() const { return nameLabel; }
    /// Fits every text into its place (after any text changed): the name,
    /// the attack, the x1 price and gain, the x10 and x100 groups.
    virtual void fitTexts();

protected:
    /// The create() of a row class: `row` told `battle`, initialised by its
    /// CannonInit and autoreleased; null (the row deleted) when that fails.
    template <class Row>
    static Row* initRow(Row* row, BattleUi* battle) {
        row->battleUi = battle;
        if (!row->init() || !row->CannonInit()) {
            delete row;
            return nullptr;
        }
        row->autorelease();
        return row;
    }

    /// `hideMoreSeconds`: the period after which the more-groups hide.
    explicit UpgradeRow(float hideMoreSeconds) : MoreLevelsRow(hideMoreSeconds) {}

    /// Whether there is something to sell (the vice panel may have nothing yet).
    virtual bool hasOffer() const { return true; }
    /// The price and gain of `levels` (1, 10 or 100) more levels.
    virtual UpgradeOffer offer(int levels) const = 0;
    /// What the number label beside the attack icon shows.
    virtual BigNumInfo currentValue() const = 0;
    /// Raises the level by `levels` (the price is paid after) and re-reads
    /// the figures.
    virtual void raiseLevels(int levels) = 0;
    /// Any tap on a button of the row, before it acts.
    virtual void onTouched() {}
    BigNumInfo levelsPrice(int levels) const override { return offer(levels).price; }
    kelp::MenuItemSprite* oneLevelButton() const override { return upgradeItem; }

    /// Where the parts of the x1 group sit, in the content node.
    struct RowLayout {
        kelp::Vec2 icon;
        float iconScale = 1.0f;
        int upgradeMenuZ = 1030;
    };
    /// Builds the icon, name, attack and x1 group into the content node,
    /// which must exist.
    void buildRow(const RowLayout& layout, const std::string& iconFrame, const std::string& name);
    /// The x1 group and the attack from the figures, the more-groups
    /// refreshed; a row hidden for the tutorial shows once it can sell.
    void refreshRow();
    /// The purchase of `levels` levels at the price shown now.
    void buy(int levels);

    int cachedLevel = 0;
    /// What the x1 group and the attack show now, so that a coin change that
    /// moves neither the figures nor what the wallet covers writes nothing.
    struct ShownOne {
        bool valid = false;
        BigNumInfo price, gain, current;
        bool affordable = false;
    } shownOne;
    bool isExpanded = true;
    kelp::Node* contentNode = nullptr; ///< child; holds everything below
    kelp::Sprite* icon = nullptr;
    VoLableTTF* nameLabel = nullptr;
    kelp::MenuItemSprite* upgradeItem = nullptr;
    VoLableTTF* gainLabel = nullptr;
    kelp::Label* costLabel = nullptr;
    kelp::Label* attackLabel = nullptr;
    /// Told about every level bought (not owned; may be null).
    BattleUi* battleUi = nullptr;
};
