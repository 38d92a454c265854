#include "battle/objects/Crit.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"

Crit::Crit(kelp::Layer* layer, const kelp::Vec2& position, int zOrder)
    : BaseGameObject(layer, OBJECT_OTHER), m_position(position) {
    // Not batched: the caption rises over the whole battle.
    m_sprite = kelp::Sprite::createWithSpriteFrameName("crit.png");
    if (!m_sprite || !layer) {
        // Nothing to show: finished at once, so the pop-up list never holds it long.
        m_sprite = nullptr;
        setDestory();
        return;
    }
    m_sprite->setPosition(position);
    layer->addChild(m_sprite, zOrder);
    m_sprite->retain();
    m_sprite->runAction(kelp::Sequence::create(kelp::MoveBy::create(0.6f, kelp::Vec2(0.0f, 100.0f)),
                                               kelp::CallFunc::create([this] { onCritAnimatonEnd(); }), nullptr));
}

Crit::~Crit() {
    if (m_sprite) {
        m_sprite->stopAllActions();
        m_sprite->removeFromParent();
        m_sprite->release();
        m_sprite = nullptr;
    }
}
