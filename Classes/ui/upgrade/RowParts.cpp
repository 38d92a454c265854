/*
 * Builds and updates the nodes of rows that sell something, from single labels to the whole x10 /
 * x100 group. Builders return a raw pointer, null when the node could not be made, and the setters
 * skip a null, so callers chain them without checks. A text is set first and fitted to its room
 * afterwards. Each group is built at its first reveal, then the same nodes are refreshed, hidden
 * and shown again through `showMoreGroup`. Places and looks come from the constant tables, and
 * whether a button looks affordable comes from the wallet at the moment of the call.
 */
#include "ui/upgrade/RowParts.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/Purchase.h"
#include "ui/LabelFit.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"

#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <cstdint>
#include <cstring>

namespace rowparts {

// Row coordinates. Caption and gain are centred at 332, 8 right of the button's middle, so at
// their full 94 units they span 285 to 379, inside the frame's 264 to 384.
const kelp::Vec2 kButtonAt(324, 40);
const kelp::Vec2 kButtonCoinAt(308, 59);
const kelp::Vec2 kButtonPriceAt(316, 59);
const kelp::Vec2 kButtonCaptionAt(332, 42);
const kelp::Vec2 kButtonGainAt(332, 24);

namespace {
/// Half a tab row's buy button frame (120 wide) and what a price keeps from
/// its right edge.
constexpr float kButtonHalfWidth = 60.0f;
constexpr float kPriceMargin = 4.0f;
constexpr float kPriceScale = 0.5f;
constexpr float kTabMoreButtonScale = 0.72f;
/// The room of a tab row's x10 / x100 price, to its button's right edge.
constexpr float tabMorePriceWidth(float buttonX, float costX) {
    // For x10 this gives 214 + 60 * 0.72 - 189 - 4 = 64.2. The x100 group has the same offsets and
    // so the same room: 124 + 43.2 - 99 - 4 = 64.2.
    return buttonX + kButtonHalfWidth * kTabMoreButtonScale - costX - kPriceMargin;
}
} // namespace

// 324 + 60 - 316 - 4 = 64 units. It must stay below the two positions it reads, since constants in
// one source file are initialised in the order they are defined.
const float kButtonPriceWidth = kButtonAt.x + kButtonHalfWidth - kButtonPriceAt.x - kPriceMargin;

// A panel's buttons are 68 wide, a caption keeps 2 units from each edge. A
// tab row's x10 and x100 buttons are drawn at 0.72 (86 x 42): the title and
// the gain keep inside them, under the price.
const MoreLook kPanelMoreLook{.buyImage = kPanelBuyImage,
                              .dearImage = kPanelDearImage,
                              .buttonScale = 1.0f,
                              .buttonTag = kelp::Node::INVALID_TAG,
                              .charMapDigits = true,
                              .coinIcon = kPanelCoinIcon,
                              .captionWidth = 64.0f,
                              .captionZ = kZCaption,
                              .coinZ = kZCoinIcon,
                              .costZ = kZNumber};
// Captions are centred 4 right of the button's middle: the x10 ones span at most 179 to 257, and
// the button ends at 257.2. The z-orders keep captions, coin and cost above both groups' menus, at
// 20 and 21.
const MoreLook kTabMoreLook{.buyImage = kBuyImage,
                            .dearImage = kDearImage,
                            .buttonScale = kTabMoreButtonScale,
                            .buttonTag = 0,
                            .charMapDigits = false,
                            .coinIcon = kCoinIcon,
                            .captionWidth = 78.0f,
                            .captionZ = 22,
                            .coinZ = 30,
                            .costZ = 31};

// The panel is 180 wide and slides: x10 spans 179 to 247, x100 255 to 323.
const MoreLayout kPanelTenLayout{.look = &kPanelMoreLook,
                                 .button = kelp::Vec2(213, 25),
                                 .menuZ = 1029,
                                 .gain = kelp::Vec2(213, 16),
                                 .title = kelp::Vec2(0, 0),
                                 .titleString = 0,
                                 .coinIcon = kelp::Vec2(186, 34),
                                 .cost = kelp::Vec2(192, 34),
                                 .costScale = 0.4f,
                                 .costWidth = 53.0f};
// The cost's room is the button's right edge less the cost's start and the 2 unit margin: 289 + 34
// - 268 - 2 = 53. With `titleString` 0 no title is built and its position is not used.
const MoreLayout kPanelHundredLayout{.look = &kPanelMoreLook,
                                     .button = kelp::Vec2(289, 25),
                                     .menuZ = 1028,
                                     .gain = kelp::Vec2(289, 16),
                                     .title = kelp::Vec2(0, 0),
                                     .titleString = 0,
                                     .coinIcon = kelp::Vec2(262, 34),
                                     .cost = kelp::Vec2(268, 34),
                                     .costScale = 0.4f,
                                     .costWidth = 53.0f};
// A tab row's x100 and x10 buttons (86 x 42 at 0.72) sit side by side in the
// row's lower half, 81 to 167 and 171 to 257, clear of the name ribbon above
// them and of the x1 button from 264.
const MoreLayout kTenLayout{.look = &kTabMoreLook,
                            .button = kelp::Vec2(214, 23),
                            .menuZ = 21,
                            .gain = kelp::Vec2(218, 9),
                            .title = kelp::Vec2(218, 21),
                            .titleString = 289,
                            .coinIcon = kelp::Vec2(182, 35),
                            .cost = kelp::Vec2(189, 35),
                            .costScale = 0.35f,
                            .costWidth = tabMorePriceWidth(214, 189)};
const MoreLayout kHundredLayout{.look = &kTabMoreLook,
                                .button = kelp::Vec2(124, 23),
                                .menuZ = 20,
                                .gain = kelp::Vec2(128, 9),
                                .title = kelp::Vec2(128, 21),
                                .titleString = 290,
                                .coinIcon = kelp::Vec2(92, 35),
                                .cost = kelp::Vec2(99, 35),
                                .costScale = 0.35f,
                                .costWidth = tabMorePriceWidth(124, 99)};

namespace {
constexpr float kMoreCaptionFont = 11.0f;
constexpr float kMoreCoinScale = 0.5f;
} // namespace

// ---- the wallet --------------------------------------------------------------

bool canAfford(const BigNumInfo& price) { return purchase::coinsCover(price); }

// memcpy rather than std::bit_cast: the browser toolchain's library has none.
bool sameBits(const BigNumInfo& a, const BigNumInfo& b) {
    // Compares raw bits instead of using ==. For a floating-point value this makes a NaN equal to
    // itself, so it cannot force a rewrite at every refresh, while 0.0 and -0.0 count as different
    // and cost one needless rewrite. Equal amounts split differently between value and base also
    // count as different.
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a.value, sizeof x);
    std::memcpy(&y, &b.value, sizeof y);
    return x == y && a.base == b.base;
}

