#pragma once
// A sprite cut into nine parts by cap insets: corners keep their size, edges
// stretch along one axis, the centre along both. Insets default to a third of
// the frame on each side. The preferred size and the content size are the same.
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <vector>

namespace kelp {

class SpriteFrame;

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    /// Null with a log line when the image is missing.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    /// Null with a log line when the frame is not cached.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    Scale9Sprite();
    ~Scale9Sprite() override;

    /// `capInsets` in the frame's upright pixels from its top-left; Rect::ZERO = a third each way.
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return insetLeft_; }
    float getInsetTop() const { return insetTop_; }
    float getInsetRight() const { return insetRight_; }
    float getInsetBottom() const { return insetBottom_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return contentSize_; }
    /// The frame's untrimmed size.
    Size getOriginalSize() const;
    void setContentSize(const Size& size) override;
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    /// A rectangle of the sprite's own coordinates that something opaque
    /// drawn later covers whole: nothing is drawn there. A zero size (the
    /// default) draws all.
    void setCoveredRect(const Rect& rect) { covered_ = rect; }
    const Rect& getCoveredRect() const { return covered_; }
    /// More such rectangles, for what moves over the sprite (the rows of a
    /// list on a panel): they change every frame, the one above does not.
    void setCoveredRects(std::vector<Rect> rects) { coveredMore_ = std::move(rects); }
    const std::vector<Rect>& getCoveredRects() const { return coveredMore_; }

    /// The part of the sprite's own coordinates it paints opaque for sure
    /// (its middle column, else its middle row, else its centre, where every
    /// texel a linear filter reads has alpha 255 and the sprite is fully
    /// opaque with a blend that then replaces what lies under it); a zero
    /// size when no part is.
    Rect getOpaqueRect();

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;
    /// The nine (or fewer) quads in node space.
    const std::vector<V3F_C4B_T2F_Quad>& getQuads();

private:
    void rebuild();
    SpriteFrame* frame_ = nullptr;
    Rect capInsets_;
    float insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<V3F_C4B_T2F_Quad> quads_;
    std::vector<V3F_C4B_T2F_Quad> scratch_;
    Rect covered_;
    std::vector<Rect> coveredMore_;
    std::vector<V3F_C4B_T2F_Quad> cutScratch_;
    Rect opaque_;
    bool dirty_ = true;
    uint8_t builtOpacity_ = 0;
    Color3B builtColor_;
};

} // namespace kelp
