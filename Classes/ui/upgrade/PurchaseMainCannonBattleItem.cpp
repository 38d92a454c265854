#include "ui/upgrade/PurchaseMainCannonBattleItem.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/Purchase.h"
#include "ui/upgrade/TabRowParts.h"
#include "ui/upgrade/UpgradeRowParts.h"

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
    if (!rowInfo || !kelp::Node::init()) return false;
    info = rowInfo;
    tabrow::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = tabrow::addLevel(this, info->level);
    VoLableTTF* desc = tabrow::addText(this, "", 14, kelp::Vec2(87, 12), 2, kelp::Vec2(0, 0.5f));
    tabrow::setDescColour(desc);
    tabrow::setFitted(desc, LoadString(30), tabrow::kSecondLineWidth - 7.0f);
    const bool buyable = upgradeparts::canAfford(info->cost);
    buyItem = tabrow::addButton(this, buyable, tabrow::kButtonAt, 2, 11, [this](kelp::Ref* s) { BattleClick(s); });
    tabrow::setButton(buyItem, buyable, true);
    tabrow::addSprite(this, tabrow::kCoinIcon, tabrow::kButtonCoinAt, 0.5f, 10);
    costLabel = tabrow::addPrice(this, GetBigNumInfoExp(info->cost), 10);
    tabrow::setFitted(tabrow::addText(this, "", 16, tabrow::kButtonCaptionAt, 10), LoadString(277),
                      tabrow::kButtonTextWidth);
    tabrow::setFitted(tabrow::addText(this, "", 14, tabrow::kButtonGainAt, 10), LoadString(280),
                      tabrow::kButtonTextWidth);
    return true;
}

void PurchaseMainCannonBattleItem::updateData() {
    tabrow::setLevel(levelLabel, info->level);
    tabrow::setButton(buyItem, upgradeparts::canAfford(info->cost), true);
    tabrow::setPrice(costLabel, GetBigNumInfoExp(info->cost));
}

void PurchaseMainCannonBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    const BigNumInfo price = info->cost;
    if (!purchase::coinsCover(price)) return;
    SoundManager::sharedSoundManager()->playEffect(tabrow::kClickSound, false);
    purchase::withCoins(price, [this] {
        CannonData::getInstance()->AddMainCannonPurchaseSkillLevel(1);
        info->read();
    });
    updateData();
}
