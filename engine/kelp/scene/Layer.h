#pragma once
// Layer: a full-screen container (the visible size) that ignores its anchor
// point. LayerColor fills its content size with one colour.
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"

#include <vector>

namespace kelp {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    /// Full visible size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    /// A rectangle of the layer (its own coordinates) that something opaque
    /// drawn later covers whole: the colour is not drawn there, which saves a
    /// blended pass over it. A zero size (the default) fills everything.
    void setCoveredRect(const Rect& rect) { covered_ = rect; }
    const Rect& getCoveredRect() const { return covered_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Rect covered_;
    std::vector<V3F_C4B_T2F_Quad> pieces_; ///< scratch of the last draw
};

} // namespace kelp
