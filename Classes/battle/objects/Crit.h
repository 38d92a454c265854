#pragma once
// The critical-hit caption: rises 100 points from the bottom of the screen
// in 0.6 s and is then finished.
#include "battle/objects/BaseGameObject.h"
#include "kelp/math/Vec2.h"

namespace kelp {
class Sprite;
}

class Crit : public BaseGameObject {
public:
    Crit(kelp::Layer* layer, const kelp::Vec2& position, int zOrder);
    ~Crit() override;
    Crit(const Crit&) = delete;
    Crit& operator=(const Crit&) = delete;

    void onCritAnimatonEnd() { setDestory(); }

    kelp::Sprite* getSprite() const { return m_sprite; }
    const kelp::Vec2& getCritPosition() const { return m_position; }

private:
    kelp::Sprite* m_sprite = nullptr; // free sprite, child of the layer
    kelp::Vec2 m_position;
};
