/*
 * Shows one owned god from a GodUpgradeInfo snapshot and sells it levels. read() fills the
 * snapshot, init builds the labels and the button, and updateData copies the snapshot into them.
 * Click checks level and wallet, pays, raises the level and reads the snapshot again; the labels
 * follow at the next updateData.
 */
#include "ui/upgrade/GodUpgradeInfoItem.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/Purchase.h"
#include "ui/MenuHelper.h"
#include "ui/Qel_toast.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

namespace {
// The name on its ribbon, the two effects under it up to the button, the
// level on the picture's foot (as the main cannon's with its x10 / x100
// out): on the ribbon's end it ran into the name. The button says what it
// does under its crystal price, as every other row's does.
const kelp::Vec2 kGodLevelAt(8, 10);
constexpr float kGodLevelWidth = 68.0f;
constexpr float kEffectWidth = 170.0f;
const kelp::Vec2 kCaptionAt(332, 34);

/// The god's description format `n` (1: the bonus, 2: the attack).
std::string godText(int god, int n, float value) {
    // Each god has two neighbouring formats: god 3 takes 48 for the bonus and 49 for the attack,
    // god 4 goes on at 50.
    return formatText(LoadString(n == 1 ? 42 + 2 * god : 43 + 2 * god), static_cast<double>(value));
}
} // namespace

void GodUpgradeInfo::read(int id) {
    GodData* gods = GodData::sharedCache();
    godId = id;
    cost = gods->getUpgradeCost(id);
    name = LoadString(id + 7);
    skillText = godText(id, 1, gods->getSkillTimeByIdx(id));
    attackText = godText(id, 2, gods->getAttackAdded(id));
    level = gods->getGodLevel(id);
    iconFrame = formatText("god%d.jpg", id);
}

GodUpgradeInfoItem* GodUpgradeInfoItem::create(GodUpgradeInfo* info) {
    auto* row = new GodUpgradeInfoItem();
    if (!row->init(info)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

GodUpgradeInfoItem::~GodUpgradeInfoItem() { delete info; }

bool GodUpgradeInfoItem::init(GodUpgradeInfo* rowInfo) {
    // Stored before the checks, so that when Node::init fails the delete in create still frees it
    // through the destructor.
    info = rowInfo;
    if (!info || !kelp::Node::init()) return false;
    rowparts::addRowFrame(this, info->iconFrame, info->name);
    skillLabel = rowparts::addText(this, "", 14, kelp::Vec2(89, 25), 2, kelp::Vec2(0, 0));
    attackLabel = rowparts::addText(this, "", 14, kelp::Vec2(89, 6), 2, kelp::Vec2(0, 0));
    rowparts::setDescColour(skillLabel);
    rowparts::setDescColour(attackLabel);
    levelLabel = rowparts::addLevel(this, info->level, kGodLevelAt);
    // The image alone shows that a level cannot be bought. The button is not disabled here, so a
    // tap at the maximum level can still reach Click and its toast.
    if (VoButton* button = VoButton::create(isUpgradable() ? rowparts::kBuyImage : rowparts::kDearImage,
                                            [this](kelp::Ref* s) { Click(s); })) {
        button->setPosition(rowparts::kButtonAt);
        button->setTag(10);
        kelp::Menu* menu = kelp::Menu::create(button, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        addChild(menu, 0);
        upgradeItem = button;
    }
    rowparts::addSprite(this, rowparts::kCrystalIcon, kelp::Vec2(308, 57), 0.5f, 10);
    costLabel = rowparts::addPrice(this, std::to_string(info->cost), 10);
    captionLabel = rowparts::addText(this, "", 16, kCaptionAt, 10);
    rowparts::setFitted(captionLabel, LoadString(277), rowparts::kButtonTextWidth);
    // Fills the two effect labels, made empty above, and fits the level to its width.
    updateData();
    return true;
}

// Takes level and cost from the snapshot, so read() must have followed the last raise. With the
// crystals at hand, level 9 of 10 passes and level 10 does not.
bool GodUpgradeInfoItem::isUpgradable() const {
    return GameData::sharedGameData()->GetCrystalNum() >= info->cost &&
           info->level < GodData::sharedCache()->getGodMaxLevel(info->godId);
}

void GodUpgradeInfoItem::updateData() {
    rowparts::setFitted(skillLabel, info->skillText, kEffectWidth);
    rowparts::setFitted(attackLabel, info->attackText, kEffectWidth);
    rowparts::setLevel(levelLabel, info->level);
    // Comes after setLevel, since the fit depends on the text just set.
    rowparts::fitWidth(levelLabel, kGodLevelWidth, 1.0f);
    if (auto* button = dynamic_cast<VoButton*>(upgradeItem))
        button->setImage(isUpgradable() ? rowparts::kBuyImage : rowparts::kDearImage, false, kelp::Size(0, 0));
    rowparts::setPrice(costLabel, std::to_string(info->cost));
}

void GodUpgradeInfoItem::Click(kelp::Ref* /*sender*/) {
    GodData* gods = GodData::sharedCache();
    // Tested before the price, so a god at its maximum gives the toast whatever the wallet holds.
    // The level comes from GodData, not from the snapshot.
    if (gods->getGodLevel(info->godId) >= gods->getGodMaxLevel(info->godId)) {
        Qel_toast::show(LoadString(279));
        return;
    }
    if (!purchase::crystalsCover(info->cost)) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    purchase::withCrystals(info->cost, [this, gods] {
        gods->AddGodLevel(info->godId);
        // Has to follow AddGodLevel, or the snapshot would keep the old level and its cost.
        info->read(info->godId);
    });
}
