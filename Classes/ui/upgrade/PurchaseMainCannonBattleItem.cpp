/*
 * Draws and runs a row that sells one level at a time. The row works from a figures struct it
 * points to but does not delete: `read()` copies level, multiplier and cost out of `CannonData`,
 * and `init()` and `updateData()` draw those copies. A tap pays, raises the level in `CannonData`,
 * reads the copies back and redraws. The struct must be filled before `create()` and must outlive
 * the row.
 */
#include "ui/upgrade/PurchaseMainCannonBattleItem.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/Purchase.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/ui/Label.h"

void PurchaseMainBattleInfo::read() {
    CannonData* data = CannonData::getInstance();
    level = data->GetMainCannonPurchaseSkillLevel();
    attackMul = data->getMainCannonSkillAttackMul();
    cost = data->getMainCannonSKill1Cost();
}

PurchaseMainCannonBattleItem* PurchaseMainCannonBattleItem::create(PurchaseMainBattleInfo* info) {
    auto* row = new PurchaseMainCannonBattleItem();
    if (!row->init(info)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool PurchaseMainCannonBattleItem::init(PurchaseMainBattleInfo* rowInfo) {
    // A missing struct fails here, and `create()` then deletes the row and returns null.
    if (!rowInfo || !kelp::Node::init()) return false;
    info = rowInfo;
    rowparts::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = rowparts::addLevel(this, info->level);
    VoLableTTF* desc = rowparts::addText(this, "", 14, kelp::Vec2(87, 12), 2, kelp::Vec2(0, 0.5f));
    rowparts::setDescColour(desc);
    // The text starts at x 87, while the shared width counts from x 80. Taking off the 7 leaves
    // 171, so the line still ends at 258, before the button.
    rowparts::setFitted(desc, LoadString(30), rowparts::kSecondLineWidth - 7.0f);
    const bool buyable = rowparts::canAfford(info->cost);
    buyItem = rowparts::addButton(this, buyable, rowparts::kButtonAt, 2, 11, [this](kelp::Ref* s) { BattleClick(s); });
    rowparts::setButton(buyItem, buyable, true);
    rowparts::addSprite(this, rowparts::kCoinIcon, rowparts::kButtonCoinAt, 0.5f, 10);
    costLabel = rowparts::addPrice(this, GetBigNumInfoExp(info->cost), 10);
    rowparts::setFitted(rowparts::addText(this, "", 16, rowparts::kButtonCaptionAt, 10), LoadString(277),
                        rowparts::kButtonTextWidth);
    rowparts::setFitted(rowparts::addText(this, "", 14, rowparts::kButtonGainAt, 10), LoadString(280),
                        rowparts::kButtonTextWidth);
    return true;
}

// Shows the held copies only. That is enough after a coin change, but a level changed elsewhere
// needs `read()` first.
void PurchaseMainCannonBattleItem::updateData() {
    rowparts::setLevel(levelLabel, info->level);
    rowparts::setButton(buyItem, rowparts::canAfford(info->cost), true);
    rowparts::setPrice(costLabel, GetBigNumInfoExp(info->cost));
}

void PurchaseMainCannonBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    // A copy, because `read()` in the callback below overwrites `info->cost` with the next level's
    // price.
    const BigNumInfo price = info->cost;
    if (!purchase::coinsCover(price)) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    purchase::withCoins(price, [this] {
        // The level must rise before `read()`, or the row would keep the old level and price.
        CannonData::getInstance()->AddMainCannonPurchaseSkillLevel(1);
        info->read();
    });
    updateData();
}
