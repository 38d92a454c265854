/*
 * Shows the main cannon's figures and sells 1, 10 or 100 levels of it for coins. All three taps
 * end in buy(), which pays, raises the level and re-reads the MainBattleInfo; a refresh then puts
 * the figures into the labels through updateData. The info must outlive the row, which holds a
 * bare pointer to it and does not free it.
 */
#include "ui/upgrade/MainCannonBattleItem.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/Purchase.h"
#include "ui/BattleUi.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/scene/Sprite.h"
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
    // These two costs are read here from the cannon data; the other figures are used as the caller
    // filled them in.
    info->tenUpgradeCost = data->getMainTenUpgradeCost();
    info->hundredUpgradeCost = data->getMainHundredUpgradeCost();
    hideMoreTimer = sinceLastClick = 0.0f;

    rowparts::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = rowparts::addLevel(this, info->level);
    attackIcon = rowparts::addSprite(this, rowparts::kAttackIcon, kelp::Vec2(79, 14), 1.0f, 2, kelp::Vec2(0, 0.5f));
    attackLabel = rowparts::addNumber(this, GetBigNumInfoExp(info->attack), kelp::Vec2(109, 14), 0.6f, 2);
    const bool buyable = rowparts::canAfford(info->upgradeCost);
    upgradeItem = rowparts::addButton(this, buyable, rowparts::kButtonAt, 2, kMainRowButtonTag,
                                      [this](kelp::Ref* s) { BattleClick(s); });
    rowparts::setButton(upgradeItem, buyable, true);
    rowparts::addSprite(this, rowparts::kCoinIcon, rowparts::kButtonCoinAt, 0.5f, 10);
    costLabel = rowparts::addPrice(this, GetBigNumInfoExp(info->upgradeCost), 10);
    captionLabel = rowparts::addText(this, LoadString(277), 16, rowparts::kButtonCaptionAt, 10);
    gainLabel = rowparts::addText(this, rowparts::gainCaption(info->nextAttackAdded), 14, rowparts::kButtonGainAt, 10);
    layOutTexts();
    return true;
}

// These bodies stay out of the header, which only forward-declares Sprite: turning a Sprite
// pointer into a Node pointer needs the full class.
kelp::Node* MainCannonBattleItem::levelNode() const { return levelLabel; }
kelp::Node* MainCannonBattleItem::attackIconNode() const { return attackIcon; }
kelp::Node* MainCannonBattleItem::attackNode() const { return attackLabel; }

// Redraws from info without reading the cannon data again; whether the button is buyable is worked
// out afresh each time.
void MainCannonBattleItem::updateData() {
    rowparts::setFitted(gainLabel, rowparts::gainCaption(info->nextAttackAdded), rowparts::kButtonTextWidth);
    rowparts::setPrice(costLabel, GetBigNumInfoExp(info->upgradeCost));
    rowparts::setButton(upgradeItem, rowparts::canAfford(info->upgradeCost), true);
    rowparts::setFitted(captionLabel, LoadString(277), rowparts::kButtonTextWidth);
    rowparts::setText(attackLabel, GetBigNumInfoExp(info->attack));
    rowparts::setLevel(levelLabel, info->level);
    ShowMoreUpgrade(true);
}

// Any count but 10 gets the hundred price, so a new step size needs a case here and in moreGain.
BigNumInfo MainCannonBattleItem::morePrice(int levels) const {
    return levels == 10 ? info->tenUpgradeCost : info->hundredUpgradeCost;
}

BigNumInfo MainCannonBattleItem::moreGain(int levels) const {
    return levels == 10 ? info->nextTenAttackAdded : info->nextHundredAttackAdded;
}

void MainCannonBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    // buy() does not report whether it paid, so the level before and after tells: 4 then 5 is a
    // sale, 4 then 4 is none.
    const int levelBefore = CannonData::getInstance()->getMainCannonInfo().level;
    buy(1, info->upgradeCost);
    // Only the main step ends here, and only with the level bought: a click
    // that reached this row during another step (the vice one) leaves it open.
    GameData* data = GameData::sharedGameData();
    if (data->getGuideId() != kGuideBuyMain || CannonData::getInstance()->getMainCannonInfo().level == levelBefore)
        return;
    // Moves the tutorial from step 2 to step 3. The x10 and x100 taps do not pass here and leave
    // the step as it is.
    data->SetGuideId(kGuideBuyMain + 1);
    if (battleUi) battleUi->HideGuide();
}

void MainCannonBattleItem::BattleTenClick(kelp::Ref* /*sender*/) { buy(10, info->tenUpgradeCost); }
void MainCannonBattleItem::BattleHundredClick(kelp::Ref* /*sender*/) { buy(100, info->hundredUpgradeCost); }

// Taking price by value matters: readAll below overwrites the info fields that the callers pass
// in.
void MainCannonBattleItem::buy(int levels, BigNumInfo price) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    noteOneLevelClick();
    // A tap that got through while the wallet changed still pays nothing it
    // lacks; the price shown before the raise is the price paid.
    purchase::withCoins(price, [this, levels] {
        CannonData::getInstance()->addMainCannonLevel(levels);
        if (battleUi) battleUi->ShowMainCannonUpgradeEffect();
        // Comes after the raise, so that costs and gains are those of the new level.
        info->readAll();
    });
}
