/*
 * Creates and updates the small parts of an upgrade panel: number labels, gain captions, frame
 * sprites and the x10 and x100 groups. A panel drives a group through showMoreGroup, which builds
 * it on the first call that is not refresh-only and from then on rewrites the same nodes. Each
 * helper that takes a node accepts null, so a missing image costs one part and not the panel.
 * Affordability is read from the wallet at the moment of the call, so button images go stale until
 * the next refresh.
 */
#include "ui/upgrade/UpgradeRowParts.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/Purchase.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"

#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

namespace upgradeparts {

// The buttons are 68 wide: x10 spans 179 to 247, x100 255 to 323.
const MoreGroupLayout kTenLayout{
    kelp::Vec2(213, 25), 1029, kelp::Vec2(213, 18), kelp::Vec2(184, 36), kelp::Vec2(191, 38), 0.4f, 54.0f};
// The x10 layout moved 76 to the right. The price starts at 267 and may take 54, ending at 321, 2
// units inside the button's edge at 323; for x10 it is 191 + 54 = 245 against 247.
const MoreGroupLayout kHundredLayout{
    kelp::Vec2(289, 25), 1028, kelp::Vec2(289, 18), kelp::Vec2(260, 36), kelp::Vec2(267, 36), 0.4f, 54.0f};

namespace {
// Applies only at creation; fitTexts then works from the layout's costScale, so a new size has to
// be set there as well.
constexpr float kMoreCostScale = 0.4f;
/// A caption on a 68-wide button keeps 2 units from each edge.
constexpr float kButtonTextWidth = 64.0f;
constexpr float kMoreGainFont = 12.0f;
constexpr float kCoinIconScale = 0.5f;
} // namespace

bool canAfford(const BigNumInfo& price) { return purchase::coinsCover(price); }

const char* buttonImageFor(const BigNumInfo& price) { return canAfford(price) ? kAffordableImage : kTooDearImage; }

// The map's cells start at the blank, so the text may use only characters that have a cell in the
// image.
kelp::Label* createNumberLabel(const BigNumInfo& n, const kelp::Vec2& anchor, const kelp::Vec2& position, float scale) {
    kelp::Label* label = kelp::Label::createWithCharMap("num1.png", 28, 33, ' ');
    if (!label) return nullptr;
    label->setString(GetBigNumInfoExp(n));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setScale(scale);
    return label;
}

void setNumber(kelp::Label* label, const BigNumInfo& n) {
    if (label) label->setString(GetBigNumInfoExp(n));
}

std::string gainCaption(const BigNumInfo& gain) { return formatText(LoadString(278), GetBigNumInfoExp(gain)); }

kelp::Sprite* createFrameSprite(const char* name, const kelp::Vec2& position, const kelp::Vec2& anchor, float scale) {
    kelp::Sprite* s = createSpriteByImageName(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(position);
    s->setScale(scale);
    return s;
}

void addIf(kelp::Node* parent, kelp::Node* child, int z) {
    if (parent && child) parent->addChild(child, z);
}

void showIf(kelp::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

bool MoreGroup::isShown() const { return menu && menu->isVisible(); }

// The callback is stored once and refresh never replaces it, so it should look up its price when
// clicked instead of capturing one.
void MoreGroup::create(kelp::Node* content, const MoreGroupLayout& layout, const BigNumInfo& price,
                       const BigNumInfo& gainValue, const kelp::MenuItem::Callback& callback) {
    item = createMenuSprite(buttonImageFor(price), callback);
    // With no button every pointer stays null and exists() stays false, so the next call that is
    // not refresh-only tries again.
    if (!item) return;
    item->setPosition(layout.item);
    menu = kelp::Menu::create(item, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    content->addChild(menu, layout.menuZ);

    gain = VoLableTTF::create(gainCaption(gainValue).c_str(), "Arial", kMoreGainFont);
    if (gain) {
        gain->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        gain->setPosition(layout.gain);
    }
    addIf(content, gain, kZCaption);
    coinIcon = createFrameSprite(kCoinIcon, layout.coinIcon, kelp::Vec2(0.5f, 0.5f), kCoinIconScale);
    addIf(content, coinIcon, kZCoinIcon);
    cost = createNumberLabel(price, kelp::Vec2(0.0f, 0.5f), layout.cost, kMoreCostScale);
    addIf(content, cost, kZNumber);
}

void MoreGroup::fitTexts(const MoreGroupLayout& layout) {
    fitWidth(gain, kButtonTextWidth, 1.0f);
    fitWidth(cost, layout.costWidth, layout.costScale);
}

// Leaves visibility alone, so a hidden group keeps current figures and is right when shown again.
void MoreGroup::refresh(const BigNumInfo& price, const BigNumInfo& gainValue) {
    updateSprite(item, buttonImageFor(price));
    if (gain) gain->setString(gainCaption(gainValue));
    setNumber(cost, price);
}

void MoreGroup::setShown(bool shown) {
    // Hides the menu and not just the button, since isShown() reads the menu's visibility.
    showIf(menu, shown);
    showIf(gain, shown);
    showIf(coinIcon, shown);
    showIf(cost, shown);
}

// A refresh-only call never builds or reveals a group: a hidden one is updated and stays hidden,
// and one not yet built stays unbuilt. In that last case fitTexts still runs, with null labels.
void showMoreGroup(MoreGroup& group, bool refreshOnly, kelp::Node* content, const MoreGroupLayout& layout,
                   const BigNumInfo& price, const BigNumInfo& gainValue, const kelp::MenuItem::Callback& callback) {
    if (group.exists()) {
        group.refresh(price, gainValue);
        if (!refreshOnly && !group.isShown()) group.setShown(true);
    } else if (!refreshOnly && content) {
        group.create(content, layout, price, gainValue, callback);
    }
    group.fitTexts(layout);
}

} // namespace upgradeparts
