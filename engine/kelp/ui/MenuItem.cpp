/*
 * Keeps the press, enable and callback state of tappable items and shows it through child nodes.
 * The sprite item works out from two flags which of its nodes is visible, and the image item only
 * builds those nodes from names. The label item shows the same states by scaling itself and
 * recolouring its label. The size comes from the normal image or the label, and it is also the
 * touch area.
 */
#include "kelp/ui/MenuItem.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"

namespace kelp {

// ---- MenuItem -----------------------------------------------------------------

MenuItem::MenuItem() {
    // The middle anchor makes a scaled item grow evenly on all sides. What is seen are child
    // nodes, so colour and opacity set on the item have to cascade to reach them.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// A new node starts with one reference, which autorelease() hands to the pool, so the caller must
// add or retain the item to keep it.
MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new MenuItem();
    if (item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const Callback& callback) {
    if (!Node::init()) return false;
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    // Calling an empty std::function throws, so an item without a callback stops here.
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (a dialog closing itself).
    RefPtr<MenuItem> keep(this);
    // Run from a copy: the callback may call setCallback(), which would otherwise destroy the
    // function while it is running.
    Callback cb = callback_;
    cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    // The test runs in the item's own space, so it stays exact for a rotated item, where the box
    // from rect() is larger than the item.
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// ---- MenuItemSprite ---------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    if (!normal) {
        log("MenuItemSprite: no normal image");
        return false;
    }
    if (!initWithCallback(callback)) return false;
    // Normal goes first. If the same node is passed again for another state, replaceImage() finds
    // it already a child and only records it in the slot.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts `image` in one slot and takes the old node out of the item once no slot names it. The slot
// is overwritten before that test: with node A as normal and selected, setting selected to B still
// finds A in normal_ and keeps it. A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    Node* old = slot;
    slot = image;
    if (old && old != normal_ && old != selectedImage_ && old != disabled_) removeChild(old, true);
    if (image && image->getParent() != this) {
        // The old parent may hold the last reference, so one is kept until addChild() takes its
        // own.
        RefPtr<Node> keep(image);
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) return; // an item always has a normal image
    replaceImage(normal_, image);
    setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // An item disabled without a disabled image shows the normal one, even while pressed.
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    // The same node may fill several slots: decide once per node.
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---- MenuItemImage ------------------------------------------------------------------

namespace {
template <class Make>
MenuItemImage* makeImageItem(Make make, const std::string& normal, const std::string& selected,
                             const std::string& disabled, const MenuItem::Callback& callback) {
    Node* n = make(normal);
    if (!n) {
        log("MenuItemImage: normal image \"%s\" missing", normal.c_str());
        return nullptr;
    }
    // An empty name means the state has no image, and so does a null from `make`; the item then
    // falls back to the normal image.
    Node* s = selected.empty() ? nullptr : make(selected);
    Node* d = disabled.empty() ? nullptr : make(disabled);
    auto* item = new MenuItemImage();
    if (item->initWithNormalSprite(n, s, d, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}
} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const Callback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const Callback& callback) {
    return makeImageItem([](const std::string& f) -> Node* { return Sprite::create(f); }, normalFile, selectedFile,
                         disabledFile, callback);
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normal, const std::string& selected,
                                                         const std::string& disabled, const Callback& callback) {
    return makeImageItem([](const std::string& f) -> Node* { return Sprite::createWithSpriteFrameName(f); }, normal,
                         selected, disabled, callback);
}

// ---- MenuItemLabel --------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback) {
    auto* item = new MenuItemLabel();
    if (item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback) {
    if (!label) {
        log("MenuItemLabel: no label");
        return false;
    }
    if (!initWithCallback(callback)) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (!label || label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    RefPtr<Node> keep(label);
    if (label->getParent()) label->removeFromParentAndCleanup(false);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    // Only the first press records the scale. A repeated selected() would otherwise take the
    // enlarged one: 1.0 gives 1.2, then 1.44.
    if (!selected_) originalScale_ = getScaleX();
    MenuItem::selected();
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    // Without a press before it, originalScale_ may be out of date and would overwrite a scale set
    // elsewhere.
    if (selected_) setScale(originalScale_);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Also protects the backup: disabling twice would store the grey as the label's own colour.
    if (enabled_ == enabled) return;
    if (label_) {
        if (!enabled) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace kelp
