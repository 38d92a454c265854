/*
 * Shows one main cannon skill and sells it levels for coins once the cannon has reached the level
 * it needs. readAll fills the row's MainSkillBattleInfo from a record, readFigures renews cost,
 * level and text from the cannon data after a purchase, and updateData carries them into the
 * labels. The row owns the info and deletes it.
 */
#include "ui/upgrade/MainSkillBattleItem.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/Purchase.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/ui/Label.h"

void MainSkillBattleInfo::readAll(const MainCannonSkillInfo& record, int index) {
    skillId = record.id;
    name = record.name;
    desc = record.desc;
    needLevel = record.needLevel;
    level = record.level;
    skillIndex = index;
    // index counts from 0, icons and costs from 1: index 2 gives SkillItem3.png and the cost
    // numbered 3.
    iconFrame = formatText("SkillItem%d.png", index + 1);
    cost = CannonData::getInstance()->getMainSkillCostByIdx(index + 1);
}

void MainSkillBattleInfo::readFigures() {
    CannonData* data = CannonData::getInstance();
    // Looked up by id here and by index + 1 in readAll; the two agree as long as a skill's id is
    // its index plus one.
    cost = data->getMainSkillCostByIdx(skillId);
    level = data->GetMainSkillLevel(skillId);
    // The text carries the current rate, so it is built anew after a level; a skill with another
    // id keeps the text it has.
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
    // Stored first, so that after a failed Node::init the destructor still frees it.
    info = rowInfo;
    if (!info || !kelp::Node::init()) return false;
    rowparts::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = rowparts::addLevel(this, info->level);
    descLabel = rowparts::addText(this, info->desc, 14, kelp::Vec2(80, 14), 2, kelp::Vec2(0, 0.5f));
    rowparts::setDescColour(descLabel);
    buyItem = rowparts::addButton(this, isBuyable(), rowparts::kButtonAt, 2, 10 + info->skillIndex,
                                  [this](kelp::Ref* s) { BattleClick(s); });
    rowparts::setButton(buyItem, isBuyable(), true);
    rowparts::addSprite(this, rowparts::kCoinIcon, rowparts::kButtonCoinAt, 0.5f, 10);
    costLabel = rowparts::addPrice(this, GetBigNumInfoExp(info->cost), 20);
    statusLabel = rowparts::addText(this, statusText(), 16, rowparts::kButtonCaptionAt, 20);
    effectLabel = rowparts::addText(this, "", 14, rowparts::kButtonGainAt, 10);
    updateData();
    return true;
}

bool MainSkillBattleItem::isBuyable() const {
    return rowparts::canAfford(info->cost) && CannonData::getInstance()->getMainCannonLevel() >= info->needLevel;
}

std::string MainSkillBattleItem::statusText() const {
    // With a need of 50, a cannon at 49 shows string 275 with the 50 passed in; at 50 it shows 276
    // for a skill at level 0 and 277 from level 1 on.
    if (CannonData::getInstance()->getMainCannonLevel() < info->needLevel)
        return formatText(LoadString(275), info->needLevel);
    return LoadString(info->level == 0 ? 276 : 277);
}

void MainSkillBattleItem::updateData() {
    rowparts::setLevel(levelLabel, info->level);
    rowparts::setFitted(descLabel, info->desc, rowparts::kSecondLineWidth);
    rowparts::setButton(buyItem, isBuyable(), true);
    rowparts::setPrice(costLabel, GetBigNumInfoExp(info->cost));
    rowparts::setFitted(statusLabel, statusText(), rowparts::kButtonTextWidth);
    // A skill at level 0 has no effect line; from level 1 on, index 2 takes string 283.
    rowparts::setFitted(effectLabel, info->level > 0 ? LoadString(281 + info->skillIndex) : "",
                        rowparts::kButtonTextWidth);
}

// Renews the figures and leaves the labels to updateData.
void MainSkillBattleItem::updateDataAndNode() { info->readFigures(); }

void MainSkillBattleItem::BattleClick(kelp::Ref* /*sender*/) {
    // A copy, since readFigures changes info->cost inside the purchase.
    const BigNumInfo price = info->cost;
    if (!isBuyable()) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    purchase::withCoins(price, [this] {
        CannonData::getInstance()->AddMainSkillLevel(info->skillId, 1);
        info->readFigures();
    });
}
