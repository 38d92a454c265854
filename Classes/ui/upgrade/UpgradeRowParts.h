#pragma once
// Pieces the in-battle upgrade panels share (and the upgrade-screen rows can
// use): the number labels, the gain caption, and the x10 / x100 groups that
// appear after a double tap.
//
// All nodes are children of the owner's content node; the owner keeps raw
// pointers because they live exactly as long as that node. Main thread only.
#include "core/BigNumInfo.h"
#include "ui/LabelFit.h"
#include "kelp/math/Vec2.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Label;
class Menu;
class Node;
class Sprite;
} // namespace kelp
class VoLableTTF;

namespace upgradeparts {

/// z-orders within a panel's content node.
constexpr int kZBackground = 1027;
constexpr int kZIcon = 1038;
constexpr int kZName = 1048;
constexpr int kZCoinIcon = 1078;
constexpr int kZNumber = 1050;
constexpr int kZCaption = 1048;

constexpr const char* kAffordableImage = "upgradeH.png";
constexpr const char* kTooDearImage = "upgradeG.png";
constexpr const char* kCoinIcon = "main_q_jb.png";
constexpr const char* kAttackIcon = "main_q_sh.png";

/// The button image for a price the wallet does or does not cover.
const char* buttonImageFor(const BigNumInfo& price);
/// The coins cover `price`.
bool canAfford(const BigNumInfo& price);

/// A character-map number label ("num1.png", 28 x 33 cells from the blank)
/// showing the number's display text; null (logged by the engine) when the
/// map is missing.
kelp::Label* createNumberLabel(const BigNumInfo& n, const kelp::Vec2& anchor, const kelp::Vec2& position, float scale);
void setNumber(kelp::Label* label, const BigNumInfo& n);
/// String 278 filled with the number's display text.
std::string gainCaption(const BigNumInfo& gain);
/// A sprite of an atlas frame (or image file); null when neither exists.
kelp::Sprite* createFrameSprite(const char* name, const kelp::Vec2& position, const kelp::Vec2& anchor, float scale);
/// Adds `child` to `parent` at z when both exist.
void addIf(kelp::Node* parent, kelp::Node* child, int z);
/// The shared shrink-to-fit rule (ui/LabelFit.h).
using labelfit::fitWidth;
void showIf(kelp::Node* node, bool visible);

/// Where one more-group sits and how it looks.
struct MoreGroupLayout {
    kelp::Vec2 item; ///< button centre
    int menuZ = 1029;
    kelp::Vec2 gain; ///< caption centre
    kelp::Vec2 coinIcon;
    kelp::Vec2 cost; ///< cost label, anchor (0, 0.5)
    float costScale; ///< the cost's own scale, at most
    float costWidth; ///< room for the cost, to the button's right edge
};

extern const MoreGroupLayout kTenLayout;
extern const MoreGroupLayout kHundredLayout;

/// The x10 or x100 group: button (in its own menu), gain caption, coin icon
/// and cost. Every pointer is null until the group is first shown.
struct MoreGroup {
    kelp::MenuItemSprite* item = nullptr;
    kelp::Menu* menu = nullptr;
    VoLableTTF* gain = nullptr;
    kelp::Sprite* coinIcon = nullptr;
    kelp::Label* cost = nullptr;

    bool exists() const { return item != nullptr; }
    bool isShown() const;
    /// Keeps the caption on the button and the cost beside its coin.
    void fitTexts(const MoreGroupLayout& layout);
    /// Builds the group into `content` at `layout`.
    void create(kelp::Node* content, const MoreGroupLayout& layout, const BigNumInfo& price,
                const BigNumInfo& gainValue, const kelp::MenuItem::Callback& callback);
    /// New image, caption and cost.
    void refresh(const BigNumInfo& price, const BigNumInfo& gainValue);
    void setShown(bool shown);
};

/// The more-group step of a panel refresh (see the panels' ShowMoreUpgrade).
void showMoreGroup(MoreGroup& group, bool refreshOnly, kelp::Node* content, const MoreGroupLayout& layout,
                   const BigNumInfo& price, const BigNumInfo& gainValue, const kelp::MenuItem::Callback& callback);

} // namespace upgradeparts
