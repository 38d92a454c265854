/*
 * Sorts touches into taps and drags for a subclass and lifts the layer's children clear of the
 * keyboard. onTouchBegan stores the start point that onTouchEnded compares with the end point.
 * keyboardShift links the two keyboard calls: non-zero means the children are raised, and by how
 * much.
 */
#include "ui/guide/KeyboardNotificationLayer.h"

#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"

#include <cmath>
#include <vector>

bool KeyboardNotificationLayer::init() {
    if (!kelp::Layer::init()) return false;
    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](kelp::Touch* t, kelp::Event* e) { return onTouchBegan(t, e); };
    touches->onTouchEnded = [this](kelp::Touch* t, kelp::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

bool KeyboardNotificationLayer::onTouchBegan(kelp::Touch* touch, kelp::Event* /*event*/) {
    beginPos = touch->getLocation();
    // Claiming the touch is what makes onTouchEnded follow.
    return true;
}

void KeyboardNotificationLayer::onTouchEnded(kelp::Touch* touch, kelp::Event* /*event*/) {
    if (!trackNode) return;
    const kelp::Vec2 end = touch->getLocation();
    // Only the two end points count: from (100, 100) to (105, 96) is a tap, to (106, 100) a drag.
    if (std::fabs(end.x - beginPos.x) > kTapSlop || std::fabs(end.y - beginPos.y) > kTapSlop) {
        beginPos = kelp::Vec2(-1, -1);
        return;
    }
    onClickTrackNode(getTrackNodeRect().containsPoint(end));
}

kelp::Rect KeyboardNotificationLayer::getTrackNodeRect() const {
    if (!trackNode) return kelp::Rect();
    // As drawn: a field shrunk to fit a low window is a smaller target.
    const kelp::Size size(trackNode->getContentSize().width * trackNode->getScaleX(),
                          trackNode->getContentSize().height * trackNode->getScaleY());
    kelp::Vec2 corner = trackNode->getPosition() - kelp::Vec2(size.width / 2, size.height / 2);
    // The parent moves the corner into window space, but the size above carries only the node's
    // own scale, so the tracked node should sit under an unscaled parent.
    if (kelp::Node* parent = trackNode->getParent()) corner = parent->convertToWorldSpace(corner);
    return kelp::Rect(corner.x, corner.y, size.width, size.height);
}

void KeyboardNotificationLayer::keyboardWillShow(kelp::IMEKeyboardNotificationInfo& info) {
    // A repeated show while raised is ignored, or the shifts would add up.
    if (!trackNode || keyboardShift != 0.0f) return;
    const kelp::Rect node = getTrackNodeRect();
    if (!node.intersectsRect(info.end)) return;
    // With the keyboard's top at 300 and the node's bottom at 224, everything rises by 76.
    keyboardShift = info.end.getMaxY() - node.getMinY();
    // Copy: moving children must not disturb the walk.
    const std::vector<kelp::Node*> children(getChildren().begin(), getChildren().end());
    for (kelp::Node* child : children) child->setPositionY(child->getPositionY() + keyboardShift);
}

void KeyboardNotificationLayer::keyboardWillHide(kelp::IMEKeyboardNotificationInfo& /*info*/) {
    if (keyboardShift == 0.0f) return;
    const std::vector<kelp::Node*> children(getChildren().begin(), getChildren().end());
    // Subtracts the stored shift rather than restoring saved positions, so moves made meanwhile
    // survive.
    for (kelp::Node* child : children) child->setPositionY(child->getPositionY() - keyboardShift);
    keyboardShift = 0.0f;
}
