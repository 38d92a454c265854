/*
 * Cuts a sprite's quad down to the part that a percentage shows and draws it as triangles. The
 * sprite is retained as a source of quad, texture, colour and blending. Setters clamp their input
 * and mark the geometry dirty; rebuild turns the settings into node-space vertices through
 * vertexAt, which maps 0-1 positions onto the quad. getVertices rebuilds when dirty, while draw
 * rebuilds on each call and transforms a copy.
 */
#include "kelp/scene/ProgressTimer.h"

#include "kelp/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace kelp {

// Geometry works in "alpha space": (0,0) is the sprite quad's bottom-left,
// (1,1) its top-right. Positions and texture coordinates are interpolated
// from the quad's corners, so rotated, trimmed and flipped frames come out right.

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    if (p->initWithSprite(sprite)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    percentage_ = 0;
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    // Retaining the new sprite before releasing the old one keeps it alive if the old one held the
    // last reference to it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size::ZERO);
    dirty_ = true;
}

void ProgressTimer::setType(Type type) {
    if (type == type_) return;
    type_ = type;
    dirty_ = true;
}

void ProgressTimer::setPercentage(float percentage) {
    percentage = std::clamp(percentage, 0.0f, 100.0f);
    if (percentage == percentage_) return;
    percentage_ = percentage;
    dirty_ = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // Keeping the midpoint inside the quad means the radial edge, cast from it, meets the border
    // at a distance of zero or more.
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
    dirty_ = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == reverse_) return;
    reverse_ = reverse;
    dirty_ = true;
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    dirty_ = true;
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    dirty_ = true;
}

V3F_C4B_T2F ProgressTimer::vertexAt(const Vec2& a) const {
    const V3F_C4B_T2F_Quad& q = sprite_->getQuad();
    V3F_C4B_T2F v;
    // Two opposite corners are enough for the position, because the sprite's quad is axis-aligned
    // in node space. Texture coordinates need all four, since in a rotated frame u changes along
    // y.
    v.vertices.x = q.bl.vertices.x + (q.tr.vertices.x - q.bl.vertices.x) * a.x;
    v.vertices.y = q.bl.vertices.y + (q.tr.vertices.y - q.bl.vertices.y) * a.y;
    const float wbl = (1 - a.x) * (1 - a.y), wbr = a.x * (1 - a.y), wtl = (1 - a.x) * a.y, wtr = a.x * a.y;
    v.texCoords.u = q.bl.texCoords.u * wbl + q.br.texCoords.u * wbr + q.tl.texCoords.u * wtl + q.tr.texCoords.u * wtr;
    v.texCoords.v = q.bl.texCoords.v * wbl + q.br.texCoords.v * wbr + q.tl.texCoords.v * wtl + q.tr.texCoords.v * wtr;
    // Our colour times the sprite's, premultiplied.
    const Color3B& sc = sprite_->getDisplayedColor();
    uint8_t op = uint8_t(displayedOpacity_ * sprite_->getDisplayedOpacity() / 255);
    v.colors.r = uint8_t(displayedColor_.r * sc.r / 255 * op / 255);
    v.colors.g = uint8_t(displayedColor_.g * sc.g / 255 * op / 255);
    v.colors.b = uint8_t(displayedColor_.b * sc.b / 255 * op / 255);
    v.colors.a = op;
    return v;
}

