#include "ui/upgrade/MoreUpgradeRow.h"

void MoreUpgradeRow::ShowMoreUpgrade(bool refreshOnly) {
    rowparts::showMoreGroup(tenGroup, refreshOnly, this, rowparts::kTenLayout, morePrice(10), moreGain(10),
                            disablesDearButtons(), [this](kelp::Ref* sender) { BattleTenClick(sender); });
    rowparts::showMoreGroup(hundredGroup, refreshOnly, this, rowparts::kHundredLayout, morePrice(100), moreGain(100),
                            disablesDearButtons(), [this](kelp::Ref* sender) { BattleHundredClick(sender); });
}
