#pragma once
// A rectangle of a texture page plus how it was packed: rotated (stored
// turned 90 degrees clockwise on the page), trimmed (offset of the trimmed
// rectangle's centre from the untrimmed centre, y up) and the untrimmed size.
// `rect` is in page pixels from the top-left corner; its size is the upright
// (unrotated) size of the trimmed image, so a rotated frame covers
// rect.size.height x rect.size.width pixels on the page.
//
// Density: page pixels per design unit (default 1). A frame drawn at the
// size the game shows it (a boss at twice its size) keeps its sprite's
// content size in design units, pixels / density, and stays sharp.
#include "kelp/base/Ref.h"
#include "kelp/math/MathUtil.h"
#include <string>

namespace kelp {

class Texture2D;

class SpriteFrame : public Ref {
public:
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    /// Loads the texture through the TextureCache; null when it is missing.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }
    float getDensity() const { return density_; }
    /// Values that are not finite and above 0 leave it at 1.
    void setDensity(float d) { density_ = (d > 0 && d < 1e6f) ? d : 1.0f; }
    /// Name it was registered under in the SpriteFrameCache ("" otherwise).
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    float density_ = 1.0f;
    std::string name_;
};

} // namespace kelp