void ProgressTimer::rebuild() {
    vertices_.clear();
    dirty_ = false;
    // The list is already cleared here, so zero percent leaves no triangles and draw stops early.
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    const float alpha = percentage_ / 100.0f;
    if (type_ == Type::BAR) {
        // Reversing mirrors the midpoint: a bar growing from the left edge, x = 0, grows from x =
        // 1 instead.
        Vec2 m = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
        // Along an axis with rate r the shown part has size 1 - r(1 - alpha)
        // and keeps the midpoint's relative place.
        float sx = 1 - barChangeRate_.x * (1 - alpha), sy = 1 - barChangeRate_.y * (1 - alpha);
        // With midpoint 0.5, rate 1 and 25 percent, sx is 0.25 and the part runs from 0.375 to
        // 0.625. With rate 0, sx is 1 and the axis runs from 0 to 1.
        Vec2 lo(m.x * (1 - sx), m.y * (1 - sy));
        Vec2 hi(lo.x + sx, lo.y + sy);
        V3F_C4B_T2F bl = vertexAt(lo), br = vertexAt(Vec2(hi.x, lo.y)), tl = vertexAt(Vec2(lo.x, hi.y)),
                    tr = vertexAt(hi);
        vertices_ = {bl, br, tl, tl, br, tr};
        return;
    }
    // RADIAL: clockwise from 12 o'clock (counter-clockwise when reversed).
    const Vec2 m = midpoint_;
    const float sweep = 2.0f * PI * alpha;
    const float dir = reverse_ ? -1.0f : 1.0f;
    auto angleOf = [&](const Vec2& p) {
        // Passing x before y to atan2 puts angle 0 straight up and lets it grow clockwise; dir
        // mirrors x for the reversed sweep. Negative results are lifted so that angles compare
        // directly with the sweep.
        float a = std::atan2(dir * (p.x - m.x), p.y - m.y);
        if (a < 0) a += 2.0f * PI;
        return a;
    };
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // A corner that coincides with the midpoint has no direction from it.
        if (c.x == m.x && c.y == m.y) continue;
        float a = angleOf(c);
        if (a > 0 && a < sweep) corners.emplace_back(a, c);
    }
    // Which corner comes first depends on the midpoint and direction, and the fan needs them in
    // sweep order.
    std::sort(corners.begin(), corners.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Where the sweep's edge meets the border.
    Vec2 d(dir * std::sin(sweep), std::cos(sweep));
    // Distance along d to the vertical and horizontal borders. A nearly parallel direction gets a
    // huge distance, which avoids dividing by almost zero and loses to the other axis in the min.
    float tx = d.x > 1e-6f ? (1 - m.x) / d.x : d.x < -1e-6f ? -m.x / d.x : 1e9f;
    float ty = d.y > 1e-6f ? (1 - m.y) / d.y : d.y < -1e-6f ? -m.y / d.y : 1e9f;
    Vec2 hit = m + d * std::min(tx, ty);
    std::vector<Vec2> rim;
    // The rim starts straight above the midpoint. For a centred midpoint at 25 percent it is (0.5,
    // 1), (1, 1), (1, 0.5), which makes two triangles.
    rim.push_back(Vec2(m.x, 1));
    for (auto& c : corners) rim.push_back(c.second);
    rim.push_back(hit);
    V3F_C4B_T2F center = vertexAt(m);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        vertices_.push_back(center);
        vertices_.push_back(vertexAt(rim[i]));
        vertices_.push_back(vertexAt(rim[i + 1]));
    }
}

const std::vector<V3F_C4B_T2F>& ProgressTimer::getVertices() {
    if (dirty_) rebuild();
    return vertices_;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    if (!sprite_) return;
    // Colour or frame changes of the sprite are not tracked: rebuilding is cheap.
    rebuild();
    if (vertices_.empty()) return;
    // The copy takes the world transform, so vertices_ stays in node space for getVertices.
    scratch_ = vertices_;
    for (V3F_C4B_T2F& v : scratch_) {
        Vec2 p = transform.apply(Vec2(v.vertices.x, v.vertices.y));
        v.vertices.x = p.x;
        v.vertices.y = p.y;
    }
    TrianglesCommand cmd;
    cmd.texture = sprite_->getTexture();
    cmd.program = program_ ? program_ : sprite_->getGLProgram();
    cmd.blend = sprite_->getBlendFunc();
    cmd.vertices = scratch_.data();
    cmd.vertexCount = scratch_.size();
    renderer.drawTriangles(cmd);
}

} // namespace kelp
