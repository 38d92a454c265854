#include "ui/upgrade/MainCannonBattleItem.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/Purchase.h"
#include "ui/BattleUi.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/UpgradeRowParts.h"

#include "kelp/ui/Label.h"

namespace {
constexpr int kMainRowButtonTag = 10;
/// The tutorial step that waits for the first main cannon level.
constexpr int kGuideBuyMain = 2;
} // namespace

MainCannonBattleItem* MainCannonBattleItem::create(MainBattleInfo* info, BattleUi* battle) {
    auto* row = new MainCannonBattleItem();
    row->battleUi = battle;
    if (!row->init(info)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool MainCannonBattleItem::init(MainBattleInfo* rowInfo) {
    if (!rowInfo || !kelp::Node::init()) return false;
    info = rowInfo;
    CannonData* data = CannonData::getInstance();
    info->tenUpgradeCost = data->getMainTenUpgradeCost();
    info->hundredUpgradeCost = data->getMainHundredUpgradeCost();
    hideMoreTimer = sinceLastClick = 0.0f;

    tabrow::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = tabrow::addLevel(this, info->level);
    tabrow::addSprite(this, tabrow::kAttackIcon, kelp::Vec2(79, 14), 1.0f, 2, kelp::Vec2(0, 0.5f));
    attackLabel = tabrow::addNumber(this, GetBigNumInfoExp(info->attack), kelp::Vec2(109, 14), 0.6f, 2);
    const bool buyable = upgradeparts::canAfford(info->upgradeCost);
    upgradeItem = tabrow::addButton(this, buyable, tabrow::kButtonAt, 2, kMainRowButtonTag,
                                    [this](kelp::Ref* s) { BattleClick(s); });
    tabrow::setButton(upgradeItem, buyable, true);
    tabrow::addSprite(this, tabrow::kCoinIcon, tabrow::kButtonCoinAt, 0.5f, 10);
    costLabel = tabrow::addPrice(this, GetBigNumInfoExp(info->upgradeCost), 10);
    captionLabel = tabrow::addText(this, LoadString(277), 16, tabrow::kButtonCaptionAt, 10);
    gainLabel = tabrow::addText(this, upgradeparts::gainCaption(info->nextAttackAdded), 14, tabrow::kButtonGainAt, 10);
    return true;
}

void MainCannonBattleItem::updateData() {
    tabrow::setFitted(gainLabel, upgradeparts::gainCaption(info->nextAttackAdded), tabrow::kButtonTextWidth);
    tabrow::setPrice(costLabel, GetBigNumInfoExp(info->upgradeCost));
    tabrow::setButton(upgradeItem, upgradeparts::canAfford(info->upgradeCost), true);
    tabrow::setFitted(captionLabel, LoadString(277), tabrow::kButtonTextWidth);
    tabrow::setText(attackLabel, GetBigNumInfoExp(info->attack));
    tabrow::setLevel(levelLabel, info->level);
    ShowMoreUpgrade(true);
}

BigNumInfo MainCannonBattleItem::morePrice(int levels) const {
    return levels == 10 ? info->tenUpgradeCost : info->hundredUpgradeCost;
}

BigNumInfo MainCannonBattleItem::moreGain(int levels) const {
    return levels == 10 ? info->nextTenAttackAdded : info->nextHundredAttackAdded;
}

void MainCannonBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    buy(1, info->upgradeCost);
    GameData* data = GameData::sharedGameData();
    if (data->getGuideId() == kGuideBuyMain) data->SetGuideId(kGuideBuyMain + 1);
    if (battleUi) battleUi->HideGuide();
}

void MainCannonBattleItem::BattleTenClick(kelp::Ref* /*sender*/) { buy(10, info->tenUpgradeCost); }
void MainCannonBattleItem::BattleHundredClick(kelp::Ref* /*sender*/) { buy(100, info->hundredUpgradeCost); }

void MainCannonBattleItem::buy(int levels, BigNumInfo price) {
    SoundManager::sharedSoundManager()->playEffect(tabrow::kClickSound, false);
    noteOneLevelClick();
    // A tap that got through while the wallet changed still pays nothing it
    // lacks; the price shown before the raise is the price paid.
    purchase::withCoins(price, [this, levels] {
        CannonData::getInstance()->addMainCannonLevel(levels);
        if (battleUi) battleUi->ShowMainCannonUpgradeEffect();
        info->readAll();
    });
}
