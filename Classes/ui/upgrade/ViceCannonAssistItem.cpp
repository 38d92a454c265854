/*
 * Builds one row for a vice cannon and sells either its levels or a waiting skill. create() hands
 * the figures to init(), which reads them afresh with resetInfo(), adds the sprites and labels,
 * and lets updateData() fill in the texts. A tap pays through purchase::withCoins, whose callback
 * changes CannonData and calls resetInfo() again; the click itself redraws nothing, so the screen
 * follows at the next refresh(). New figures must therefore be in `info` before updateData() runs.
 */
#include "ui/upgrade/ViceCannonAssistItem.h"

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
/// The tutorial step that waits for the first vice cannon.
constexpr int kGuideBuildVice = 6;
constexpr int kSkillTextZ = 6;

// A result of -1 means no skill is waiting, and the one-level button then sells a level.
int pendingViceSkill(int id) { return CannonData::getInstance()->GetStudySkillId(id); }
} // namespace

// The row owns `info` from the first line of init(), so a failed init deletes it along with the
// row. The caller must not free the pointer in either case.
ViceCannonAssistItem* ViceCannonAssistItem::create(ViceCannonAssistInfo* info, BattleUi* battle) {
    auto* row = new ViceCannonAssistItem();
    row->battleUi = battle;
    if (!row->init(info)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool ViceCannonAssistItem::init(ViceCannonAssistInfo* rowInfo) {
    info.reset(rowInfo);
    if (!info || !kelp::Node::init()) return false;
    hideMoreTimer = sinceLastClick = 0.0f;
    // Comes before the parts are built, because the level, the price and the button's image below
    // use the figures it reads.
    resetInfo(info->id);
    rowparts::addRowFrame(this, info->iconFrame, info->name);
    levelLabel = rowparts::addLevel(this, info->level);
    upgradeItem = rowparts::addButton(this, rowparts::canAfford(info->upgradeCost), rowparts::kButtonAt, 0, 0,
                                      [this](kelp::Ref* s) { BattleClick(s); });
    rowparts::addSprite(this, rowparts::kCoinIcon, rowparts::kButtonCoinAt, 0.5f, 10);
    costLabel = rowparts::addPrice(this, GetBigNumInfoExp(info->upgradeCost), 10);
    captionLabel = rowparts::addText(this, "", 16, rowparts::kButtonCaptionAt, 10);
    gainLabel = rowparts::addText(this, "", 14, rowparts::kButtonGainAt, 10);
    updateData();
    return true;
}

// readFigures() fills upgradeCost with the level price, so a skill price has to overwrite it
// afterwards. The ten and hundred prices stay level prices.
void ViceCannonAssistItem::resetInfo(int id) {
    info->id = id;
    info->readFigures();
    if (pendingViceSkill(id) != -1) info->upgradeCost = CannonData::getInstance()->getViceCannonSkillCost(id);
}

void ViceCannonAssistItem::updateData() {
    const int s = pendingViceSkill(info->id);
    const bool affordable = rowparts::canAfford(info->upgradeCost);
    // The tab refreshes every row on every coin change: texts and the
    // button's image are written only when what they show has changed.
    const bool same = shown.valid && shown.id == info->id && shown.level == info->level && shown.skill == s &&
                      shown.affordable == affordable && rowparts::sameBits(shown.attack, info->attack) &&
                      rowparts::sameBits(shown.cost, info->upgradeCost) &&
                      rowparts::sameBits(shown.gain, info->nextAttackAdded);
    // The attack figures and the skill text share the second line (x 79 and 80, y 14), so at most
    // one of them shows. A cannon at level 0 with no skill waiting shows neither.
    const bool showAttack = s == -1 && info->level > 0;
    const bool attackMade = showAttack && !attackLabel;
    if (attackMade) {
        attackIcon = rowparts::addSprite(this, rowparts::kAttackIcon, kelp::Vec2(79, 14), 1.0f, 2, kelp::Vec2(0, 0.5f));
        attackLabel = rowparts::addNumber(this, GetBigNumInfoExp(info->attack), kelp::Vec2(109, 14), 0.6f, 2);
    }
    rowparts::showIf(attackIcon, showAttack);
    rowparts::showIf(attackLabel, showAttack);
    if (s != -1 && !skillText) {
        // String ids step by eight per cannon: cannon 3 with skill 2 takes 177 + 24 + 2 = 203 here
        // and 97 + 24 + 2 = 123 for the button's caption.
        skillText = rowparts::addText(this, LoadString(177 + 8 * info->id + s), 14, kelp::Vec2(80, 14), kSkillTextZ,
                                      kelp::Vec2(0, 0.5f));
        rowparts::setDescColour(skillText);
        rowparts::fitWidth(skillText, rowparts::kSecondLineWidth, 1.0f);
    } else if (s != -1 && !same) {
        skillText->setString(LoadString(177 + 8 * info->id + s));
        rowparts::fitWidth(skillText, rowparts::kSecondLineWidth, 1.0f);
    }
    rowparts::showIf(skillText, s != -1);
    if (!same || attackMade) {
        // The values follow the order in which Shown declares its fields. id, level and skill are
        // all int, so a swap would still compile and spoil the comparison.
        shown =
            Shown{true, info->id, info->level, s, affordable, info->attack, info->upgradeCost, info->nextAttackAdded};
        rowparts::setLevel(levelLabel, info->level);
        if (showAttack) rowparts::setText(attackLabel, GetBigNumInfoExp(info->attack));
        rowparts::setButton(upgradeItem, affordable, false);
        rowparts::setPrice(costLabel, GetBigNumInfoExp(info->upgradeCost));
        rowparts::setFitted(captionLabel,
                            s != -1 ? LoadString(97 + 8 * info->id + s) : LoadString(info->level > 0 ? 277 : 276),
                            rowparts::kButtonTextWidth);
        rowparts::setFitted(gainLabel, s != -1 ? std::string() : rowparts::gainCaption(info->nextAttackAdded),
                            rowparts::kButtonTextWidth);
    }
    // Stays outside the check because `same` covers only the one-level offer: coins can come to
    // cover the ten-level price while nothing compared above has changed.
    ShowMoreUpgrade(true);
}

kelp::Node* ViceCannonAssistItem::levelNode() const { return levelLabel; }
kelp::Node* ViceCannonAssistItem::attackIconNode() const { return attackIcon; }
kelp::Node* ViceCannonAssistItem::attackNode() const { return attackLabel; }
kelp::Node* ViceCannonAssistItem::secondLineNode() const { return skillText; }

bool ViceCannonAssistItem::sellsMoreLevelsNow() const { return pendingViceSkill(info->id) == -1; }

BigNumInfo ViceCannonAssistItem::morePrice(int levels) const {
    return levels == 10 ? info->tenUpgradeCost : info->hundredUpgradeCost;
}

BigNumInfo ViceCannonAssistItem::moreGain(int levels) const {
    return levels == 10 ? info->nextTenAttackAdded : info->nextHundredAttackAdded;
}

void ViceCannonAssistItem::BattleClick(kelp::Ref* /*sender*/) {
    if (!purchase::coinsCover(info->upgradeCost)) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    noteOneLevelClick();
    const int id = info->id;
    // The callback uses this copy, so it delivers the skill or level that was on offer before any
    // coins moved.
    const int s = pendingViceSkill(id);
    const bool bought = purchase::withCoins(info->upgradeCost, [this, id, s] {
        CannonData* data = CannonData::getInstance();
        if (s == -1) {
            data->AddViceCannonLevel(id, 1);
            if (battleUi) battleUi->ShowViceCannonUpgradeEffectById(id);
        } else {
            data->AddViceCannonSkill(id, s);
        }
        // This renews the price as well: if a skill is waiting after the purchase, upgradeCost
        // becomes that skill's price.
        resetInfo(id);
    });
    // The vice step ends with a vice cannon bought, never with a click alone.
    GameData* game = GameData::sharedGameData();
    if (!bought || game->getGuideId() != kGuideBuildVice) return;
    game->SetGuideId(kGuideBuildVice + 1);
    if (battleUi) battleUi->HideGuide();
}

void ViceCannonAssistItem::BattleTenClick(kelp::Ref* /*sender*/) { buyLevels(10, info->tenUpgradeCost); }
void ViceCannonAssistItem::BattleHundredClick(kelp::Ref* /*sender*/) { buyLevels(100, info->hundredUpgradeCost); }

// `price` is a copy, so it keeps its value while resetInfo() in the callback rewrites the ten and
// hundred prices in `info`. Unlike BattleClick(), this leaves the tutorial step alone.
void ViceCannonAssistItem::buyLevels(int levels, BigNumInfo price) {
    if (!purchase::coinsCover(price)) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    hideMoreTimer = 0.0f;
    purchase::withCoins(price, [this, levels] {
        CannonData::getInstance()->AddViceCannonLevel(info->id, levels);
        if (battleUi) battleUi->ShowViceCannonUpgradeEffectById(info->id);
        resetInfo(info->id);
    });
}
