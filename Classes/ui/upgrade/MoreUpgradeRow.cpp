/*
 * Keeps a row's x10 and x100 groups in step with the current price and gain: a group is created at
 * its first reveal and refreshed afterwards, even while hidden.
 */
#include "ui/upgrade/MoreUpgradeRow.h"

void MoreUpgradeRow::ShowMoreUpgrade(bool refreshOnly) {
    struct Step {
        tabrow::MoreGroup& group;
        const tabrow::MoreLayout& layout;
        int levels;
    };
    for (const Step& s : {Step{tenGroup, tabrow::kTenLayout, 10}, Step{hundredGroup, tabrow::kHundredLayout, 100}}) {
        const BigNumInfo price = morePrice(s.levels);
        const BigNumInfo gain = moreGain(s.levels);
        if (s.group.exists()) {
            s.group.refresh(price, gain, disablesDearButtons());
            if (!refreshOnly && !s.group.isShown()) s.group.setShown(true);
        } else if (!refreshOnly) {
            // Copied by value because the callback runs long after this loop and its Step list are
            // gone.
            const int levels = s.levels;
            s.group.create(this, s.layout, price, gain, disablesDearButtons(), [this, levels](kelp::Ref* sender) {
                if (levels == 10)
                    BattleTenClick(sender);
                else
                    BattleHundredClick(sender);
            });
        }
    }
}
