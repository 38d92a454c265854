#pragma once
// The game's button: a sprite menu item whose normal, selected and disabled
// images are one and the same node, with a caption and a springy press
// feedback instead of a second image. Pressing shrinks it towards 0.9 and
// releasing springs it back to 1.0 (0.5 s, elastic-out); the second scale
// replaces the first. A disabled button does neither.
#include "kelp/ui/Label.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Action;
class Sprite;
} // namespace kelp

class VoButton : public kelp::MenuItemSprite {
public:
    /// Tag of the running press scale.
    static constexpr int kPressActionTag = static_cast<int>(0xc0c05002u);
    /// Tag of the sprite added by addTextSprite without a tag.
    static constexpr int kTextSpriteTag = 300;

    static VoButton* create(const char* frameName, const Callback& callback);
    static VoButton* create(const char* frameName, const char* text, const Callback& callback);
    /// The image is a 9-slice sprite of the frame at `size` when `scale9`,
    /// else a plain sprite; null (logged) when the frame is missing.
    static VoButton* create(const char* frameName, const char* text, const Callback& callback, bool scale9,
                            const kelp::Size& size);

    /// The caption: "Marker Felt" 28, white, centred in a box of the
    /// button's size, its centre on the whole-point middle of the button.
    void initWithText(const char* text);

    void selected() override;
    void unselected() override;

    /// A new image built as create() builds it, for all three states.
    void setImage(const char* frameName, bool scale9, const kelp::Size& size);

    void setText(const char* text);
    void setTextColor(const kelp::Color3B& color);
    void setTextPos(const kelp::Vec2& position);
    void setFontSize(float size);
    void setTextHorizontalAlignment(kelp::TextHAlignment alignment);
    /// Re-frames the text sprite (added by addTextSprite).
    void setTextImage(const char* frameName);

    /// Runs the action on the button's image.
    void runMenuAction(kelp::Action* action);

    void addNode(kelp::Node* node, const kelp::Vec2& position);
    void addNode(kelp::Node* node, const kelp::Vec2& position, int tag);
    void addLblBMFont(kelp::Label* label, const kelp::Vec2& position);
    void setBMFontCString(const char* text);
    void addScale9Sprite(const char* frameName, const kelp::Vec2& position, const kelp::Size& size, int zOrder);
    void addTextSprite(const char* frameName, const kelp::Vec2& position);
    void addTextSprite(const char* frameName, const kelp::Vec2& position, int tag);

    kelp::Label* getTextLabel() const { return textLabel; }
    kelp::Label* getBMFontLabel() const { return bmFontLabel; }
    kelp::Sprite* getTextSprite() const { return textSprite; }

protected:
    static kelp::Node* makeImage(const char* frameName, bool scale9, const kelp::Size& size);

    kelp::Label* textLabel = nullptr;   ///< child
    kelp::Label* bmFontLabel = nullptr; ///< child, may be null
    kelp::Sprite* textSprite = nullptr; ///< child, may be null
};
