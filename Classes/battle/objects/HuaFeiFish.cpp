/*
 * Carries a picture and a credit label along a path as one unit, by running the path action on a
 * container node that holds both. The constructor sets the fish info and then calls build(), which
 * starts the path; setFishStatus() changes its speed and gameObjectUpdate() turns the container. A
 * catch hides the container and hands over to flyCreditPopup().
 */
#include "battle/objects/HuaFeiFish.h"

#include "battle/objects/PathAction.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"

namespace {

constexpr int kContainerZ = 1027;
constexpr int kNoteLabelZ = 1050;

} // namespace

HuaFeiFish::HuaFeiFish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value,
                       int stage, int creditValue)
    : BaseFish(layer, info, path, offsetX, offsetY, value) {
    // Comes before build(), which reads getFishInfo() to choose the picture and the label.
    SetFishInfo(stage, creditValue);
    build();
}

HuaFeiFish::~HuaFeiFish() {
    if (m_container) {
        m_container->stopAllActions();
        if (m_container->getParent()) m_container->removeFromParent();
    }
    m_container.reset();
    m_pathSpeed.reset();
}

void HuaFeiFish::build() {
    // The container is added straight to the layer, so a missing layer ends the build just as a
    // missing path does.
    if (!m_path || m_path->getBezierSectionCount() == 0 || !m_layer) {
        kelp::log("fish %d cannot be built (no path)", getFishKind());
        setDestory();
        return;
    }
    const kelp::Vec2 offset(static_cast<float>(m_offsetX), static_cast<float>(m_offsetY));
    const kelp::Vec2 start = m_path->getBezierSectionByIndex(0)->sp + offset;

    m_container = kelp::Node::create();
    m_container->setPosition(start);
    m_layer->addChild(m_container.get(), kContainerZ);

    const int v = getFishInfo();
    // Values up to 9 take the first picture, 10 and above the second; the label position below
    // changes at the same border.
    m_image = kelp::Sprite::createWithSpriteFrameName(v < 10 ? "huaFei1.png" : "huaFei2.png");
    if (m_image) m_container->addChild(m_image);
    m_label = createCreditLabel(v);
    if (m_label) {
        m_label->setPosition(v <= 9 ? kelp::Vec2(6.0f, -31.0f) : kelp::Vec2(0.0f, -27.0f));
        m_label->setScale(0.4f);
        m_label->setRotation(30.0f);
        // This order counts only among the container's children, where it puts the label above the
        // picture's default of 0.
        m_container->addChild(m_label, kNoteLabelZ);
    }

    m_pathSpeed = createPathAction(m_path, offset, TAG_PATH);
    m_container->runAction(m_pathSpeed.get());

    // Follows runAction(), since setFishStatus() changes the speed only of a path action that is
    // already running.
    setFishStatus(FISH_SWIMMING);
}

float HuaFeiFish::pathSpeedFor(FishStatus status) const {
    switch (status) {
    case FISH_ENTERING: return 10.0f;
    // No group factor applies here: a kind speed of 1.2 gives 0.6.
    case FISH_SWIMMING: return (m_info ? m_info->speed : 1.0f) * 0.5f;
    case FISH_LEAVING: return 4.0f;
    case FISH_IN_GROUP: return 1.0f;
    }
    return 1.0f;
}

void HuaFeiFish::setFishStatus(FishStatus status) {
    BaseFish::setFishStatus(status);
    if (m_container && m_pathSpeed && m_container->getActionByTag(TAG_PATH) && !m_pathSpeed->isDone()) {
        m_pathSpeed->setSpeed(pathSpeedFor(status));
    }
}

void HuaFeiFish::gameObjectUpdate(float dt) {
    BaseFish::gameObjectUpdate(dt);
    // Picture and label turn together, without a flip. The label adds its own 30 degrees, so at a
    // heading of 45 it stands at 75.
    if (m_container) m_container->setRotation(m_heading);
}

kelp::Vec2 HuaFeiFish::getPosition() const { return m_container ? m_container->getPosition() : m_lastPos; }

void HuaFeiFish::playCatchAnimation() {
    // With nothing to hide or no layer for a popup, the catch ends at once.
    if (!m_container || !m_layer) {
        onCatchAnimationEnd();
        return;
    }
    m_container->stopAllActions();
    // Only hidden, not removed, because its position is still needed for the popup.
    m_container->setVisible(false);

    flyCreditPopup(getFishInfo() <= 9 ? "Open_20.png" : "Open_21.png", m_container->getPosition());
}

void HuaFeiFish::onCatchAnimationEnd() {
    if (m_container) m_container->stopAllActions();
    BaseFish::onCatchAnimationEnd();
}
