#pragma once
// Shows part of a sprite by percentage (0-100).
// RADIAL: a sweep around the midpoint, clockwise from 12 o'clock (counter-
// clockwise when reversed). BAR: the shown part grows from the midpoint
// along the axes where the bar change rate is 1 (a rate of 0 on an axis shows
// that axis whole). Geometry is textured triangles through the sprite's frame.
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <vector>

namespace kelp {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    Type getType() const { return type_; }
    void setType(Type type);
    float getPercentage() const { return percentage_; }
    /// Clamped to 0-100.
    void setPercentage(float percentage);
    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);
    /// Radial: the sweep's centre; bar: where the bar grows from (0-1 of the content).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    bool isReverseDirection() const { return reverse_; }

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;
    /// Triangle vertices (three per triangle) in node space for the current percentage.
    const std::vector<V3F_C4B_T2F>& getVertices();

private:
    void rebuild();
    V3F_C4B_T2F vertexAt(const Vec2& alpha) const; ///< alpha: 0-1 across the sprite's quad
    Type type_ = Type::RADIAL;
    float percentage_ = 0.0f;
    Sprite* sprite_ = nullptr;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    bool reverse_ = false;
    bool dirty_ = true;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<V3F_C4B_T2F> scratch_;
};

} // namespace kelp
