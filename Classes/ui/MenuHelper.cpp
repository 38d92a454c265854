/*
 * Builds menu items and swaps their normal image, along two parallel paths: plain sprites and
 * 9-slice sprites. The overloads that take a name resolve it to a sprite first and then call the
 * overload that takes the node. The 9-slice path also sets the content size before the item gets
 * the sprite.
 */
#include "ui/MenuHelper.h"

#include "kelp/base/Log.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"

namespace {

// Null when the cache has no such frame, which is how both callers know to try a file instead.
kelp::SpriteFrame* frameNamed(const char* name) {
    return kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

} // namespace

kelp::Sprite* createSpriteByImageName(const char* name) {
    if (!name || !*name) {
        kelp::log("createSpriteByImageName: no name");
        return nullptr;
    }
    if (kelp::SpriteFrame* frame = frameNamed(name)) return kelp::Sprite::createWithSpriteFrame(frame);
    return kelp::Sprite::create(name);
}

kelp::Scale9Sprite* createScale9SpriteByImageName(const char* name) {
    if (!name || !*name) {
        kelp::log("createScale9SpriteByImageName: no name");
        return nullptr;
    }
    if (kelp::SpriteFrame* frame = frameNamed(name)) return kelp::Scale9Sprite::createWithSpriteFrame(frame);
    return kelp::Scale9Sprite::create(name);
}

kelp::MenuItemSprite* createMenuSprite(kelp::Node* sprite, const kelp::MenuItem::Callback& callback) {
    return kelp::MenuItemSprite::create(sprite, nullptr, callback);
}

kelp::MenuItemSprite* createMenuSprite(kelp::Node* normal, kelp::Node* selected,
                                       const kelp::MenuItem::Callback& callback) {
    return kelp::MenuItemSprite::create(normal, selected, callback);
}

kelp::MenuItemSprite* createMenuSprite(const char* imageName, const kelp::MenuItem::Callback& callback) {
    return createMenuSprite(createSpriteByImageName(imageName), callback);
}

kelp::MenuItemSprite* createMenuScale9Sprite(kelp::Scale9Sprite* sprite, const kelp::MenuItem::Callback& callback,
                                             const kelp::Size& size) {
    // Without a sprite there is no item, so a caller must check the result before using it.
    if (!sprite) return nullptr;
    sprite->setContentSize(size);
    return kelp::MenuItemSprite::create(sprite, nullptr, callback);
}

kelp::MenuItemSprite* createMenuScale9Sprite(const char* imageName, const kelp::MenuItem::Callback& callback,
                                             const kelp::Size& size) {
    return createMenuScale9Sprite(createScale9SpriteByImageName(imageName), callback, size);
}

void updateSprite(kelp::MenuItemSprite* item, kelp::Node* sprite) {
    if (item && sprite) item->setNormalImage(sprite);
}

void updateSprite(kelp::MenuItemSprite* item, const char* imageName) {
    // A null item is caught before a sprite is built for nothing; a null sprite is dropped by the
    // overload called here, so the item keeps its old image.
    if (item) updateSprite(item, createSpriteByImageName(imageName));
}

void updateScale9Sprite(kelp::MenuItemSprite* item, kelp::Scale9Sprite* sprite, const kelp::Size& size) {
    if (!item || !sprite) return;
    // The size comes from the caller on each swap, not from the image being replaced.
    sprite->setContentSize(size);
    item->setNormalImage(sprite);
}

void updateScale9Sprite(kelp::MenuItemSprite* item, const char* imageName, const kelp::Size& size) {
    if (item) updateScale9Sprite(item, createScale9SpriteByImageName(imageName), size);
}

kelp::Vec2 getNodeOffset(kelp::Node* node, const kelp::Vec2& p) {
    if (!node) return kelp::Vec2::ZERO;
    const kelp::Vec2& anchor = node->getAnchorPoint();
    const kelp::Size& size = node->getContentSize();
    // For a 100 by 40 node anchored at (0.5, 0.5), p = (1, 0) gives (50, -20). The node's own
    // scale is not applied.
    return kelp::Vec2((p.x - anchor.x) * size.width, (p.y - anchor.y) * size.height);
}
