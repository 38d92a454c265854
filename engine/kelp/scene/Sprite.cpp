/*
 * Turns a rectangle of a texture into one coloured quad in the node's own space and hands it to
 * the renderer, whole or cut into a grid. The factories find a texture or frame and run an init
 * method; that sets the texture and then the rectangle, from which content size, corner positions,
 * texture coordinates and colours are worked out into quad_. Later setters redo just the parts
 * they affect. Offset and density have to be in place before setTextureRect, which divides by the
 * density. Drawing transforms a copy, so quad_ stays in node space.
 */
#include "kelp/scene/Sprite.h"

#include "kelp/scene/CoveredRect.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelp {

namespace {
// Hands back an autoreleased object, so a caller that wants to keep it has to retain it. After a
// failed init the object is deleted directly.
template <class T, class... Args>
T* makeSprite(Args&&... args) {
    auto* s = new T();
    if (s->initWithTexture(std::forward<Args>(args)...)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
} // namespace

Sprite* Sprite::create() {
    auto* s = new Sprite();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& filename) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return nullptr; // the cache logged the file
    return createWithTexture(tex);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return nullptr;
    return createWithTexture(tex, rect, false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite::createWithTexture: null texture");
        return nullptr;
    }
    Size s = texture->getContentSize();
    return makeSprite<Sprite>(texture, Rect(0, 0, s.width, s.height), false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("Sprite::createWithTexture: null texture");
        return nullptr;
    }
    return makeSprite<Sprite>(texture, rect, rotated);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite::createWithSpriteFrame: null frame");
        return nullptr;
    }
    auto* s = new Sprite();
    if (s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        // A damaged or missing atlas must not take the game down with it, and
        // a magenta square is seen at once where nothing would not be.
        static std::set<std::string> reported;
        // insert().second is true the first time a name is seen, so asking again gives another
        // placeholder but no second log line.
        if (reported.insert(frameName).second)
            log("Sprite: no sprite frame named '%s'; showing a placeholder", frameName.c_str());
        return createPlaceholder();
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createPlaceholder() {
    static const char* const kKey = "<placeholder>";
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache->getTextureForKey(kKey);
    if (!texture) {
        constexpr int kSide = 16;
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[(y * kSide + x) * 4];
                // Squares are 4 pixels wide: at x = 5, y = 2 the sum is 1 + 0, odd, so the pixel
                // gets the second colour, (255, 64, 64).
                const bool light = ((x / 4) + (y / 4)) % 2 == 0;
                p[0] = 255;
                p[1] = light ? 0 : 64;
                p[2] = light ? 255 : 64;
                p[3] = 255;
            }
        Image image;
        // With alpha 255 everywhere, premultiplied and plain colours are equal, so the pixels can
        // be marked premultiplied without conversion.
        if (image.initWithRawData(rgba.data(), kSide, kSide, true)) texture = cache->addImage(&image, kKey);
    }
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite::Sprite() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }

// Gives back the references taken in setTexture and setSpriteFrame.
Sprite::~Sprite() {
    if (texture_) texture_->release();
    if (frame_) frame_->release();
}

// No texture and an empty rectangle are a valid state: draw() returns early until both a texture
// and a positive size are set.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

// Flips, offset and density go back to neutral before the rectangle is applied, so a sprite
// initialised again does not keep the shift or scale of an earlier frame.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    flippedX_ = flippedY_ = false;
    unflippedOffset_ = Vec2::ZERO;
    density_ = 1.0f;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

// Works in two passes: the first resets the sprite with the bare rectangle at density 1, the
// second retains the frame and applies its offset, density and untrimmed size.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return false;
    Size s = tex->getContentSize();
    return initWithTexture(tex, Rect(0, 0, s.width, s.height), false);
}

// The new texture is retained before the old one is released, in case the old one holds the last
// other reference to it. The rectangle stays, so its coordinates are worked out again for the new
// page size.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    updateTexCoords();
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!tex) return;
    setTexture(tex);
    Size s = tex->getContentSize();
    // An earlier frame's offset and density must not shift or scale a plain image. The flips are
    // kept.
    unflippedOffset_ = Vec2::ZERO;
    density_ = 1.0f;
    setTextureRect(Rect(0, 0, s.width, s.height));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// Sizes come in as pixels and the content size is stored in design units: 100 x 60 at density 2
// gives 50 x 30. It has to be set before updateQuadGeometry, which centres the picture in it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(Size(untrimmedSize.width / density_, untrimmedSize.height / density_));
    updateQuadGeometry();
    updateTexCoords();
    updateColor();
}

