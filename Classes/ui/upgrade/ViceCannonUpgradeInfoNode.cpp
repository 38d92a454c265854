#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

using namespace upgradeparts;

namespace {

ViceCannonUpgradeInfoNode* s_current = nullptr;

constexpr int kUpgradeTag = 10;
constexpr int kUpgradeMenuZ = 1028;
constexpr int kAttackIconZ = 1078;
constexpr int kSlotCount = 10;

} // namespace

ViceCannonUpgradeInfoNode* ViceCannonUpgradeInfoNode::create(BattleUi* battle) {
    auto* node = new ViceCannonUpgradeInfoNode();
    node->battleUi = battle;
    if (!node->init() || !node->CannonInit()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ViceCannonUpgradeInfoNode* ViceCannonUpgradeInfoNode::getCurrent() { return s_current; }

ViceCannonUpgradeInfoNode::~ViceCannonUpgradeInfoNode() {
    GameData::sharedGameData()->DelCoinNotify(&ViceCannonUpgradeInfoNode::CoinChange);
    CannonData::getInstance()->DelViceChangeNotify(&ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange);
    if (s_current == this) s_current = nullptr;
}

bool ViceCannonUpgradeInfoNode::CannonInit() {
    offlineAwardLabel = nullptr;
    shownIndex = -1;
    info.reset();
    contentNode = nullptr;
    hideMoreTimer = 0.0f;
    sinceLastClick = 0.0f;
    tenGroup = MoreGroup();
    hundredGroup = MoreGroup();
    GetViceCannonUpgrade();
    isExpanded = true;
    s_current = this;
    GameData::sharedGameData()->AddCoinNotify(&ViceCannonUpgradeInfoNode::CoinChange);
    CannonData::getInstance()->AddViceChangeNotify(&ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange);
    return true;
}

void ViceCannonUpgradeInfoNode::CoinChange(BigNumInfo /*coins*/) {
    if (!s_current || !s_current->contentNode) return;
    s_current->upgradeInfo();
    s_current->updateData();
}

void ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange(int /*viceCannonId*/) {
    if (s_current) s_current->I_ViceCannonChange();
}

void ViceCannonUpgradeInfoNode::GetViceCannonUpgrade() {
    CannonData* data = CannonData::getInstance();
    const std::vector<CannonInfo> records = data->getCannonInfoList();
    const BigNumInfo coins = GameData::sharedGameData()->GetMyCoin();
    for (int k = kSlotCount - 1; k >= 0; --k) {
        const int id = k + 1;
        const CannonInfo* found = nullptr;
        for (const CannonInfo& r : records) {
            if (r.idx == id && r.level > 0 && isEnough(coins, data->getViceCannonCost(id))) {
                found = &r;
                break;
            }
        }
        if (!found) continue;
        if (k == shownIndex) return;
        shownIndex = k;
        info = std::make_unique<ViceCannonAssistInfo>();
        info->readAll(*found);
        cachedLevel = info->level;
        if (contentNode) {
            updateData();
        } else {
            ShowUI();
        }
        return;
    }
}

void ViceCannonUpgradeInfoNode::ShowUI() {
    if (!info || contentNode) return;
    contentNode = kelp::Node::create();
    contentNode->setPosition(kelp::Vec2(0, 13));
    addChild(contentNode);

    if (VoButton* bg = VoButton::create(
            "cannonInfoBg.png", "", [this](kelp::Ref* s) { onHideOrShow(s); }, true, kelp::Size(180, 80))) {
        bg->setAnchorPoint(kelp::Vec2(0, 0));
        bg->setPosition(kelp::Vec2(0, 0));
        kelp::Menu* menu = kelp::Menu::create(bg, nullptr);
        menu->setPosition(kelp::Vec2(0, -27));
        contentNode->addChild(menu, kZBackground);
    }
    icon = createFrameSprite(info->iconFrame.c_str(), kelp::Vec2(17, 38), kelp::Vec2(0.5f, 0.5f), 0.6f);
    addIf(contentNode, icon, kZIcon);
    nameLabel = VoLableTTF::create(info->name.c_str(), "Arial", 20);
    if (nameLabel) {
        nameLabel->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
        nameLabel->setPosition(kelp::Vec2(38, 39));
        contentNode->addChild(nameLabel, kZName);
    }
    addIf(contentNode, createFrameSprite(kAttackIcon, kelp::Vec2(47, 16), kelp::Vec2(0.5f, 0.5f), 0.7f), kAttackIconZ);
    attackLabel = createNumberLabel(info->attack, kelp::Vec2(0.0f, 0.5f), kelp::Vec2(57, 16), 0.35f);
    addIf(contentNode, attackLabel, kZNumber);

    upgradeItem = createMenuSprite(buttonImageFor(info->upgradeCost), [this](kelp::Ref* s) { BattleClick(s); });
    if (upgradeItem) {
        upgradeItem->setPosition(kelp::Vec2(137, 27));
        upgradeItem->setTag(kUpgradeTag);
        kelp::Menu* menu = kelp::Menu::create(upgradeItem, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        contentNode->addChild(menu, kUpgradeMenuZ);
    }
    addIf(contentNode, createFrameSprite(kCoinIcon, kelp::Vec2(105, 40), kelp::Vec2(0.5f, 0.5f), 0.5f), kZCoinIcon);
    costLabel = createNumberLabel(info->upgradeCost, kelp::Vec2(0.0f, 0.5f), kelp::Vec2(111, 40), 0.5f);
    addIf(contentNode, costLabel, kZNumber);
    gainLabel = VoLableTTF::create(gainCaption(info->nextAttackAdded).c_str(), "Arial", 16);
    if (gainLabel) {
        gainLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        gainLabel->setPosition(kelp::Vec2(137, 20));
        contentNode->addChild(gainLabel, kZCaption);
    }

    addIf(contentNode, createFrameSprite("offlineAward.png", kelp::Vec2(2, -19), kelp::Vec2(0, 0), 1.0f), kZIcon);
    offlineAwardLabel = createNumberLabel(StageData::getInstance()->getOfflineTimeAward(kAwardSeconds),
                                          kelp::Vec2(0, 0), kelp::Vec2(132, -17), 0.5f);
    addIf(contentNode, offlineAwardLabel, kZNumber);
}

void ViceCannonUpgradeInfoNode::I_ViceCannonChange() {
    if (offlineAwardLabel) setNumber(offlineAwardLabel, StageData::getInstance()->getOfflineTimeAward(kAwardSeconds));
}

void ViceCannonUpgradeInfoNode::upgradeInfo() {
    if (!info) return;
    info->level = CannonData::getInstance()->getViceCannonLevel(info->id);
    if (info->level == cachedLevel) return;
    cachedLevel = info->level;
    info->readFigures();
}

void ViceCannonUpgradeInfoNode::updateData() {
    if (!info) return;
    if (gainLabel) gainLabel->setString(gainCaption(info->nextAttackAdded));
    setNumber(costLabel, info->upgradeCost);
    updateSprite(upgradeItem, buttonImageFor(info->upgradeCost));
    setNumber(attackLabel, info->attack);
    if (icon) {
        if (kelp::SpriteFrame* frame = kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(info->iconFrame)) {
            icon->setSpriteFrame(frame);
        }
    }
    if (nameLabel) nameLabel->setString(info->name);
    if (canAfford(info->upgradeCost)) setVisible(true);
    ShowMoreUpgrade(true);
}

void ViceCannonUpgradeInfoNode::ShowMoreUpgrade(bool refreshOnly) {
    if (!info) return;
    showMoreGroup(tenGroup, refreshOnly, contentNode, kTenLayout, info->tenUpgradeCost, info->nextTenAttackAdded,
                  [this](kelp::Ref* s) { BattleTenClick(s); });
    showMoreGroup(hundredGroup, refreshOnly, contentNode, kHundredLayout, info->hundredUpgradeCost,
                  info->nextHundredAttackAdded, [this](kelp::Ref* s) { BattleHundredClick(s); });
}

void ViceCannonUpgradeInfoNode::HideMoreClick() {
    for (MoreGroup* g : {&tenGroup, &hundredGroup}) {
        if (g->isShown()) g->setShown(false);
    }
}

void ViceCannonUpgradeInfoNode::gameObjectsUpdate(float dt) {
    hideMoreTimer += dt;
    sinceLastClick += dt;
    if (hideMoreTimer > kHideMoreSeconds) {
        HideMoreClick();
        hideMoreTimer = 0.0f;
        GetViceCannonUpgrade();
    }
}

void ViceCannonUpgradeInfoNode::onHideOrShow(kelp::Ref* /*sender*/) {
    if (!contentNode) return;
    isExpanded = !isExpanded;
    for (kelp::Node* n : {static_cast<kelp::Node*>(upgradeItem), static_cast<kelp::Node*>(gainLabel),
                          static_cast<kelp::Node*>(costLabel), static_cast<kelp::Node*>(attackLabel)}) {
        showIf(n, isExpanded);
    }
    const float dx = isExpanded ? kSlideDistance : -kSlideDistance;
    contentNode->runAction(kelp::MoveBy::create(kSlideSeconds, kelp::Vec2(dx, 0)));
}

void ViceCannonUpgradeInfoNode::BattleClick(kelp::Ref* /*sender*/) {
    if (info) buy(1, info->upgradeCost);
}
void ViceCannonUpgradeInfoNode::BattleTenClick(kelp::Ref* /*sender*/) {
    if (info) buy(10, info->tenUpgradeCost);
}
void ViceCannonUpgradeInfoNode::BattleHundredClick(kelp::Ref* /*sender*/) {
    if (info) buy(100, info->hundredUpgradeCost);
}

void ViceCannonUpgradeInfoNode::buy(int levels, const BigNumInfo& shownPrice) {
    GameData* data = GameData::sharedGameData();
    const BigNumInfo coins = data->GetMyCoin();
    const BigNumInfo price = shownPrice; // paid as shown, before the raise moves it
    if (!isEnough(coins, price)) return;

    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    if (hundredGroup.isShown()) {
        hideMoreTimer = 0.0f;
    } else {
        if (sinceLastClick > 0.0f && sinceLastClick < kDoubleTapSeconds) ShowMoreUpgrade(false);
        sinceLastClick = 0.0f;
    }

    const int id = info->id;
    CannonData::getInstance()->AddViceCannonLevel(id, levels);
    if (battleUi) battleUi->ShowViceCannonUpgradeEffectById(id);
    info->readFigures();
    info->listedLevel = info->level;
    data->DelCoin(price);
}
