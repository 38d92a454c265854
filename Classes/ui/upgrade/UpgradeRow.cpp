/*
 * Builds an upgrade row's picture, labels and x1 button, keeps them in step with the figures, and
 * carries out purchases of 1, 10 or 100 levels. buildRow must run first; after that refreshRow
 * pulls the current figures from offer() and currentValue() and passes the x10 and x100 groups on
 * to ShowMoreUpgrade. A click on a button ends in buy, which reads the price and, if the coins
 * cover it, raises the level through raiseLevels. The labels and buttons hang in contentNode, so
 * sliding that one node moves the whole row.
 */
#include "ui/upgrade/UpgradeRow.h"

#include "media/SoundManager.h"
#include "progress/Purchase.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

using namespace rowparts;

namespace {

constexpr int kUpgradeTag = 10;
constexpr int kAttackIconZ = 1078;

} // namespace

// Asks currentValue() and offer(1) for its first texts, so the row's level and figures have to be
// ready before this runs. A sprite or label that could not be created is skipped and the rest is
// still built.
void UpgradeRow::buildRow(const RowLayout& layout, const std::string& iconFrame, const std::string& name) {
    icon = createFrameSprite(iconFrame.c_str(), layout.icon, kelp::Vec2(0.5f, 0.5f), layout.iconScale);
    addIf(contentNode, icon, kZIcon);
    nameLabel = VoLableTTF::create(name.c_str(), "Arial", 20);
    if (nameLabel) {
        nameLabel->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
        nameLabel->setPosition(kelp::Vec2(38, 39));
        contentNode->addChild(nameLabel, kZName);
    }
    addIf(contentNode, createFrameSprite(kPanelAttackIcon, kelp::Vec2(47, 16), kelp::Vec2(0.5f, 0.5f), 0.7f),
          kAttackIconZ);
    attackLabel = createNumberLabel(currentValue(), kelp::Vec2(0.0f, 0.5f), kelp::Vec2(57, 16), 0.35f);
    addIf(contentNode, attackLabel, kZNumber);

    const UpgradeOffer one = offer(1);
    upgradeItem = createMenuSprite(panelButtonImage(one.price), [this](kelp::Ref* s) { BattleClick(s); });
    if (upgradeItem) {
        upgradeItem->setPosition(kelp::Vec2(137, 27));
        upgradeItem->setTag(kUpgradeTag);
        kelp::Menu* menu = kelp::Menu::create(upgradeItem, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        contentNode->addChild(menu, layout.upgradeMenuZ);
    }
    addIf(contentNode, createFrameSprite(kPanelCoinIcon, kelp::Vec2(112, 35), kelp::Vec2(0.5f, 0.5f), 0.5f),
          kZCoinIcon);
    costLabel = createNumberLabel(one.price, kelp::Vec2(0.0f, 0.5f), kelp::Vec2(118, 35), 0.45f);
    addIf(contentNode, costLabel, kZNumber);
    gainLabel = VoLableTTF::create(gainCaption(one.gain).c_str(), "Arial", 16);
    if (gainLabel) {
        gainLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        gainLabel->setPosition(kelp::Vec2(137, 17));
        contentNode->addChild(gainLabel, kZCaption);
    }
    fitTexts();
}

// The panel is 180 wide. Left: the name from 38 and the attack from 57, up
// to the x1 button (103); right: the x1 button from 103 to 171 (6 to 48
// high) with its coin and price inside its upper half (price from 118) and
// the gain on its lower half, so neither crosses the button's edges.
void UpgradeRow::fitTexts() {
    // The widths follow from the left edges: the name ends by 38 + 62 = 100 and the attack by 57 +
    // 41 = 98, both short of the button at 103. The price ends by 118 + 50 = 168, and the gain,
    // centred on 137, spans 105 to 169.
    fitWidth(nameLabel, 62.0f, 1.0f);
    fitWidth(attackLabel, 41.0f, 0.35f);
    fitWidth(costLabel, 50.0f, 0.45f);
    fitWidth(gainLabel, 64.0f, 1.0f);
    tenGroup.fitTexts(kPanelTenLayout);
    hundredGroup.fitTexts(kPanelHundredLayout);
}

void UpgradeRow::refreshRow() {
    if (!hasOffer()) return;
    const UpgradeOffer one = offer(1);
    const BigNumInfo current = currentValue();
    const bool affordable = canAfford(one.price);
    // Whether the wallet covers the price is compared too, because the button image depends on it.
    // With a price of 500, going from 600 to 700 coins rewrites nothing, while dropping to 400
    // swaps the image though no figure moved.
    if (!shownOne.valid || shownOne.affordable != affordable || !sameBits(shownOne.price, one.price) ||
        !sameBits(shownOne.gain, one.gain) || !sameBits(shownOne.current, current)) {
        shownOne = ShownOne{true, one.price, one.gain, current, affordable};
        if (gainLabel) gainLabel->setString(gainCaption(one.gain));
        setNumber(costLabel, one.price);
        updateSprite(upgradeItem, panelButtonImage(one.price));
        setNumber(attackLabel, current);
    }
    // A row hidden for the tutorial appears once it has something to sell.
    if (affordable) setVisible(true);
    // Stays outside the comparison above, which knows only the x1 price: coins can pass the x10
    // price while the x1 group stays the same.
    ShowMoreUpgrade(true);
    fitTexts();
}

void UpgradeRow::ShowMoreUpgrade(bool refreshOnly) {
    if (!hasOffer()) return;
    const UpgradeOffer ten = offer(10);
    const UpgradeOffer hundred = offer(100);
    showMoreGroup(tenGroup, refreshOnly, contentNode, kPanelTenLayout, ten.price, ten.gain, false,
                  [this](kelp::Ref* s) { BattleTenClick(s); });
    showMoreGroup(hundredGroup, refreshOnly, contentNode, kPanelHundredLayout, hundred.price, hundred.gain, false,
                  [this](kelp::Ref* s) { BattleHundredClick(s); });
}

void UpgradeRow::onHideOrShow(kelp::Ref* /*sender*/) {
    onTouched();
    if (!contentNode) return;
    isExpanded = !isExpanded;
    for (kelp::Node* n : {static_cast<kelp::Node*>(upgradeItem), static_cast<kelp::Node*>(gainLabel),
                          static_cast<kelp::Node*>(costLabel), static_cast<kelp::Node*>(attackLabel)}) {
        showIf(n, isExpanded);
    }
    // The move is relative, so -140 on hiding and +140 on showing cancel out. isExpanded flips at
    // once, before the half-second slide has ended.
    const float dx = isExpanded ? kSlideDistance : -kSlideDistance;
    contentNode->runAction(kelp::MoveBy::create(kSlideSeconds, kelp::Vec2(dx, 0)));
}

void UpgradeRow::BattleClick(kelp::Ref* /*sender*/) { buy(1); }
void UpgradeRow::BattleTenClick(kelp::Ref* /*sender*/) { buy(10); }
void UpgradeRow::BattleHundredClick(kelp::Ref* /*sender*/) { buy(100); }

void UpgradeRow::buy(int levels) {
    if (!hasOffer()) return;
    // The price shown now is the price paid, although the raise moves it.
    const BigNumInfo price = offer(levels).price;
    // Runs before the wallet test, so a tap on a button that is too dear still counts as a touch;
    // the sound and the purchase need enough coins.
    onTouched();
    if (!purchase::coinsCover(price)) return;

    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    noteOneLevelClick();
    purchase::withCoins(price, [this, levels] { raiseLevels(levels); });
}
