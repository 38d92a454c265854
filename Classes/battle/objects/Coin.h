#pragma once
// The reward of a caught fish or boss: a spinning coin with its value beside
// it that hops, waits and flies to the coin counter. The battle layer credits
// the value in the frame the flight ends (destroy flag up), summed with every
// other coin finishing in that frame, so nothing counts before it arrives.
#include "battle/objects/BaseGameObject.h"
#include "core/BigNumInfo.h"
#include "kelp/math/Vec2.h"

namespace kelp {
class LabelAtlas;
class Sprite;
} // namespace kelp

class Coin : public BaseGameObject {
public:
    /// `unused` is ignored (the layer passes 0).
    Coin(kelp::Layer* layer, const kelp::Vec2& position, int unused, BigNumInfo value);
    ~Coin() override;
    Coin(const Coin&) = delete;
    Coin& operator=(const Coin&) = delete;

    /// How far the value label rises while the coin flies.
    static constexpr float kLabelRise = 50.0f;

    /// Starts the spin and the flight to `target` (the coin counter).
    void playCoinAnimation(const kelp::Vec2& target);
    void onCoinAnimatonEnd();

    BigNumInfo getValue() const { return m_value; }
    kelp::Sprite* getSprite() const { return m_sprite; }
    kelp::LabelAtlas* getValueLabel() const { return m_label; }
    const kelp::Vec2& getCoinPosition() const { return m_position; }

private:
    kelp::Sprite* m_sprite = nullptr;    // in the layer's atlas batch
    kelp::LabelAtlas* m_label = nullptr; // child of the layer
    BigNumInfo m_value;
    kelp::Vec2 m_position;
};
