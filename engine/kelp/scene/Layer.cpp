/*
 * Builds scenes and layers at the director's visible size, and draws a colour layer as one quad or
 * as the pieces left round its covered rectangle. The create functions construct, initialise and
 * autorelease; a failed init deletes the object and gives null. LayerColor::draw picks the vertex
 * colour to suit the blend, cuts the quad in the layer's own coordinates, and only then transforms
 * the pieces and hands them to the renderer in a single command.
 */
#include "kelp/scene/Layer.h"

#include "kelp/app/Director.h"
#include "kelp/scene/CoveredRect.h"
#include "kelp/scene/Scene.h"

namespace kelp {

Scene* Scene::create() {
    auto* s = new Scene();
    if (s->init()) {
        // The caller gets no reference of its own: it must retain the scene or hand it to an owner
        // before the autorelease takes effect.
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    // With the anchor ignored for position, the position places the bottom left corner, while
    // rotation and scale still turn about the middle.
    ignoreAnchorPointForPosition_ = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    ignoreAnchorPointForPosition_ = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create() {
    auto* l = new LayerColor();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getVisibleSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init sets the full visible size, so the requested size has to be set after it.
    if (!Layer::init()) return false;
    // Real and displayed values start out equal; addChild works out the displayed ones again if
    // the parent cascades.
    realColor_ = displayedColor_ = Color3B(color.r, color.g, color.b);
    realOpacity_ = displayedOpacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    // Other blend functions may change the target even at zero alpha, so only the premultiplied
    // one is skipped.
    if (displayedOpacity_ == 0 && blend_ == BlendFunc::ALPHA_PREMULTIPLIED) return; // invisible
    // Premultiplied vertex colour: the default blend expects it.
    float a = displayedOpacity_ / 255.0f;
    // Colour 200 at opacity 128 gives 200 * 0.502 = 100.4, stored as 100.
    Color4B c(static_cast<uint8_t>(displayedColor_.r * a), static_cast<uint8_t>(displayedColor_.g * a),
              static_cast<uint8_t>(displayedColor_.b * a), displayedOpacity_);
    if (blend_ != BlendFunc::ALPHA_PREMULTIPLIED)
        c = Color4B(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    const float w = contentSize_.width, h = contentSize_.height;
    V3F_C4B_T2F_Quad own;
    auto corner = [&](V3F_C4B_T2F& v, float x, float y) {
        v.vertices = Vec3(x, y, 0);
        v.colors = c;
        v.texCoords = Tex2F{0, 0};
    };
    corner(own.bl, 0, 0);
    corner(own.br, w, 0);
    corner(own.tl, 0, h);
    corner(own.tr, w, h);
    // The covered rectangle is in the layer's own coordinates: cut first, then place.
    pieces_.clear();
    // Without a covered rectangle this yields the whole quad as a single piece.
    appendOutside(own, covered_, pieces_);
    for (V3F_C4B_T2F_Quad& p : pieces_) {
        for (V3F_C4B_T2F* v : {&p.bl, &p.br, &p.tl, &p.tr}) {
            const Vec2 at = transform.apply(Vec2(v->vertices.x, v->vertices.y));
            v->vertices = Vec3(at.x, at.y, 0);
        }
    }
    // The covered rectangle holds the whole layer, so nothing is left to draw.
    if (pieces_.empty()) return;
    QuadCommand cmd;
    cmd.texture = nullptr;
    cmd.program = program_;
    // An opaque colour layer needs no blending.
    cmd.blend = (displayedOpacity_ == 255 && blend_ == BlendFunc::ALPHA_PREMULTIPLIED) ? BlendFunc::DISABLE : blend_;
    // The command points into pieces_ and does not own the quads, so they must stay unchanged for
    // as long as the renderer reads them.
    cmd.quads = pieces_.data();
    cmd.quadCount = pieces_.size();
    renderer.drawQuads(cmd);
}

} // namespace kelp
