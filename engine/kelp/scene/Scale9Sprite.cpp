/*
 * Turns one sprite frame into up to nine textured quads and caches them in node space. The
 * factories find or make a frame and pass it to initWithSpriteFrame, which sets the frame, then
 * the insets, then the size. Setters that change the shape only mark the cache dirty; getQuads
 * rebuilds it on the next request, and getOpaqueRect reads a result of that same rebuild. draw
 * copies the cached quads, cuts away the covered rectangles, moves what is left to design space
 * and submits it as one command.
 */
#include "kelp/scene/Scale9Sprite.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/scene/CoveredRect.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

#include <algorithm>

namespace kelp {

namespace {
// Init fails only for a null frame; the new object is then deleted directly, as it has not been
// handed to the autorelease pool yet.
Scale9Sprite* make(SpriteFrame* frame, const Rect& insets) {
    auto* s = new Scale9Sprite();
    if (s->initWithSpriteFrame(frame, insets)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

SpriteFrame* frameFromFile(const std::string& file, const Rect* rect) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(file);
    if (!tex) return nullptr;
    // A null rect, or one with no width, selects the whole texture.
    Rect r =
        rect && rect->size.width > 0 ? *rect : Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height);
    return SpriteFrame::createWithTexture(tex, r);
}
} // namespace

// Has no frame yet, so it draws nothing until setSpriteFrame is called. That call leaves insets
// and content size alone, so set those after it.
Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    s->init();
    s->autorelease();
    return s;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    SpriteFrame* f = frameFromFile(file, nullptr);
    return f ? make(f, Rect::ZERO) : nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    SpriteFrame* f = frameFromFile(file, &rect);
    return f ? make(f, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    SpriteFrame* f = frameFromFile(file, nullptr);
    return f ? make(f, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        log("Scale9Sprite: no sprite frame named '%s'", name.c_str());
        return nullptr;
    }
    return make(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWithSpriteFrame(frame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        log("Scale9Sprite: null frame");
        return nullptr;
    }
    return make(frame, capInsets);
}

Scale9Sprite::Scale9Sprite() { anchorPoint_ = Vec2::ANCHOR_MIDDLE; }

Scale9Sprite::~Scale9Sprite() {
    if (frame_) frame_->release();
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The frame must come first: setCapInsets measures the right and bottom insets from its size,
    // and stops early without one.
    setSpriteFrame(frame);
    setCapInsets(capInsets);
    if (frame_) setContentSize(frame_->getRect().size);
    return frame_ != nullptr;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == frame_) return;
    // Retaining the new frame before releasing the old one keeps it alive if the old one held its
    // last reference.
    if (frame) frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    dirty_ = true;
}

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size::ZERO; }

void Scale9Sprite::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    if (!frame_) return;
    const Size s = frame_->getRect().size;
    if (insets.size.width <= 0 || insets.size.height <= 0) {
        // Default: the middle third each way.
        insetLeft_ = insetRight_ = s.width / 3;
        insetTop_ = insetBottom_ = s.height / 3;
    } else {
        insetLeft_ = insets.origin.x;
        insetTop_ = insets.origin.y;
        // The rectangle gives the centre part, so these two are what remains beyond it. In a 30 x
        // 30 frame, (10, 8, 6, 12) gives left 10, top 8, right 30 - 10 - 6 = 14 and bottom 30 - 8
        // - 12 = 10. A centre reaching past the frame would give a negative inset, which is
        // clamped to 0 below.
        insetRight_ = s.width - insets.origin.x - insets.size.width;
        insetBottom_ = s.height - insets.origin.y - insets.size.height;
    }
    insetLeft_ = std::max(0.0f, insetLeft_);
    insetRight_ = std::max(0.0f, insetRight_);
    insetTop_ = std::max(0.0f, insetTop_);
    insetBottom_ = std::max(0.0f, insetBottom_);
    dirty_ = true;
}

// The single-inset setters leave capInsets_ as it was, and the next setCapInsets with a frame
// overwrites their values.
void Scale9Sprite::setInsetLeft(float v) {
    insetLeft_ = std::max(0.0f, v);
    dirty_ = true;
}
void Scale9Sprite::setInsetTop(float v) {
    insetTop_ = std::max(0.0f, v);
    dirty_ = true;
}
void Scale9Sprite::setInsetRight(float v) {
    insetRight_ = std::max(0.0f, v);
    dirty_ = true;
}
void Scale9Sprite::setInsetBottom(float v) {
    insetBottom_ = std::max(0.0f, v);
    dirty_ = true;
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    dirty_ = true;
}

