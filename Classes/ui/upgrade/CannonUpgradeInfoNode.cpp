#include "ui/upgrade/CannonUpgradeInfoNode.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

using namespace upgradeparts;

namespace {

CannonUpgradeInfoNode* s_current = nullptr;

constexpr int kUpgradeTag = 10;
constexpr int kUpgradeMenuZ = 1030;
constexpr int kGuideArrowZ = 1035;
constexpr int kAttackIconZ = 1078;
/// The tutorial steps up to this one never show the panel hint.
constexpr int kGuideHintGate = 10003;

} // namespace

CannonUpgradeInfoNode* CannonUpgradeInfoNode::create(BattleUi* battle) {
    auto* node = new CannonUpgradeInfoNode();
    node->battleUi = battle;
    if (!node->init() || !node->CannonInit()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

CannonUpgradeInfoNode* CannonUpgradeInfoNode::getCurrent() { return s_current; }

CannonUpgradeInfoNode::~CannonUpgradeInfoNode() {
    GameData::sharedGameData()->DelCoinNotify(&CannonUpgradeInfoNode::CoinChange);
    if (guideArrow) guideArrow->stopAllActions();
    // The observer forwards through this pointer: never leave it dangling.
    if (s_current == this) s_current = nullptr;
}

bool CannonUpgradeInfoNode::CannonInit() {
    guideArrow = nullptr;
    contentNode = kelp::Node::create();
    addChild(contentNode);
    isExpanded = true;
    s_current = this;
    GameData::sharedGameData()->AddCoinNotify(&CannonUpgradeInfoNode::CoinChange);

    info.name = LoadString(28);
    info.iconFrame = "pt_fa.png";
    info.readAll();
    cachedLevel = info.level;
    hideMoreTimer = 0.0f;
    sinceLastClick = 0.0f;
    tenGroup = MoreGroup();
    hundredGroup = MoreGroup();

    if (VoButton* bg = VoButton::create("cannonInfoBg.png", [this](kelp::Ref* s) { onHideOrShow(s); })) {
        bg->setAnchorPoint(kelp::Vec2(0, 0));
        bg->setPosition(kelp::Vec2(0, 0));
        kelp::Menu* menu = kelp::Menu::create(bg, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        contentNode->addChild(menu, kZBackground);
    }
    addIf(contentNode, createFrameSprite(info.iconFrame.c_str(), kelp::Vec2(17, 24), kelp::Vec2(0.5f, 0.5f), 0.4f),
          kZIcon);
    if (VoLableTTF* name = VoLableTTF::create(info.name.c_str(), "Arial", 20)) {
        name->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
        name->setPosition(kelp::Vec2(38, 39));
        contentNode->addChild(name, kZName);
    }
    addIf(contentNode, createFrameSprite(kAttackIcon, kelp::Vec2(47, 16), kelp::Vec2(0.5f, 0.5f), 0.7f), kAttackIconZ);
    attackLabel = createNumberLabel(info.attack, kelp::Vec2(0.0f, 0.5f), kelp::Vec2(57, 16), 0.35f);
    addIf(contentNode, attackLabel, kZNumber);

    upgradeItem = createMenuSprite(buttonImageFor(info.upgradeCost), [this](kelp::Ref* s) { BattleClick(s); });
    if (upgradeItem) {
        upgradeItem->setPosition(kelp::Vec2(137, 27));
        upgradeItem->setTag(kUpgradeTag);
        kelp::Menu* menu = kelp::Menu::create(upgradeItem, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        contentNode->addChild(menu, kUpgradeMenuZ);
    }
    addIf(contentNode, createFrameSprite(kCoinIcon, kelp::Vec2(105, 40), kelp::Vec2(0.5f, 0.5f), 0.5f), kZCoinIcon);
    costLabel = createNumberLabel(info.upgradeCost, kelp::Vec2(0.0f, 0.5f), kelp::Vec2(111, 40), 0.5f);
    addIf(contentNode, costLabel, kZNumber);
    gainLabel = VoLableTTF::create(gainCaption(info.nextAttackAdded).c_str(), "Arial", 16);
    if (gainLabel) {
        gainLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        gainLabel->setPosition(kelp::Vec2(137, 20));
        contentNode->addChild(gainLabel, kZCaption);
    }
    return true;
}

void CannonUpgradeInfoNode::CoinChange(BigNumInfo /*coins*/) {
    if (!s_current) return;
    s_current->upgradeInfo();
    s_current->updateData();
}

void CannonUpgradeInfoNode::upgradeInfo() {
    info.level = CannonData::getInstance()->getMainCannonInfo().level;
    if (info.level == cachedLevel) return;
    cachedLevel = info.level;
    info.readFigures();
}

void CannonUpgradeInfoNode::updateData() {
    if (gainLabel) gainLabel->setString(gainCaption(info.nextAttackAdded));
    setNumber(costLabel, info.upgradeCost);
    updateSprite(upgradeItem, buttonImageFor(info.upgradeCost));
    setNumber(attackLabel, info.attack);
    // A panel hidden for the tutorial appears once it has something to sell.
    if (canAfford(info.upgradeCost)) setVisible(true);
    ShowMoreUpgrade(true);
}

void CannonUpgradeInfoNode::ShowMoreUpgrade(bool refreshOnly) {
    showMoreGroup(tenGroup, refreshOnly, contentNode, kTenLayout, info.tenUpgradeCost, info.nextTenAttackAdded,
                  [this](kelp::Ref* s) { BattleTenClick(s); });
    showMoreGroup(hundredGroup, refreshOnly, contentNode, kHundredLayout, info.hundredUpgradeCost,
                  info.nextHundredAttackAdded, [this](kelp::Ref* s) { BattleHundredClick(s); });
}

void CannonUpgradeInfoNode::HideMoreClick() {
    for (MoreGroup* g : {&tenGroup, &hundredGroup}) {
        if (g->isShown()) g->setShown(false);
    }
}

void CannonUpgradeInfoNode::gameObjectsUpdate(float dt) {
    hideMoreTimer += dt;
    sinceLastClick += dt;
    if (hideMoreTimer > kHideMoreSeconds) {
        HideMoreClick();
        hideMoreTimer = 0.0f;
    }
}

void CannonUpgradeInfoNode::onHideOrShow(kelp::Ref* /*sender*/) {
    HideGuide();
    isExpanded = !isExpanded;
    for (kelp::Node* n : {static_cast<kelp::Node*>(upgradeItem), static_cast<kelp::Node*>(gainLabel),
                          static_cast<kelp::Node*>(costLabel), static_cast<kelp::Node*>(attackLabel)}) {
        showIf(n, isExpanded);
    }
    const float dx = isExpanded ? kSlideDistance : -kSlideDistance;
    contentNode->runAction(kelp::MoveBy::create(kSlideSeconds, kelp::Vec2(dx, 0)));
}

void CannonUpgradeInfoNode::BattleClick(kelp::Ref* /*sender*/) { buy(1, info.upgradeCost); }
void CannonUpgradeInfoNode::BattleTenClick(kelp::Ref* /*sender*/) { buy(10, info.tenUpgradeCost); }
void CannonUpgradeInfoNode::BattleHundredClick(kelp::Ref* /*sender*/) { buy(100, info.hundredUpgradeCost); }

void CannonUpgradeInfoNode::buy(int levels, const BigNumInfo& shownPrice) {
    GameData* data = GameData::sharedGameData();
    const BigNumInfo coins = data->GetMyCoin();
    // The price shown now is the price paid, although the raise below moves it.
    const BigNumInfo price = shownPrice;
    HideGuide();
    if (!isEnough(coins, price)) return;

    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    if (hundredGroup.isShown()) {
        hideMoreTimer = 0.0f;
    } else {
        if (sinceLastClick > 0.0f && sinceLastClick < kDoubleTapSeconds) ShowMoreUpgrade(false);
        sinceLastClick = 0.0f;
    }

    CannonData::getInstance()->addMainCannonLevel(levels);
    if (battleUi) battleUi->ShowMainCannonUpgradeEffect();
    info.readFigures();
    info.level = CannonData::getInstance()->getMainCannonInfo().level;
    data->DelCoin(price);
}

void CannonUpgradeInfoNode::ShowGuide() {
    GameData* data = GameData::sharedGameData();
    if (data->getGuideId() <= kGuideHintGate) return;
    if (!data->IsShowMainCannonSmallGuide()) return;
    data->SetShowMainCannonSmallGuide(false);
    if (guideArrow) return;
    guideArrow = createFrameSprite("guide.png", kelp::Vec2(180, 24), kelp::Vec2(0.0f, 0.5f), 1.0f);
    if (!guideArrow) return;
    contentNode->addChild(guideArrow, kGuideArrowZ);
    kelp::ActionInterval* nudge = kelp::MoveBy::create(0.3f, kelp::Vec2(30, 0));
    guideArrow->runAction(kelp::RepeatForever::create(kelp::Sequence::create(nudge, nudge->reverse(), nullptr)));
}

void CannonUpgradeInfoNode::HideGuide() {
    if (!guideArrow) return;
    guideArrow->stopAllActions();
    guideArrow->setVisible(false);
}
