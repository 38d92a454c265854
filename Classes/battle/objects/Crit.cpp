#include "battle/objects/Crit.h"

Crit::Crit(kelp::Layer* layer, const kelp::Vec2& position, int) : BaseGameObject(layer, OBJECT_OTHER), m_position(position) {}
Crit::~Crit() = default;