// Centres the trimmed picture in the content box and shifts it by the frame's offset. With density
// 2, content 50 x 30, an 80 x 40 rectangle and offset (6, -4), the picture is 40 x 20 and starts
// at (3 + 5, -2 + 5) = (8, 3). Flipped in x it starts at -3 + 5 = 2, leaving the same gap on the
// other side.
void Sprite::updateQuadGeometry() {
    Vec2 rel(unflippedOffset_.x / density_, unflippedOffset_.y / density_);
    if (flippedX_) rel.x = -rel.x;
    if (flippedY_) rel.y = -rel.y;
    const float w = rect_.size.width / density_, h = rect_.size.height / density_;
    offsetPosition_.x = rel.x + (contentSize_.width - w) / 2;
    offsetPosition_.y = rel.y + (contentSize_.height - h) / 2;
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    const float x2 = x1 + w, y2 = y1 + h;
    quad_.bl.vertices = Vec3(x1, y1, 0);
    quad_.br.vertices = Vec3(x2, y1, 0);
    quad_.tl.vertices = Vec3(x1, y2, 0);
    quad_.tr.vertices = Vec3(x2, y2, 0);
}

// Divides the pixel rectangle by the page size; a missing or zero-sized texture leaves the old
// coordinates and avoids dividing by zero. The page's y runs down while node y runs up, so the
// bottom corners take the larger value.
void Sprite::updateTexCoords() {
    if (!texture_ || texture_->getPixelsWide() == 0 || texture_->getPixelsHigh() == 0) return;
    const float W = float(texture_->getPixelsWide()), H = float(texture_->getPixelsHigh());
    const Rect& r = rect_;
    if (!rectRotated_) {
        float l = r.origin.x / W, rt = (r.origin.x + r.size.width) / W;
        float t = r.origin.y / H, b = (r.origin.y + r.size.height) / H;
        quad_.bl.texCoords = {l, b};
        quad_.br.texCoords = {rt, b};
        quad_.tl.texCoords = {l, t};
        quad_.tr.texCoords = {rt, t};
    } else {
        // Stored turned 90 degrees clockwise: the footprint is height x width
        // and the upright top-left corner sits at the footprint's top-right.
        float l = r.origin.x / W, rt = (r.origin.x + r.size.height) / W;
        // For an upright 64 x 32 picture at (32, 16) on a 256 x 128 page, the footprint is 32 x
        // 64: x runs from 0.125 to 0.25 and y from 0.125 to 0.625.
        float t = r.origin.y / H, b = (r.origin.y + r.size.width) / H;
        quad_.tl.texCoords = {rt, t};
        quad_.tr.texCoords = {rt, b};
        quad_.bl.texCoords = {l, t};
        quad_.br.texCoords = {l, b};
    }
    // The corners were computed afresh above, so these swaps do not add up over repeated calls,
    // and they work on rotated frames too.
    if (flippedX_) {
        std::swap(quad_.tl.texCoords, quad_.tr.texCoords);
        std::swap(quad_.bl.texCoords, quad_.br.texCoords);
    }
    if (flippedY_) {
        std::swap(quad_.tl.texCoords, quad_.bl.texCoords);
        std::swap(quad_.tr.texCoords, quad_.br.texCoords);
    }
}

// Writes one colour to all four corners. The multiplication is done in int and the division drops
// the fraction: 200 at opacity 128 becomes 25600 / 255 = 100.
void Sprite::updateColor() {
    Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    if (opacityModifyRGB_) {
        c.r = static_cast<uint8_t>(c.r * displayedOpacity_ / 255);
        c.g = static_cast<uint8_t>(c.g * displayedOpacity_ / 255);
        c.b = static_cast<uint8_t>(c.b * displayedOpacity_ / 255);
    }
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame != frame_) {
        frame->retain();
        if (frame_) frame_->release();
        frame_ = frame;
    }
    // Both values feed the size and position sums in setTextureRect, so they are stored first.
    // This part also runs when the same frame is set again, which restores it after a change of
    // rectangle.
    unflippedOffset_ = frame->getOffset();
    density_ = frame->getDensity();
    if (frame->getTexture() != texture_) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite::setSpriteFrame: no sprite frame named '%s'", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// frame_ may no longer match after setTexture or setTextureRect, so it is returned only while it
// still describes the picture. Otherwise each call builds a new frame, which is not stored;
// multiplying by the density turns the content size back into pixels.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_ && isFrameDisplayed(frame_)) return frame_;
    SpriteFrame* f =
        SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, unflippedOffset_,
                                       Size(contentSize_.width * density_, contentSize_.height * density_));
    f->setDensity(density_);
    return f;
}

// Compares the contents rather than the pointer, so another frame object with the same values
// counts as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    return frame->getTexture() == texture_ && frame->getRect() == rect_ && frame->isRotated() == rectRotated_ &&
           frame->getOffset() == unflippedOffset_ && frame->getDensity() == density_;
}

// The geometry mirrors a trimmed frame's offset and the coordinates mirror the picture; doing one
// alone would misplace or misdraw it.
void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    updateQuadGeometry();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    updateQuadGeometry();
    updateTexCoords();
}

// updateColor reads the displayed values, so in this and the next three methods the Node call has
// to come first.
void Sprite::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    updateColor();
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    updateColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

