#include "battle/objects/Coin.h"

Coin::Coin(kelp::Layer* layer, const kelp::Vec2& position, int, BigNumInfo value)
    : BaseGameObject(layer, OBJECT_OTHER), m_value(value), m_position(position) {}
Coin::~Coin() = default;
void Coin::playCoinAnimation(const kelp::Vec2&) {}
void Coin::onCoinAnimatonEnd() { setDestory(); }
