#pragma once
// The pieces every row that sells something is built from, the two in-battle
// panels and the upgrade screen's tab rows alike: text and number labels,
// sprites, the buy button with its affordable and too-dear images, the row
// plate, and the x10 / x100 group that a double tap reveals. The panels and
// the tabs differ only in look (frames, fonts, sizes, z-orders): a panel
// constant is named kPanel..., the tab rows' constants have no prefix.
//
// Every helper tolerates a missing frame or font (the node is then left out
// and the pointer stays null), so a damaged resource costs a picture, never
// the screen. The nodes live exactly as long as the row or content node they
// were added to, so the rows keep raw pointers. Main thread only.
#include "core/BigNumInfo.h"
#include "ui/LabelFit.h"
#include "kelp/math/Geometry.h"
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

namespace rowparts {

// ---- the tab rows' look ----------------------------------------------------
constexpr const char* kBuyImage = "an_h.png";
constexpr const char* kDearImage = "an_hui.png";
constexpr const char* kCoinIcon = "q_jb.png";
constexpr const char* kAttackIcon = "q_sh.png";
constexpr const char* kCrystalIcon = "q_sw.png";
constexpr const char* kNumberFont = "Images/Font/num1.fnt";
constexpr const char* kLevelFont = "Images/Font/num4.fnt";
/// The colour of a row's second line (descriptions, skill texts).
constexpr unsigned char kDescColour[3] = {56, 135, 201};

/// The x1 button of a tab row and what is written on it. The frame is
/// 120 x 58 (11 to 69 high at the button's place): the price sits on its top
/// edge, the caption and the gain inside its drawn body, above its lower edge.
extern const kelp::Vec2 kButtonAt;
extern const kelp::Vec2 kButtonCoinAt;
extern const kelp::Vec2 kButtonPriceAt;
extern const kelp::Vec2 kButtonCaptionAt;
extern const kelp::Vec2 kButtonGainAt;
/// The widest caption or gain the button holds (centred right of its middle).
constexpr float kButtonTextWidth = 94.0f;
/// The widest second line of a row (a description from x 80), up to the button.
constexpr float kSecondLineWidth = 178.0f;

// ---- the panels' look ------------------------------------------------------
/// z-orders within a panel's content node.
constexpr int kZBackground = 1027;
constexpr int kZIcon = 1038;
constexpr int kZName = 1048;
constexpr int kZCoinIcon = 1078;
constexpr int kZNumber = 1050;
constexpr int kZCaption = 1048;

constexpr const char* kPanelBuyImage = "upgradeH.png";
constexpr const char* kPanelDearImage = "upgradeG.png";
constexpr const char* kPanelCoinIcon = "main_q_jb.png";
constexpr const char* kPanelAttackIcon = "main_q_sh.png";

// ---- the wallet --------------------------------------------------------------
/// The coins cover `price`.
bool canAfford(const BigNumInfo& price);
/// The same amount to the bit: the same text on a label.
bool sameBits(const BigNumInfo& a, const BigNumInfo& b);
/// A panel's button image for a price the wallet does or does not cover.
const char* panelButtonImage(const BigNumInfo& price);
/// String 278 filled with the number's display text.
std::string gainCaption(const BigNumInfo& gain);

// ---- labels and sprites ------------------------------------------------------
/// An "Arial" label added to `parent`; anchor (0.5, 0.5) unless given.
VoLableTTF* addText(kelp::Node* parent, const std::string& text, float size, const kelp::Vec2& position, int z,
                    const kelp::Vec2& anchor = kelp::Vec2(0.5f, 0.5f));
void setDescColour(VoLableTTF* label);
/// Sets a text and narrows it to `maxWidth` when it is wider.
void setFitted(VoLableTTF* label, const std::string& text, float maxWidth);
/// The shared shrink-to-fit rule (ui/LabelFit.h).
using labelfit::fitWidth;
/// A bitmap-font number label added to `parent`, anchor (0, 0.5).
kelp::Label* addNumber(kelp::Node* parent, const std::string& text, const kelp::Vec2& position, float scale, int z,
                       const char* font = kNumberFont);
/// Room for a tab row's x1 price, from kButtonPriceAt to the button's right edge.
extern const float kButtonPriceWidth;
/// A tab row's x1 price: a bitmap number at kButtonPriceAt, scale 0.5, or
/// smaller when a long amount would run past the button.
kelp::Label* addPrice(kelp::Node* parent, const std::string& text, int z);
void setPrice(kelp::Label* label, const std::string& text);
/// Sets a number label's text at `scale`, narrowed to `maxWidth` when wider.
void setFittedNumber(kelp::Label* label, const std::string& text, float maxWidth, float scale);
/// A character-map number label ("num1.png", 28 x 33 cells from the blank,
/// the panels' digits) showing the number's display text, not added
/// anywhere; null (logged by the engine) when the map is missing.
kelp::Label* createNumberLabel(const BigNumInfo& n, const kelp::Vec2& anchor, const kelp::Vec2& position, float scale);
void setNumber(kelp::Label* label, const BigNumInfo& n);
/// "lv.%d" in the level font at (87, 30).
kelp::Label* addLevel(kelp::Node* parent, int level, const kelp::Vec2& position = kelp::Vec2(87, 30));
void setLevel(kelp::Label* label, int level);
void setText(kelp::Label* label, const std::string& text);
/// A sprite of an atlas frame (or image file), not added anywhere; null when
/// neither exists.
kelp::Sprite* createFrameSprite(const char* name, const kelp::Vec2& position, const kelp::Vec2& anchor, float scale);
/// The same, added to `parent` at z.
kelp::Sprite* addSprite(kelp::Node* parent, const char* frame, const kelp::Vec2& position, float scale, int z,
                        const kelp::Vec2& anchor = kelp::Vec2(0.5f, 0.5f));
/// Adds `child` to `parent` at z when both exist.
void addIf(kelp::Node* parent, kelp::Node* child, int z);
void showIf(kelp::Node* node, bool visible);

// ---- a tab row ---------------------------------------------------------------
/// The name of a row's plate (opaque in its middle: the screen leaves out
/// the panel under it).
inline constexpr const char* kRowPlateName = "rowPlate";
/// Row plate, icon, name plate and name: what every tab row starts with.
void addRowFrame(kelp::Node* row, const std::string& iconFrame, const std::string& name);
/// A menu item of the buy or too-dear image in its own menu at (0, 0).
kelp::MenuItemSprite* addButton(kelp::Node* parent, bool buyable, const kelp::Vec2& position, int menuZ, int tag,
                                const kelp::MenuItem::Callback& callback);
/// New image; with `disableWhenDear` the item also takes taps only when buyable.
void setButton(kelp::MenuItemSprite* item, bool buyable, bool disableWhenDear);

// ---- the x10 / x100 group ------------------------------------------------------
/// How a row's x10 / x100 groups look: the panels' or the tab rows'.
struct MoreLook {
    const char* buyImage;
    const char* dearImage;
    float buttonScale;
    int buttonTag; ///< Node::INVALID_TAG: left as created
    /// The cost in the panels' character map (createNumberLabel), else in
    /// the tab rows' bitmap font (addNumber).
    bool charMapDigits;
    const char* coinIcon;
    float captionWidth; ///< the widest gain caption or title on the button
    int captionZ;
    int coinZ;
    int costZ;
};
extern const MoreLook kPanelMoreLook;
extern const MoreLook kTabMoreLook;

/// Where one x10 or x100 group sits, in its look.
struct MoreLayout {
    const MoreLook* look;
    kelp::Vec2 button; ///< button centre
    int menuZ;
    kelp::Vec2 gain; ///< caption centre
    kelp::Vec2 title;
    int titleString; ///< 0: no title
    kelp::Vec2 coinIcon;
    kelp::Vec2 cost; ///< anchor (0, 0.5)
    float costScale;
    float costWidth; ///< room for the cost, to the button's right edge
};
extern const MoreLayout kPanelTenLayout;
extern const MoreLayout kPanelHundredLayout;
extern const MoreLayout kTenLayout;
extern const MoreLayout kHundredLayout;

/// The x10 or x100 group: button (in its own menu), gain caption, title,
/// coin icon and cost. Every pointer is null until the group is first shown.
struct MoreGroup {
    kelp::MenuItemSprite* item = nullptr;
    kelp::Menu* menu = nullptr;
    VoLableTTF* gain = nullptr;
    VoLableTTF* title = nullptr;
    kelp::Sprite* coinIcon = nullptr;
    kelp::Label* cost = nullptr;
    /// What the texts and the button's image show now: a refresh that would
    /// write the same leaves them (the rows refresh on every coin change).
    struct Shown {
        bool valid = false;
        BigNumInfo price, gain;
        bool buyable = false;
    } shown;

    bool exists() const { return item != nullptr; }
    bool isShown() const;
    /// Builds the group into `parent` at `layout`.
    void create(kelp::Node* parent, const MoreLayout& layout, const BigNumInfo& price, const BigNumInfo& gainValue,
                bool disableWhenDear, const kelp::MenuItem::Callback& callback);
    /// New image, caption and cost.
    void refresh(const MoreLayout& layout, const BigNumInfo& price, const BigNumInfo& gainValue, bool disableWhenDear);
    /// Keeps the caption and title on the button and the cost beside its coin.
    void fitTexts(const MoreLayout& layout);
    void setShown(bool shown);
};

/// One group's step of a row's ShowMoreUpgrade: refreshed when it exists,
/// shown or built unless `refreshOnly`, fitted.
void showMoreGroup(MoreGroup& group, bool refreshOnly, kelp::Node* parent, const MoreLayout& layout,
                   const BigNumInfo& price, const BigNumInfo& gainValue, bool disableWhenDear,
                   const kelp::MenuItem::Callback& callback);

} // namespace rowparts