// Moves x and y of a copy; z, colours and texture coordinates pass through unchanged.
V3F_C4B_T2F_Quad Sprite::getTransformedQuad(const AffineTransform& t) const {
    V3F_C4B_T2F_Quad q = quad_;
    auto tr = [&](V3F_C4B_T2F& v) {
        Vec2 p = t.apply(Vec2(v.vertices.x, v.vertices.y));
        v.vertices.x = p.x;
        v.vertices.y = p.y;
    };
    tr(q.bl);
    tr(q.br);
    tr(q.tl);
    tr(q.tr);
    return q;
}

// Zero and negative counts become 1. Going back to 1 x 1 empties the scratch buffers, as draw()
// then uses the plain quad.
void Sprite::setGrid(int columns, int rows) {
    gridColumns_ = std::clamp(columns, 1, 128);
    gridRows_ = std::clamp(rows, 1, 128);
    if (gridColumns_ == 1 && gridRows_ == 1) {
        gridQuads_ = {};
        gridRow_ = {};
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    V3F_C4B_T2F_Quad q = getTransformedQuad(transform);
    if (renderer.hides(q)) return;
    QuadCommand cmd;
    cmd.texture = texture_;
    cmd.program = program_;
    cmd.blend = blend_;
    // This points at a local, and later perhaps at gridQuads_, which the next grid draw
    // overwrites, so the pointer must not be kept beyond this call.
    cmd.quads = &q;
    cmd.quadCount = 1;
    if (gridColumns_ > 1 || gridRows_ > 1) {
        const int cols = gridColumns_, rows = gridRows_;
        // Compared once here rather than at each grid point.
        const bool oneColour = q.bl.colors == q.br.colors && q.bl.colors == q.tl.colors && q.bl.colors == q.tr.colors;
        // One row of grid points at a time, each shared by the cells above and below it.
        gridRow_.resize(static_cast<size_t>(cols + 1) * 2);
        // Pointers are taken after the resize, which may move the storage. With 4 columns a row
        // has 5 points, so `above` starts at index 5 of 10.
        V3F_C4B_T2F* below = gridRow_.data();
        V3F_C4B_T2F* above = below + cols + 1;
        auto fillRow = [&](V3F_C4B_T2F* row, int r) {
            const float t = static_cast<float>(r) / static_cast<float>(rows);
            for (int c = 0; c <= cols; ++c)
                row[c] = quadPoint(q, static_cast<float>(c) / static_cast<float>(cols), t, oneColour);
        };
        // Room for the case where no cell is left out; k counts the cells really filled.
        gridQuads_.resize(static_cast<size_t>(cols) * static_cast<size_t>(rows));
        // The cells' own corners, to leave out those the covered rectangle holds whole.
        const float lx0 = std::min(quad_.bl.vertices.x, quad_.tr.vertices.x);
        const float lx1 = std::max(quad_.bl.vertices.x, quad_.tr.vertices.x);
        const float ly0 = std::min(quad_.bl.vertices.y, quad_.tr.vertices.y);
        const float ly1 = std::max(quad_.bl.vertices.y, quad_.tr.vertices.y);
        const bool anyCovered = covered_.size.width > 0 && covered_.size.height > 0;
        // Tested in the sprite's own space, against quad_ and not the transformed q. With a quad
        // from 0 to 100 in 4 columns and a cover from x = 25 to 80, the cells 25..50 and 50..75
        // pass in x, while 75..100 sticks out and is drawn.
        auto cellCovered = [&](int c, int r) {
            if (!anyCovered) return false;
            const float x0 = lx0 + (lx1 - lx0) * static_cast<float>(c) / static_cast<float>(cols);
            const float x1 = lx0 + (lx1 - lx0) * static_cast<float>(c + 1) / static_cast<float>(cols);
            const float y0 = ly0 + (ly1 - ly0) * static_cast<float>(r) / static_cast<float>(rows);
            const float y1 = ly0 + (ly1 - ly0) * static_cast<float>(r + 1) / static_cast<float>(rows);
            return x0 >= covered_.getMinX() && x1 <= covered_.getMaxX() && y0 >= covered_.getMinY() &&
                   y1 <= covered_.getMaxY();
        };
        size_t k = 0;
        fillRow(below, 0);
        for (int r = 0; r < rows; ++r) {
            fillRow(above, r + 1);
            for (int c = 0; c < cols; ++c) {
                // Skipping before k advances keeps the remaining cells packed at the front of the
                // buffer.
                if (cellCovered(c, r)) continue;
                V3F_C4B_T2F_Quad& cell = gridQuads_[k++];
                cell.bl = below[c];
                cell.br = below[c + 1];
                cell.tl = above[c];
                cell.tr = above[c + 1];
            }
            // The upper points become the lower points of the next row, so each line of points is
            // computed once; the old lower row is overwritten next.
            std::swap(below, above);
        }
        cmd.quads = gridQuads_.data();
        // k and not the vector's size: entries past k may be left from an earlier draw.
        cmd.quadCount = k;
        if (k == 0) return;
    }
    renderer.drawQuads(cmd);
}

} // namespace kelp