// The answer holds only for the coins of this moment, so a panel has to ask again after each coin
// change.
const char* panelButtonImage(const BigNumInfo& price) { return canAfford(price) ? kPanelBuyImage : kPanelDearImage; }

// The loaded string is itself the format, so every wording of it needs a placeholder that takes
// the number's text.
std::string gainCaption(const BigNumInfo& gain) { return formatText(LoadString(278), GetBigNumInfoExp(gain)); }

// ---- labels and sprites ------------------------------------------------------

VoLableTTF* addText(kelp::Node* parent, const std::string& text, float size, const kelp::Vec2& position, int z,
                    const kelp::Vec2& anchor) {
    // The parent is used without a check and must exist. Only the label itself may be missing.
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
    // The text goes in before the fit because the fit depends on the new text's width. Full scale
    // 1.0 is passed each time, so a short text after a long one does not inherit the smaller
    // scale.
    label->setString(text);
    fitWidth(label, maxWidth, 1.0f);
}

kelp::Label* addNumber(kelp::Node* parent, const std::string& text, const kelp::Vec2& position, float scale, int z,
                       const char* font) {
    kelp::Label* label = VoLableTTF::createWithBMFont(font, text.c_str());
    if (!label) return nullptr;
    // Anchored at its left edge, a longer number grows to the right and keeps its distance from
    // the coin icon before it.
    label->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
    label->setPosition(position);
    label->setScale(scale);
    parent->addChild(label, z);
    return label;
}

void setFittedNumber(kelp::Label* label, const std::string& text, float maxWidth, float scale) {
    if (!label) return;
    label->setString(text);
    fitWidth(label, maxWidth, scale);
}

kelp::Label* addPrice(kelp::Node* parent, const std::string& text, int z) {
    // Created empty and filled through `setPrice`, so the first price is fitted by the same rule
    // as later ones. At scale 0.5 the 64 units hold a text up to 128 units wide before it has to
    // shrink.
    kelp::Label* label = addNumber(parent, "", kButtonPriceAt, kPriceScale, z);
    setPrice(label, text);
    return label;
}

void setPrice(kelp::Label* label, const std::string& text) {
    setFittedNumber(label, text, kButtonPriceWidth, kPriceScale);
}

kelp::Label* createNumberLabel(const BigNumInfo& n, const kelp::Vec2& anchor, const kelp::Vec2& position, float scale) {
    // Cells follow the character codes from the blank on: the blank is 32 and '0' is 48, so '0' is
    // found 16 cells after the first.
    kelp::Label* label = kelp::Label::createWithCharMap("num1.png", 28, 33, ' ');
    if (!label) return nullptr;
    label->setString(GetBigNumInfoExp(n));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setScale(scale);
    return label;
}

