/*
 * Builds sprite frames and manages the reference each one holds on its texture. The creators all
 * end in initWithTexture, which stores the geometry unchecked and leaves the texture to
 * setTexture; the destructor gives the reference back.
 */
#include "kelp/textures/SpriteFrame.h"

#include "kelp/app/Director.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

namespace kelp {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->initWithTexture(texture, rect, rotated, offset, originalSize);
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return nullptr;
    return createWithTexture(tex, rect);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    setTexture(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* f = createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
    f->name_ = name_;
    // Density is not an argument of createWithTexture; without this line a frame of density 2
    // would clone as 1.
    f->density_ = density_;
    return f;
}

// Null is accepted and leaves the frame without a texture. The new texture is retained before the
// old one is released, so nothing that release frees can take it along.
void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

} // namespace kelp
