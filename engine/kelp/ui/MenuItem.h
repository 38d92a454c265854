#pragma once
// Tappable items for a Menu. The menu drives the three hooks: selected() when
// a touch goes down on the item (or moves back onto it), unselected() when
// it moves off, ends or is cancelled, and activate() when a touch ends over
// it. Subclasses override the hooks (press feedback) and call the base.
// A disabled item is never selected or activated.
//
// Items ignore nothing of the node geometry: the touch area is the item's
// content box, and the anchor point defaults to the middle.
#include "kelp/scene/Node.h"
#include <functional>
#include <string>

namespace kelp {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(const Callback& callback = nullptr);
    MenuItem();
    bool initWithCallback(const Callback& callback);

    /// Calls the callback with this item as the sender (only while enabled).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setCallback(const Callback& callback) { callback_ = callback; }

    /// The touch area in the parent's space (the bounding box).
    Rect rect() const { return getBoundingBox(); }
    /// Whether a world-space point lies on the item's content box.
    bool containsWorldPoint(const Vec2& world) const;

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// An item shown by up to three nodes: normal, selected and disabled. Any
/// node serves (sprites, 9-slice sprites, labels); the same node may be given
/// for several states. The item's size is the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    /// Replacing an image keeps the others; the old node leaves the item.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normal_ = nullptr; // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

/// MenuItemSprite from image files or atlas frame names. Null (logged) when
/// the normal image is missing; a missing selected/disabled image is left out.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const Callback& callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, const Callback& callback);
    static MenuItemImage* createWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, const Callback& callback);
};

/// An item showing a label (any node); pressing scales it up a little.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const Callback& callback = nullptr);
    bool initWithLabel(Node* label, const Callback& callback);
    Node* getLabel() const { return label_; }
    void setLabel(Node* label);
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    Node* label_ = nullptr;
    float originalScale_ = 1.0f;
    Color3B colorBackup_ = Color3B::WHITE;
    Color3B disabledColor_ = Color3B(126, 126, 126);
};

} // namespace kelp