// Leaves the scale alone, so a longer number simply gets wider. Where room is tight,
// `setFittedNumber` is the one to use.
void setNumber(kelp::Label* label, const BigNumInfo& n) {
    if (label) label->setString(GetBigNumInfoExp(n));
}

kelp::Label* addLevel(kelp::Node* parent, int level, const kelp::Vec2& position) {
    return addNumber(parent, formatText("lv.%d", level), position, 1.0f, 2, kLevelFont);
}

// Changes the text but not the scale. A row that narrowed its level label must fit it again when
// the level gains a digit, as `MoreUpgradeRow::layOutTexts` does.
void setLevel(kelp::Label* label, int level) { setText(label, formatText("lv.%d", level)); }

void setText(kelp::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

kelp::Sprite* createFrameSprite(const char* name, const kelp::Vec2& position, const kelp::Vec2& anchor, float scale) {
    kelp::Sprite* s = createSpriteByImageName(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(position);
    s->setScale(scale);
    return s;
}

kelp::Sprite* addSprite(kelp::Node* parent, const char* frame, const kelp::Vec2& position, float scale, int z,
                        const kelp::Vec2& anchor) {
    kelp::Sprite* s = createFrameSprite(frame, position, anchor, scale);
    if (s) parent->addChild(s, z);
    return s;
}

// Lets the result of a create call that may have failed be passed straight on.
void addIf(kelp::Node* parent, kelp::Node* child, int z) {
    if (parent && child) parent->addChild(child, z);
}

void showIf(kelp::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// ---- a tab row ---------------------------------------------------------------

void addRowFrame(kelp::Node* row, const std::string& iconFrame, const std::string& name) {
    // The plate's lower left corner is the row's origin, so the positions used for a row are
    // measured inside these 398 x 77 units. Without the image the row goes on with no plate.
    if (kelp::Scale9Sprite* plate = createScale9SpriteByImageName("ls_di.png")) {
        plate->setPreferredSize(kelp::Size(398, 77));
        plate->setAnchorPoint(kelp::Vec2(0, 0));
        plate->setPosition(kelp::Vec2(0, 0));
        plate->setName(kRowPlateName);
        row->addChild(plate, 0);
    }
    // Icon and name are at z 2, over the ribbon at 1 and the plate at 0.
    addSprite(row, iconFrame.c_str(), kelp::Vec2(42, 37), 1.0f, 2);
    addSprite(row, "di_hui.png", kelp::Vec2(79, 47), 1.0f, 1, kelp::Vec2(0, 0));
    addText(row, name, 20, kelp::Vec2(89, 48), 2, kelp::Vec2(0, 0));
}

namespace {

// Gives the item a menu of its own at (0, 0), so `position` is in the parent's coordinates. Only
// the item is returned; its menu is reached through `getParent()`, and `MoreGroup::create` depends
// on that. Without an image no menu is made either.
kelp::MenuItemSprite* addLookButton(kelp::Node* parent, const char* image, const kelp::Vec2& position, int menuZ,
                                    int tag, const kelp::MenuItem::Callback& callback) {
    kelp::MenuItemSprite* item = createMenuSprite(image, callback);
    if (!item) return nullptr;
    item->setPosition(position);
    if (tag != kelp::Node::INVALID_TAG) item->setTag(tag);
    // The null ends the variable-length list of items.
    kelp::Menu* menu = kelp::Menu::create(item, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    parent->addChild(menu, menuZ);
    return item;
}

} // namespace

kelp::MenuItemSprite* addButton(kelp::Node* parent, bool buyable, const kelp::Vec2& position, int menuZ, int tag,
                                const kelp::MenuItem::Callback& callback) {
    // `buyable` picks the image only. A button that must refuse taps while too dear also needs
    // `setButton` with `disableWhenDear`, as `PurchaseMainCannonBattleItem::init` does.
    return addLookButton(parent, buyable ? kBuyImage : kDearImage, position, menuZ, tag, callback);
}

void setButton(kelp::MenuItemSprite* item, bool buyable, bool disableWhenDear) {
    if (!item) return;
    updateSprite(item, buyable ? kBuyImage : kDearImage);
    // Without the flag the enabled state is not touched, so an item disabled by an earlier call
    // stays disabled. Pass the same flag for a given button each time.
    if (disableWhenDear) item->setEnabled(buyable);
}

// ---- the x10 / x100 group ------------------------------------------------------

bool MoreGroup::isShown() const { return menu && menu->isVisible(); }

// Call it only while `exists()` is false. A second call would overwrite the pointers and leave the
// first set of nodes in the parent, with nothing to hide or update them.
void MoreGroup::create(kelp::Node* parent, const MoreLayout& layout, const BigNumInfo& price,
                       const BigNumInfo& gainValue, bool disableWhenDear, const kelp::MenuItem::Callback& callback) {
    const MoreLook& look = *layout.look;
    const bool buyable = canAfford(price);
    item = addLookButton(parent, buyable ? look.buyImage : look.dearImage, layout.button, layout.menuZ, look.buttonTag,
                         callback);
    // Without a button nothing else is built and `exists()` stays false, so the next reveal tries
    // again.
    if (!item) return;
    if (look.buttonScale != 1.0f) item->setScale(look.buttonScale);
    // The cast holds because `addLookButton` puts the item directly into a `Menu`. The group's
    // visibility is read from this menu, not from the item.
    menu = static_cast<kelp::Menu*>(item->getParent());
    if (disableWhenDear) item->setEnabled(buyable);
    gain = addText(parent, "", kMoreCaptionFont, layout.gain, look.captionZ);
    setFitted(gain, gainCaption(gainValue), look.captionWidth);
    if (layout.titleString != 0) {
        title = addText(parent, "", kMoreCaptionFont, layout.title, look.captionZ);
        setFitted(title, LoadString(layout.titleString), look.captionWidth);
    }
    coinIcon = addSprite(parent, look.coinIcon, layout.coinIcon, kMoreCoinScale, look.coinZ);
    if (look.charMapDigits) {
        // `createNumberLabel` leaves the label without a parent, so it is added here, while
        // `addNumber` in the other branch adds its own.
        cost = createNumberLabel(price, kelp::Vec2(0.0f, 0.5f), layout.cost, layout.costScale);
        addIf(parent, cost, look.costZ);
    } else {
        cost = addNumber(parent, "", layout.cost, layout.costScale, look.costZ);
    }
    // Both kinds of label get their fitted text here.
    setFittedNumber(cost, GetBigNumInfoExp(price), layout.costWidth, layout.costScale);
    // Recorded so that a refresh with the same figures can return at once.
    shown = Shown{true, price, gainValue, buyable};
}

void MoreGroup::refresh(const MoreLayout& layout, const BigNumInfo& price, const BigNumInfo& gainValue,
                        bool disableWhenDear) {
    const MoreLook& look = *layout.look;
    const bool buyable = canAfford(price);
    // Affordability is compared as well as the figures: when coins rise from 90 to 110 against a
    // price of 100, price and gain stay the same but the button must change. The early return
    // relies on no other code writing these texts.
    if (shown.valid && shown.buyable == buyable && sameBits(shown.price, price) && sameBits(shown.gain, gainValue))
        return;
    shown = Shown{true, price, gainValue, buyable};
    if (item) {
        updateSprite(item, buyable ? look.buyImage : look.dearImage);
        if (disableWhenDear) item->setEnabled(buyable);
    }
    // The title is not rewritten, since its string does not depend on the figures.
    setFitted(gain, gainCaption(gainValue), look.captionWidth);
    setFittedNumber(cost, GetBigNumInfoExp(price), layout.costWidth, layout.costScale);
}

// Sets no text, only widths, and so also covers the title and a refresh that returned early.
// `showMoreGroup` calls it even for a group not yet built, so `fitWidth` has to accept null
// labels.
void MoreGroup::fitTexts(const MoreLayout& layout) {
    fitWidth(gain, layout.look->captionWidth, 1.0f);
    fitWidth(title, layout.look->captionWidth, 1.0f);
    fitWidth(cost, layout.costWidth, layout.costScale);
}

// The parameter hides the member of the same name. The record of what the texts say is therefore
// untouched, and stays valid while the group is hidden.
void MoreGroup::setShown(bool shown) {
    // The button is not listed because hiding its menu hides it too. The casts give the list a
    // single element type.
    for (kelp::Node* n :
         {static_cast<kelp::Node*>(menu), static_cast<kelp::Node*>(gain), static_cast<kelp::Node*>(title),
          static_cast<kelp::Node*>(coinIcon), static_cast<kelp::Node*>(cost)}) {
        showIf(n, shown);
    }
}

void showMoreGroup(MoreGroup& group, bool refreshOnly, kelp::Node* parent, const MoreLayout& layout,
                   const BigNumInfo& price, const BigNumInfo& gainValue, bool disableWhenDear,
                   const kelp::MenuItem::Callback& callback) {
    // An existing group is refreshed even while hidden, and before it is shown, so it never
    // reappears with an old price.
    if (group.exists()) {
        group.refresh(layout, price, gainValue, disableWhenDear);
        if (!refreshOnly && !group.isShown()) group.setShown(true);
    } else if (!refreshOnly && parent) {
        // The callback is taken only here, and those passed by later calls are dropped. Whatever
        // it captures must live as long as the button; the rows capture themselves, and the button
        // is their child.
        group.create(parent, layout, price, gainValue, disableWhenDear, callback);
    }
    group.fitTexts(layout);
}

} // namespace rowparts
