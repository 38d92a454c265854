#include "battle/objects/BaseGameObject.h"

BaseGameObject::BaseGameObject(kelp::Layer* layer, GameObjectType type) : m_layer(layer), m_type(type) {}

BaseGameObject::~BaseGameObject() = default;

void BaseGameObject::gameObjectUpdate(float dt) { m_duringTime += dt; }
