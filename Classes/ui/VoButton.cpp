/*
 * A menu item that shows one image for all its states and answers presses by scaling itself. The
 * create() overloads funnel into the longest one, which makes the image, initialises the item with
 * it and then adds the caption. Extra labels and sprites can be attached later as children; the
 * latest bitmap-font label and text sprite are remembered so that their content can be changed.
 * Setters for a part that is absent change nothing.
 */
#include "ui/VoButton.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"

namespace {

constexpr float kPressScale = 0.9f;
constexpr float kPressTime = 0.5f;

// The tag lets a later press or release find and stop this scale without disturbing other actions
// on the button.
kelp::Action* pressScale(float to) {
    kelp::Action* a = kelp::EaseElasticOut::create(kelp::ScaleTo::create(kPressTime, to));
    a->setTag(VoButton::kPressActionTag);
    return a;
}

} // namespace

// The size matters just for the 9-slice form; a plain sprite keeps the size of its frame. Returns
// null when the sprite cannot be made.
kelp::Node* VoButton::makeImage(const char* frameName, bool scale9, const kelp::Size& size) {
    const std::string name = frameName ? frameName : "";
    if (scale9) {
        kelp::Scale9Sprite* s = kelp::Scale9Sprite::createWithSpriteFrameName(name);
        if (s) s->setPreferredSize(size);
        return s;
    }
    return kelp::Sprite::createWithSpriteFrameName(name);
}

VoButton* VoButton::create(const char* frameName, const Callback& callback) { return create(frameName, "", callback); }

VoButton* VoButton::create(const char* frameName, const char* text, const Callback& callback) {
    return create(frameName, text, callback, false, kelp::Size(0, 0));
}

VoButton* VoButton::create(const char* frameName, const char* text, const Callback& callback, bool scale9,
                           const kelp::Size& size) {
    kelp::Node* image = makeImage(frameName, scale9, size);
    if (!image) {
        kelp::log("VoButton: image %s missing", frameName ? frameName : "");
        return nullptr;
    }
    auto* button = new VoButton();
    if (!button->initWithNormalSprite(image, image, image, callback)) {
        delete button;
        return nullptr;
    }
    // Comes after the images are set, because the caption's box is taken from the button's bounds.
    button->initWithText(text);
    button->autorelease();
    return button;
}

void VoButton::initWithText(const char* text) {
    const kelp::Size box = getBoundingBox().size;
    textLabel = kelp::Label::createWithSystemFont(text ? text : "", "Marker Felt", 28, box,
                                                  kelp::TextHAlignment::CENTER, kelp::TextVAlignment::CENTER);
    if (textLabel) {
        textLabel->setColor(kelp::Color3B(255, 255, 255));
        textLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        // The casts drop the fraction: a button 75 wide puts the caption's centre at x 37, not
        // 37.5.
        textLabel->setPosition(kelp::Vec2(static_cast<float>(static_cast<int>(box.width * 0.5f)),
                                          static_cast<float>(static_cast<int>(box.height * 0.5f))));
        addChild(textLabel, 1);
    }
    bmFontLabel = nullptr;
    textSprite = nullptr;
}

void VoButton::selected() {
    if (!isEnabled()) return;
    kelp::MenuItemSprite::selected();
    // Without this stop, a quick tap would leave the press and release scales running together and
    // pulling towards different values. The new scale starts from wherever the old one had got to,
    // so there is no jump.
    stopActionByTag(kPressActionTag);
    runAction(pressScale(kPressScale));
}

void VoButton::unselected() {
    if (!isEnabled()) return;
    kelp::MenuItemSprite::unselected();
    stopActionByTag(kPressActionTag);
    runAction(pressScale(1.0f));
}

void VoButton::setImage(const char* frameName, bool scale9, const kelp::Size& size) {
    // A missing frame keeps the working image rather than the placeholder.
    const bool known = frameName && kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // The frame is looked up before anything is built, so an unknown name ends in the log line
    // below and the three state images stay as they were.
    kelp::Node* image = known ? makeImage(frameName, scale9, size) : nullptr;
    if (!image) {
        kelp::log("VoButton::setImage: image %s missing", frameName ? frameName : "");
        return;
    }
    // All three states must be given the new node; otherwise a pressed or disabled button would
    // still refer to the old image.
    setNormalImage(image);
    setSelectedImage(image);
    setDisabledImage(image);
}

void VoButton::setText(const char* text) {
    if (textLabel) textLabel->setString(text ? text : "");
}

void VoButton::setTextColor(const kelp::Color3B& color) {
    if (textLabel) textLabel->setColor(color);
}

void VoButton::setTextPos(const kelp::Vec2& position) {
    if (textLabel) textLabel->setPosition(position);
}

void VoButton::setFontSize(float size) {
    if (textLabel) textLabel->setSystemFontSize(size);
}

void VoButton::setTextHorizontalAlignment(kelp::TextHAlignment alignment) {
    if (textLabel) textLabel->setHorizontalAlignment(alignment);
}

void VoButton::setTextImage(const char* frameName) {
    if (!textSprite) {
        kelp::log("VoButton::setTextImage: no text sprite");
        return;
    }
    textSprite->setSpriteFrame(frameName ? frameName : "");
}

void VoButton::runMenuAction(kelp::Action* action) {
    // Runs on the image, not on the button, so the caption, which is the button's own child, does
    // not take part.
    if (action && getNormalImage()) getNormalImage()->runAction(action);
}

void VoButton::addNode(kelp::Node* node, const kelp::Vec2& position) {
    if (!node) return;
    node->setPosition(position);
    // Same z-order as the caption, so attached nodes are drawn at its level, above the button's
    // image at a lower order.
    addChild(node, 1);
}

void VoButton::addNode(kelp::Node* node, const kelp::Vec2& position, int tag) {
    if (!node) return;
    node->setPosition(position);
    addChild(node, 1, tag);
}

void VoButton::addLblBMFont(kelp::Label* label, const kelp::Vec2& position) {
    // Passing null forgets the earlier label without removing it from the button;
    // setBMFontCString() then has no effect.
    bmFontLabel = label;
    addNode(label, position);
}

void VoButton::setBMFontCString(const char* text) {
    if (bmFontLabel) bmFontLabel->setString(text ? text : "");
}

void VoButton::addScale9Sprite(const char* frameName, const kelp::Vec2& position, const kelp::Size& size, int zOrder) {
    // The sprite is not stored in a field, so setTextImage() does not reach it.
    kelp::Scale9Sprite* s = kelp::Scale9Sprite::createWithSpriteFrameName(frameName ? frameName : "");
    if (!s) return;
    s->setPreferredSize(size);
    s->setPosition(position);
    addChild(s, zOrder);
}

void VoButton::addTextSprite(const char* frameName, const kelp::Vec2& position) {
    addTextSprite(frameName, position, kTextSpriteTag);
}

void VoButton::addTextSprite(const char* frameName, const kelp::Vec2& position, int tag) {
    kelp::Sprite* s = kelp::Sprite::createWithSpriteFrameName(frameName ? frameName : "");
    // On failure the earlier text sprite stays the current one. On success the new sprite becomes
    // the one setTextImage() re-frames, and any earlier one remains a child.
    if (!s) return;
    textSprite = s;
    addNode(s, position, tag);
}
