#include "ui/upgrade/MainSkillBattleItem.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/Purchase.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/TabRowParts.h"
#include "ui/upgrade/UpgradeRowParts.h"

#include "kelp/ui/Label.h"

void MainSkillBattleInfo::readAll(const MainCannonSkillInfo& record, int index) {
    skillId = record.id;
    name = record.name;
    desc = record.desc;
    needLevel = record.needLevel;
    level = record.level;
    skillIndex = index;
    iconFrame = formatText("SkillItem%d.png", index + 1);
    cost = CannonData::getInstance()->getMainSkillCostByIdx(index + 1);
}

void MainSkillBattleInfo::readFigures() {
    CannonData* data = CannonData::getInstance();
    cost = data->getMainSkillCostByIdx(skillId);
    level = data->GetMainSkillLevel(skillId);
    switch (skillId) {
    case 1: desc = formatText(LoadString(0), data->getSkill2Mul()); break;
    case 2: desc = formatText(LoadString(4), data->getMainSkill4CritRate()); break;
    case 3: desc = formatText(LoadString(6), data->getMainSkill5CoinRate()); break;
    default: break;
    }
}

MainSkillBattleItem* MainSkillBattleItem::create(MainSkillBattleInfo* info) {
    auto* row = new MainSkillBattleItem();
    if (!row->init(info)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

MainSkillBattleItem::~MainSkillBattleItem() { delete info; }

bool MainSkillBattleItem::init(MainSkillBattleInfo* rowInfo) {
    info = rowInfo;
    if (!info || !kelp::Node::init()) return false;
    tabrow::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = tabrow::addLevel(this, info->level);
    descLabel = tabrow::addText(this, info->desc, 14, kelp::Vec2(80, 14), 2, kelp::Vec2(0, 0.5f));
    tabrow::setDescColour(descLabel);
    buyItem = tabrow::addButton(this, isBuyable(), tabrow::kButtonAt, 2, 10 + info->skillIndex,
                                [this](kelp::Ref* s) { BattleClick(s); });
    tabrow::setButton(buyItem, isBuyable(), true);
    tabrow::addSprite(this, tabrow::kCoinIcon, tabrow::kButtonCoinAt, 0.5f, 10);
    costLabel = tabrow::addPrice(this, GetBigNumInfoExp(info->cost), 20);
    statusLabel = tabrow::addText(this, statusText(), 16, tabrow::kButtonCaptionAt, 20);
    effectLabel = tabrow::addText(this, "", 14, tabrow::kButtonGainAt, 10);
    updateData();
    return true;
}

bool MainSkillBattleItem::isBuyable() const {
    return upgradeparts::canAfford(info->cost) && CannonData::getInstance()->getMainCannonLevel() >= info->needLevel;
}

std::string MainSkillBattleItem::statusText() const {
    if (CannonData::getInstance()->getMainCannonLevel() < info->needLevel)
        return formatText(LoadString(275), info->needLevel);
    return LoadString(info->level == 0 ? 276 : 277);
}

void MainSkillBattleItem::updateData() {
    tabrow::setLevel(levelLabel, info->level);
    tabrow::setFitted(descLabel, info->desc, tabrow::kSecondLineWidth);
    tabrow::setButton(buyItem, isBuyable(), true);
    tabrow::setPrice(costLabel, GetBigNumInfoExp(info->cost));
    tabrow::setFitted(statusLabel, statusText(), tabrow::kButtonTextWidth);
    tabrow::setFitted(effectLabel, info->level > 0 ? LoadString(281 + info->skillIndex) : "", tabrow::kButtonTextWidth);
}

void MainSkillBattleItem::updateDataAndNode() { info->readFigures(); }

void MainSkillBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    const BigNumInfo price = info->cost;
    if (!isBuyable()) return;
    SoundManager::sharedSoundManager()->playEffect(tabrow::kClickSound, false);
    purchase::withCoins(price, [this] {
        CannonData::getInstance()->AddMainSkillLevel(info->skillId, 1);
        info->readFigures();
    });
}
