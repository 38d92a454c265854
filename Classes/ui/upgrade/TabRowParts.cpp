/*
 * Builds and updates the pieces of a tab row: labels, sprites, the x1 buy button and the x10 and
 * x100 groups. The add functions create a node, place it, hang it on the parent and return it, or
 * null when it could not be made; the set functions accept that null, so callers can pass on their
 * stored pointers unchecked. MoreGroup ties these together: create comes first, then refresh
 * brings captions, price and button image up to date, and setShown switches the whole group.
 * Positions are in the row's own coordinates.
 */
#include "ui/upgrade/TabRowParts.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "ui/LabelFit.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/UpgradeRowParts.h"

#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

namespace tabrow {

// The 120 wide button centred here spans x 264 to 384, which leaves 14 of the 398 wide plate on
// its right.
const kelp::Vec2 kButtonAt(324, 40);
const kelp::Vec2 kButtonCoinAt(308, 59);
const kelp::Vec2 kButtonPriceAt(316, 59);
const kelp::Vec2 kButtonCaptionAt(332, 42);
const kelp::Vec2 kButtonGainAt(332, 24);

// The x10 and x100 buttons are drawn at 0.8 (96 x 46, 17 to 63 high): the
// title and the gain keep inside them, under the price.
const MoreLayout kTenLayout{kelp::Vec2(206, 40), 21, kelp::Vec2(214, 25), kelp::Vec2(214, 39), kelp::Vec2(190, 54),
                            kelp::Vec2(198, 54), 289};
// Each position is the x10 one moved 102 to the left. At 96 wide the x100 button spans x 56 to 152
// and the x10 button 158 to 254, so they clear each other and the x1 button, which starts at 264.
const MoreLayout kHundredLayout{kelp::Vec2(104, 40), 20, kelp::Vec2(112, 25), kelp::Vec2(112, 39), kelp::Vec2(88, 54),
                                kelp::Vec2(96, 54),  290};

namespace {
/// Half the buy button's frame (120 wide) and what a price keeps from its right edge.
constexpr float kButtonHalfWidth = 60.0f;
constexpr float kPriceMargin = 4.0f;
constexpr float kPriceScale = 0.5f;
constexpr float kMoreButtonScale = 0.8f;
constexpr float kMoreCostScale = 0.4f;
// Captions, icon and price have to lie above both groups' menus (z 20 and 21), or the button
// images would cover them.
constexpr int kMoreCaptionZ = 22;
constexpr int kMoreIconZ = 30;
constexpr int kMoreCostZ = 31;
/// The widest title or gain on an x10 / x100 button (centred right of its middle).
constexpr float kMoreTextWidth = 74.0f;
} // namespace

void addRowFrame(kelp::Node* row, const std::string& iconFrame, const std::string& name) {
    if (kelp::Scale9Sprite* plate = createScale9SpriteByImageName("ls_di.png")) {
        plate->setPreferredSize(kelp::Size(398, 77));
        plate->setAnchorPoint(kelp::Vec2(0, 0));
        plate->setPosition(kelp::Vec2(0, 0));
        row->addChild(plate, 0);
    }
    // The z values decide what covers what: row plate 0, name plate 1, icon and name 2.
    addSprite(row, iconFrame.c_str(), kelp::Vec2(42, 37), 1.0f, 2);
    addSprite(row, "di_hui.png", kelp::Vec2(79, 47), 1.0f, 1, kelp::Vec2(0, 0));
    addText(row, name, 20, kelp::Vec2(89, 48), 2, kelp::Vec2(0, 0));
}

VoLableTTF* addText(kelp::Node* parent, const std::string& text, float size, const kelp::Vec2& position, int z,
                    const kelp::Vec2& anchor) {
    VoLableTTF* label = VoLableTTF::create(text.c_str(), "Arial", size);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

void setDescColour(VoLableTTF* label) {
    if (label) label->setTextColor(kelp::Color3B(kDescColour[0], kDescColour[1], kDescColour[2]));
}

void setFitted(VoLableTTF* label, const std::string& text, float maxWidth) {
    if (!label) return;
    // The text goes in first, because the width to be fitted is that of the new text.
    label->setString(text);
    upgradeparts::fitWidth(label, maxWidth, 1.0f);
}

kelp::Label* addNumber(kelp::Node* parent, const std::string& text, const kelp::Vec2& position, float scale, int z,
                       const char* font) {
    kelp::Label* label = VoLableTTF::createWithBMFont(font, text.c_str());
    if (!label) return nullptr;
    // Anchored at the left edge, so a number that grows or is scaled down keeps its start and
    // moves only its right end; the price widths count on this.
    label->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
    label->setPosition(position);
    label->setScale(scale);
    parent->addChild(label, z);
    return label;
}

// 324 + 60 - 316 - 4 = 64. Has to stay below kButtonAt and kButtonPriceAt, since these are
// initialised in the order they stand in the file.
const float kButtonPriceWidth = kButtonAt.x + kButtonHalfWidth - kButtonPriceAt.x - kPriceMargin;

void setFittedNumber(kelp::Label* label, const std::string& text, float maxWidth, float scale) {
    if (!label) return;
    label->setString(text);
    labelfit::fitWidth(label, maxWidth, scale);
}

kelp::Label* addPrice(kelp::Node* parent, const std::string& text, int z) {
    // Created empty and filled by setPrice, so the first price is narrowed by the same rule as
    // later ones.
    kelp::Label* label = addNumber(parent, "", kButtonPriceAt, kPriceScale, z);
    setPrice(label, text);
    return label;
}

void setPrice(kelp::Label* label, const std::string& text) {
    setFittedNumber(label, text, kButtonPriceWidth, kPriceScale);
}

kelp::Label* addLevel(kelp::Node* parent, int level, const kelp::Vec2& position) {
    return addNumber(parent, formatText("lv.%d", level), position, 1.0f, 2, kLevelFont);
}

// The format has to stay the same as in addLevel, or a row's level would change its look on the
// first update.
void setLevel(kelp::Label* label, int level) { setText(label, formatText("lv.%d", level)); }

void setText(kelp::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

kelp::Sprite* addSprite(kelp::Node* parent, const char* frame, const kelp::Vec2& position, float scale, int z,
                        const kelp::Vec2& anchor) {
    kelp::Sprite* s = upgradeparts::createFrameSprite(frame, position, anchor, scale);
    if (s) parent->addChild(s, z);
    return s;
}

kelp::MenuItemSprite* addButton(kelp::Node* parent, bool buyable, const kelp::Vec2& position, int menuZ, int tag,
                                const kelp::MenuItem::Callback& callback) {
    kelp::MenuItemSprite* item = createMenuSprite(buyable ? kBuyImage : kDearImage, callback);
    if (!item) return nullptr;
    item->setPosition(position);
    item->setTag(tag);
    // The null pointer ends the menu's list of items. With the menu at (0, 0), the item's position
    // counts from the parent's origin.
    kelp::Menu* menu = kelp::Menu::create(item, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    parent->addChild(menu, menuZ);
    return item;
}

void setButton(kelp::MenuItemSprite* item, bool buyable, bool disableWhenDear) {
    if (!item) return;
    updateSprite(item, buyable ? kBuyImage : kDearImage);
    // Without the flag the enabled state is left as it was, not switched on.
    if (disableWhenDear) item->setEnabled(buyable);
}

void showIf(kelp::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The menu's flag speaks for the whole group, because setShown switches all the pieces together.
bool MoreGroup::isShown() const { return menu && menu->isVisible(); }

void MoreGroup::create(kelp::Node* row, const MoreLayout& layout, const BigNumInfo& price, const BigNumInfo& gainValue,
                       bool disableWhenDear, const kelp::MenuItem::Callback& callback) {
    item = addButton(row, upgradeparts::canAfford(price), layout.button, layout.menuZ, 0, callback);
    // Without a button nothing else is made: exists() stays false, and refresh and setShown then
    // meet only null pointers.
    if (!item) return;
    item->setScale(kMoreButtonScale);
    menu = dynamic_cast<kelp::Menu*>(item->getParent());
    // addButton only picks the image by price, so the lock on taps has to be set here.
    if (disableWhenDear) item->setEnabled(upgradeparts::canAfford(price));
    gain = addText(row, "", 12, layout.gain, kMoreCaptionZ);
    setFitted(gain, upgradeparts::gainCaption(gainValue), kMoreTextWidth);
    title = addText(row, "", 12, layout.title, kMoreCaptionZ);
    setFitted(title, LoadString(layout.titleString), kMoreTextWidth);
    coinIcon = addSprite(row, kCoinIcon, layout.coinIcon, 0.5f, kMoreIconZ);
    cost = addNumber(row, "", layout.cost, kMoreCostScale, kMoreCostZ);
    // Comes to 52 in both layouts: 206 + 48 - 198 - 4 and 104 + 48 - 96 - 4. Kept in a field
    // because refresh is not given the layout.
    priceWidth = layout.button.x + kButtonHalfWidth * kMoreButtonScale - layout.cost.x - kPriceMargin;
    setFittedNumber(cost, GetBigNumInfoExp(price), priceWidth, kMoreCostScale);
}

void MoreGroup::refresh(const BigNumInfo& price, const BigNumInfo& gainValue, bool disableWhenDear) {
    setButton(item, upgradeparts::canAfford(price), disableWhenDear);
    setFitted(gain, upgradeparts::gainCaption(gainValue), kMoreTextWidth);
    setFittedNumber(cost, GetBigNumInfoExp(price), priceWidth, kMoreCostScale);
}

void MoreGroup::setShown(bool shown) {
    for (kelp::Node* n :
         {static_cast<kelp::Node*>(menu), static_cast<kelp::Node*>(gain), static_cast<kelp::Node*>(title),
          static_cast<kelp::Node*>(coinIcon), static_cast<kelp::Node*>(cost)}) {
        showIf(n, shown);
    }
}

} // namespace tabrow