void Scale9Sprite::rebuild() {
    quads_.clear();
    opaque_ = Rect();
    // Cleared before the early returns, so a sprite without a usable frame does not rebuild on
    // every request.
    dirty_ = false;
    builtOpacity_ = displayedOpacity_;
    builtColor_ = displayedColor_;
    if (!frame_ || !frame_->getTexture()) return;
    Texture2D* tex = frame_->getTexture();
    const float TW = float(tex->getPixelsWide()), TH = float(tex->getPixelsHigh());
    if (TW <= 0 || TH <= 0) return;
    const Rect r = frame_->getRect();
    const float W = r.size.width, H = r.size.height;
    const bool rotated = frame_->isRotated();

    float L = insetLeft_, R = insetRight_, T = insetTop_, B = insetBottom_;
    const float SW = contentSize_.width, SH = contentSize_.height;
    // Too small for the caps: shrink them in proportion.
    if (L + R > SW && L + R > 0) {
        // With L = R = 20 and a width of 30, k is 0.75 and both caps become 15, leaving no middle
        // column.
        float k = SW / (L + R);
        L *= k;
        R *= k;
    }
    if (T + B > SH && T + B > 0) {
        float k = SH / (T + B);
        T *= k;
        B *= k;
    }
    const float xs[4] = {0, L, SW - R, SW};
    const float ys[4] = {0, B, SH - T, SH};
    // Source columns use the unshrunk insets, so a cap that was made smaller shows its whole image
    // squeezed, not cropped.
    const float us[4] = {0, std::min(insetLeft_, W), std::max(0.0f, W - insetRight_), W};
    const float vsTop[4] = {0, std::min(insetTop_, H), std::max(0.0f, H - insetBottom_), H};

    uint8_t op = displayedOpacity_;
    // Colour is premultiplied by opacity: 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    Color4B col(uint8_t(displayedColor_.r * op / 255), uint8_t(displayedColor_.g * op / 255),
                uint8_t(displayedColor_.b * op / 255), op);
    // Upright pixel (px from the left, py from the top) to texture coordinates.
    auto tc = [&](float px, float py) {
        if (!rotated) return Tex2F{(r.origin.x + px) / TW, (r.origin.y + py) / TH};
        // A rotated frame lies in the texture turned a quarter clockwise, H wide and W high: the
        // upright top-left corner is found at the stored area's top right, and moving right in the
        // image moves down in the texture.
        return Tex2F{(r.origin.x + H - py) / TW, (r.origin.y + px) / TH};
    };
    // Which slices show nothing through (an empty slice counts as opaque).
    const Rect frameTexels(r.origin.x, r.origin.y, rotated ? H : W, rotated ? W : H);
    // At full alpha these blends reduce to the source colour alone. A custom program could output
    // anything, so it rules opacity out.
    const bool replaces = op == 255 && !program_ && blend_.dst == blend::ONE_MINUS_SRC_ALPHA &&
                          (blend_.src == blend::ONE || blend_.src == blend::SRC_ALPHA);
    bool opaque[3][3] = {};
    for (int j = 0; j < 3; ++j) {     // rows, bottom up
        for (int i = 0; i < 3; ++i) { // columns, left to right
            float x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            opaque[j][i] = true;
            if (x1 - x0 <= 0 || y1 - y0 <= 0) continue;
            float u0 = us[i], u1 = us[i + 1];
            // ys runs upward but vsTop runs downward, hence the reversed index: the bottom row, j
            // = 0, takes its texels from vsTop[2] to vsTop[3].
            float pyBottom = vsTop[3 - j], pyTop = vsTop[2 - j];
            V3F_C4B_T2F_Quad q;
            q.bl = {Vec3(x0, y0, 0), col, tc(u0, pyBottom)};
            q.br = {Vec3(x1, y0, 0), col, tc(u1, pyBottom)};
            q.tl = {Vec3(x0, y1, 0), col, tc(u0, pyTop)};
            q.tr = {Vec3(x1, y1, 0), col, tc(u1, pyTop)};
            quads_.push_back(q);
            opaque[j][i] = replaces && texelsOpaque(tex, q, frameTexels);
        }
    }
    if (xs[2] - xs[1] <= 0 || ys[2] - ys[1] <= 0 || !opaque[1][1]) return;
    // The middle column, as far up and down as its slices are opaque, and
    // the middle row likewise: the larger of the two.
    const float cy0 = ys[opaque[0][1] ? 0 : 1], cy1 = ys[opaque[2][1] ? 3 : 2];
    const float rx0 = xs[opaque[1][0] ? 0 : 1], rx1 = xs[opaque[1][2] ? 3 : 2];
    const Rect column(xs[1], cy0, xs[2] - xs[1], cy1 - cy0), row(rx0, ys[1], rx1 - rx0, ys[2] - ys[1]);
    const Rect best = column.size.width * column.size.height >= row.size.width * row.size.height ? column : row;
    // At the sprite's own edges a linear filter reads past the frame's last
    // texels: one texel in from there, in the slice's scale, is left out.
    auto perTexel = [](float length, float texels) { return texels > 0 ? length / texels : 0.0f; };
    // Without a cap on a side, the centre slice forms that edge, so its stretch sets the texel
    // size: 80 units over 20 texels trims 4.
    const float left = L > 0 ? perTexel(L, us[1]) : perTexel(xs[2] - xs[1], us[2] - us[1]);
    const float right = R > 0 ? perTexel(R, W - us[2]) : perTexel(xs[2] - xs[1], us[2] - us[1]);
    const float bottom = B > 0 ? perTexel(B, H - vsTop[2]) : perTexel(ys[2] - ys[1], vsTop[2] - vsTop[1]);
    const float top = T > 0 ? perTexel(T, vsTop[1]) : perTexel(ys[2] - ys[1], vsTop[2] - vsTop[1]);
    float x0 = best.getMinX(), x1 = best.getMaxX(), y0 = best.getMinY(), y1 = best.getMaxY();
    // Only sides lying on the sprite's border are trimmed. The 80 x 60 column above, at one unit
    // per texel, keeps x 10 to 90 and shrinks to y 1 to 59.
    if (x0 <= 0) x0 += left;
    if (x1 >= SW) x1 -= right;
    if (y0 <= 0) y0 += bottom;
    if (y1 >= SH) y1 -= top;
    if (x1 > x0 && y1 > y0) opaque_ = Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Scale9Sprite::getOpaqueRect() {
    getQuads();
    return opaque_;
}

