#include "ui/upgrade/MoreUpgradeRow.h"

#include "kelp/scene/Node.h"

namespace {
// Without the groups: the level under the name ribbon, the attack below it.
const kelp::Vec2 kLevelAt(87, 30);
const kelp::Vec2 kAttackIconAt(79, 14);
const kelp::Vec2 kAttackAt(109, 14);
constexpr float kLevelWidth = 170.0f;
constexpr float kAttackWidth = 150.0f;
// With them (x100 from 81, x10 to 257, both under y 44): the level on the
// icon's foot, the attack on the name ribbon's right, so the name, level,
// attack and every button's price and gain read at once.
const kelp::Vec2 kGroupsLevelAt(8, 10);
const kelp::Vec2 kGroupsAttackIconAt(166, 60);
const kelp::Vec2 kGroupsAttackAt(194, 60);
constexpr float kGroupsLevelWidth = 68.0f;
constexpr float kGroupsAttackWidth = 64.0f;
constexpr float kLevelScale = 1.0f;
constexpr float kAttackScale = 0.6f;
} // namespace

void MoreUpgradeRow::ShowMoreUpgrade(bool refreshOnly) {
    rowparts::showMoreGroup(tenGroup, refreshOnly, this, rowparts::kTenLayout, morePrice(10), moreGain(10),
                            disablesDearButtons(), [this](kelp::Ref* sender) { BattleTenClick(sender); });
    rowparts::showMoreGroup(hundredGroup, refreshOnly, this, rowparts::kHundredLayout, morePrice(100), moreGain(100),
                            disablesDearButtons(), [this](kelp::Ref* sender) { BattleHundredClick(sender); });
    layOutTexts();
}

void MoreUpgradeRow::followGroups() {
    const bool shown = tenGroup.isShown() || hundredGroup.isShown();
    if (shown != laidOutForGroups) layOutTexts();
}

void MoreUpgradeRow::layOutTexts() {
    const bool shown = tenGroup.isShown() || hundredGroup.isShown();
    laidOutForGroups = shown;
    if (kelp::Node* level = levelNode()) {
        level->setPosition(shown ? kGroupsLevelAt : kLevelAt);
        rowparts::fitWidth(level, shown ? kGroupsLevelWidth : kLevelWidth, kLevelScale);
    }
    if (kelp::Node* icon = attackIconNode()) icon->setPosition(shown ? kGroupsAttackIconAt : kAttackIconAt);
    if (kelp::Node* attack = attackNode()) {
        attack->setPosition(shown ? kGroupsAttackAt : kAttackAt);
        rowparts::fitWidth(attack, shown ? kGroupsAttackWidth : kAttackWidth, kAttackScale);
    }
    // The second line lies under the groups; it shows again with the level.
    if (kelp::Node* line = secondLineNode()) line->setOpacity(shown ? 0 : 255);
}
