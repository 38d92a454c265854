#pragma once
// A textured rectangle. Content size is the frame's untrimmed size; a trimmed
// frame's pixels sit inside it at the frame's offset. A frame of density d
// (pixels per design unit, SpriteFrame) gives sizes and offsets / d. Flipping mirrors the
// texture inside the content box and never changes the node's transform.
// Rotated atlas frames are unrotated through their texture coordinates.
//
// A sprite draws as one quad of its own, or as part of its SpriteBatchNode's
// run when it lives under one. A sprite of its own may be cut into a grid of
// equal quads showing the same picture, so that a vertex shader can bend it
// (water) at the cost of a few hundred vertices instead of work per pixel.
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <string>
#include <vector>

namespace kelp {

class SpriteFrame;
class Texture2D;
class SpriteBatchNode;

class Sprite : public Node {
public:
    /// An empty sprite (no texture, draws nothing until given one).
    static Sprite* create();
    /// Null with a log line when the image is missing.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A frame missing from the SpriteFrameCache gives the placeholder, with
    /// one log line per missing name.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    /// A 16 x 16 magenta checker, what a missing frame shows as.
    static Sprite* createPlaceholder();

    Sprite();
    ~Sprite() override;
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithFile(const std::string& filename);

    virtual void setTexture(Texture2D* texture);
    /// Loads through the TextureCache and shows the whole image.
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_; }

    /// `rect` in page pixels (top-left origin), upright size; content size becomes rect.size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    /// Where the trimmed image's bottom-left corner sits in the content box.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }
    /// Texture pixels per design unit of the displayed frame (1 without one).
    float getDensity() const { return density_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    /// A missing name logs and leaves the sprite unchanged.
    void setSpriteFrame(const std::string& frameName);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    /// The displayed frame (a new frame describing the current rect when the
    /// sprite was not given one).
    SpriteFrame* getSpriteFrame() const;
    SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    /// Same texture and rectangle (and rotation and offset) as `frame`.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setFlipX(bool f) { setFlippedX(f); }
    void setFlipY(bool f) { setFlippedY(f); }
    bool isFlipX() const { return flippedX_; }
    bool isFlipY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    /// When on (default), vertex colours are multiplied by opacity, matching
    /// premultiplied textures.
    void setOpacityModifyRGB(bool on) {
        opacityModifyRGB_ = on;
        updateColor();
    }
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }

    /// The quad in the sprite's own space (texture coordinates and colours ready).
    const V3F_C4B_T2F_Quad& getQuad() const { return quad_; }
    /// The quad transformed by `transform` (node space to design space).
    V3F_C4B_T2F_Quad getTransformedQuad(const AffineTransform& transform) const;

    /// Non-null while the sprite draws through a batch node ancestor.
    SpriteBatchNode* getBatchNode() const { return batchNode_; }
    void setBatchNode(SpriteBatchNode* batch) { batchNode_ = batch; }

    /// Draws as `columns` x `rows` quads (1 x 1, the default, is the plain
    /// quad); values are clamped to 1..128. Ignored under a batch node.
    void setGrid(int columns, int rows);
    int getGridColumns() const { return gridColumns_; }
    int getGridRows() const { return gridRows_; }
    /// A rectangle of the sprite's own coordinates that something opaque
    /// drawn later covers whole: grid cells lying wholly inside it are not
    /// drawn (a panel over the water). A zero size (the default) draws all.
    void setCoveredRect(const Rect& rect) { covered_ = rect; }
    const Rect& getCoveredRect() const { return covered_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void updateQuadGeometry();
    void updateTexCoords();
    void updateColor();

    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr; ///< retained; the last frame set, if any
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_; ///< the frame's offset, y up
    Vec2 offsetPosition_;
    float density_ = 1.0f;
    bool flippedX_ = false, flippedY_ = false;
    bool opacityModifyRGB_ = true;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad quad_{};
    SpriteBatchNode* batchNode_ = nullptr;
    int gridColumns_ = 1, gridRows_ = 1;
    Rect covered_;
    std::vector<V3F_C4B_T2F_Quad> gridQuads_; ///< scratch of the last grid draw
    std::vector<V3F_C4B_T2F> gridRow_;        ///< two rows of grid points, scratch
};

} // namespace kelp