const std::vector<V3F_C4B_T2F_Quad>& Scale9Sprite::getQuads() {
    // Displayed opacity and colour can change through a parent without setting dirty_, so they are
    // compared with the values last built. The returned reference shows new contents after the
    // next rebuild.
    if (dirty_ || builtOpacity_ != displayedOpacity_ || builtColor_ != displayedColor_) rebuild();
    return quads_;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    const auto& quads = getQuads();
    if (quads.empty()) return;
    // Cutting comes before the transform because the covered rectangles are in the sprite's own
    // coordinates. The work is done in scratch_, so the cached quads stay reusable.
    if (covered_.size.width > 0 && covered_.size.height > 0) {
        scratch_.clear();
        for (const V3F_C4B_T2F_Quad& q : quads) appendOutside(q, covered_, scratch_);
    } else {
        scratch_ = quads;
    }
    // Each hole cuts what the previous one left, so overlapping holes are fine.
    for (const Rect& hole : coveredMore_) {
        if (hole.size.width <= 0 || hole.size.height <= 0) continue;
        cutScratch_.clear();
        for (const V3F_C4B_T2F_Quad& q : scratch_) appendOutside(q, hole, cutScratch_);
        scratch_.swap(cutScratch_);
    }
    if (scratch_.empty()) return;
    for (auto& q : scratch_)
        for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            Vec2 p = transform.apply(Vec2(v->vertices.x, v->vertices.y));
            v->vertices.x = p.x;
            v->vertices.y = p.y;
        }
    QuadCommand cmd;
    cmd.texture = frame_->getTexture();
    cmd.program = program_;
    cmd.blend = blend_;
    // Points into scratch_, which the next draw of this sprite overwrites.
    cmd.quads = scratch_.data();
    cmd.quadCount = scratch_.size();
    renderer.drawQuads(cmd);
}

} // namespace kelp
