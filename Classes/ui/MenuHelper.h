#pragma once
// Free functions that turn sprites into tappable menu items and swap their
// images. An "image" name is an atlas frame name when the frame cache has
// that frame, otherwise an image file. Items get the activation callback;
// the menus deliver it when a tap ends on the item.
#include "kelp/ui/MenuItem.h"

namespace kelp {
class Node;
class Scale9Sprite;
class Sprite;
} // namespace kelp

/// A sprite of an atlas frame, or of an image file; null (logged) when neither exists.
kelp::Sprite* createSpriteByImageName(const char* name);
/// The same as a 9-slice sprite.
kelp::Scale9Sprite* createScale9SpriteByImageName(const char* name);

kelp::MenuItemSprite* createMenuSprite(kelp::Node* sprite, const kelp::MenuItem::Callback& callback);
kelp::MenuItemSprite* createMenuSprite(kelp::Node* normal, kelp::Node* selected,
                                       const kelp::MenuItem::Callback& callback);
kelp::MenuItemSprite* createMenuSprite(const char* imageName, const kelp::MenuItem::Callback& callback);
kelp::MenuItemSprite* createMenuScale9Sprite(kelp::Scale9Sprite* sprite, const kelp::MenuItem::Callback& callback,
                                             const kelp::Size& size);
kelp::MenuItemSprite* createMenuScale9Sprite(const char* imageName, const kelp::MenuItem::Callback& callback,
                                             const kelp::Size& size);

/// The item's normal image becomes `sprite` (nothing for null).
void updateSprite(kelp::MenuItemSprite* item, kelp::Node* sprite);
void updateSprite(kelp::MenuItemSprite* item, const char* imageName);
void updateScale9Sprite(kelp::MenuItemSprite* item, kelp::Scale9Sprite* sprite, const kelp::Size& size);
void updateScale9Sprite(kelp::MenuItemSprite* item, const char* imageName, const kelp::Size& size);

/// From the node's anchor point to normalised point p of its content box, in points.
kelp::Vec2 getNodeOffset(kelp::Node* node, const kelp::Vec2& p);
