#pragma once
// Pieces every row of the upgrade screen's tabs is built from: the 398 x 77
// row plate, text and number labels, the buy button with its affordable and
// too-dear images, and the x10 / x100 group that a double tap reveals.
//
// Every helper tolerates a missing frame or font (the node is then left out
// and the pointer stays null), so a damaged resource costs a picture, never
// the screen. Main thread only.
#include "core/BigNumInfo.h"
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

namespace tabrow {

constexpr const char* kBuyImage = "an_h.png";
constexpr const char* kDearImage = "an_hui.png";
constexpr const char* kCoinIcon = "q_jb.png";
constexpr const char* kAttackIcon = "q_sh.png";
constexpr const char* kCrystalIcon = "q_sw.png";
constexpr const char* kNumberFont = "Images/Font/num1.fnt";
constexpr const char* kLevelFont = "Images/Font/num4.fnt";
constexpr const char* kClickSound = "Sound/ogg/click.ogg";
/// The colour of a row's second line (descriptions, skill texts).
constexpr unsigned char kDescColour[3] = {56, 135, 201};

/// The x1 button of a row and what is written on it. The frame is 120 x 58
/// (11 to 69 high at the button's place): the price sits on its top edge,
/// the caption and the gain inside its drawn body, above its lower edge.
extern const kelp::Vec2 kButtonAt;
extern const kelp::Vec2 kButtonCoinAt;
extern const kelp::Vec2 kButtonPriceAt;
extern const kelp::Vec2 kButtonCaptionAt;
extern const kelp::Vec2 kButtonGainAt;
/// The widest caption or gain the button holds (centred right of its middle).
constexpr float kButtonTextWidth = 94.0f;
/// The widest second line of a row (a description from x 80), up to the button.
constexpr float kSecondLineWidth = 178.0f;

/// Row plate, icon, name plate and name: what every row starts with.
void addRowFrame(kelp::Node* row, const std::string& iconFrame, const std::string& name);
/// An "Arial" label; anchor (0.5, 0.5) unless given.
VoLableTTF* addText(kelp::Node* parent, const std::string& text, float size, const kelp::Vec2& position, int z,
                    const kelp::Vec2& anchor = kelp::Vec2(0.5f, 0.5f));
void setDescColour(VoLableTTF* label);
/// Sets a text and narrows it to `maxWidth` when it is wider.
void setFitted(VoLableTTF* label, const std::string& text, float maxWidth);
/// Room for the x1 button's price, from kButtonPriceAt to the button's right edge.
extern const float kButtonPriceWidth;
/// The x1 button's price: a bitmap number at kButtonPriceAt, scale 0.5, or
/// smaller when a long amount would run past the button (ui/LabelFit.h).
kelp::Label* addPrice(kelp::Node* parent, const std::string& text, int z);
void setPrice(kelp::Label* label, const std::string& text);
/// Sets a number label's text at `scale`, narrowed to `maxWidth` when wider.
void setFittedNumber(kelp::Label* label, const std::string& text, float maxWidth, float scale);
/// A bitmap-font number label, anchor (0, 0.5).
kelp::Label* addNumber(kelp::Node* parent, const std::string& text, const kelp::Vec2& position, float scale, int z,
                       const char* font = kNumberFont);
/// "lv.%d" in the level font at (87, 30).
kelp::Label* addLevel(kelp::Node* parent, int level, const kelp::Vec2& position = kelp::Vec2(87, 30));
void setLevel(kelp::Label* label, int level);
void setText(kelp::Label* label, const std::string& text);
kelp::Sprite* addSprite(kelp::Node* parent, const char* frame, const kelp::Vec2& position, float scale, int z,
                        const kelp::Vec2& anchor = kelp::Vec2(0.5f, 0.5f));
/// A menu item of the buy or too-dear image in its own menu at (0, 0).
kelp::MenuItemSprite* addButton(kelp::Node* parent, bool buyable, const kelp::Vec2& position, int menuZ, int tag,
                                const kelp::MenuItem::Callback& callback);
/// New image; with `disableWhenDear` the item also takes taps only when buyable.
void setButton(kelp::MenuItemSprite* item, bool buyable, bool disableWhenDear);
void showIf(kelp::Node* node, bool visible);

/// Where an x10 or x100 group of a tab row sits.
struct MoreLayout {
    kelp::Vec2 button;
    int menuZ;
    kelp::Vec2 gain;
    kelp::Vec2 title;
    kelp::Vec2 coinIcon;
    kelp::Vec2 cost;
    int titleString;
};
extern const MoreLayout kTenLayout;
extern const MoreLayout kHundredLayout;

/// The x10 or x100 group: button, gain and title captions, coin icon and
/// price. Null until first shown.
struct MoreGroup {
    kelp::MenuItemSprite* item = nullptr;
    kelp::Menu* menu = nullptr;
    VoLableTTF* gain = nullptr;
    VoLableTTF* title = nullptr;
    kelp::Sprite* coinIcon = nullptr;
    kelp::Label* cost = nullptr;
    float priceWidth = 0; ///< room for the price, to the button's right edge

    bool exists() const { return item != nullptr; }
    bool isShown() const;
    void create(kelp::Node* row, const MoreLayout& layout, const BigNumInfo& price, const BigNumInfo& gainValue,
                bool disableWhenDear, const kelp::MenuItem::Callback& callback);
    void refresh(const BigNumInfo& price, const BigNumInfo& gainValue, bool disableWhenDear);
    void setShown(bool shown);
};

} // namespace tabrow
