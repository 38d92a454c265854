/*
 * Moves a container node behind a rectangular clip by touch, wheel, call or animation. These all
 * end in applyOffset(), which moves the container, then runs onScroll(), then tells the delegate.
 * A touch goes through began, moved and ended; the release of a drag either starts a glide or
 * calls relocate() to bring the content back in range. update() then advances the glide or, when
 * there is none, the timed animation.
 */
#include "kelp/ui/ScrollView.h"
#include "kelp/app/InputRouter.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/DrawNode.h"
#include <algorithm>
#include <cmath>

namespace kelp {

namespace {
// Per second, the glide keeps this fraction of its speed (about 0.95 a frame at 60 fps).
constexpr float kDecelerationPerSecond = 0.046f;
constexpr float kStopSpeed = 15.0f;        // points per second
constexpr float kRestBeforeRelease = 0.1f; // a finger resting this long releases without a glide
constexpr float kBounceDuration = 0.15f;
} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = new ScrollView();
    if (v->initWithViewSize(viewSize, container)) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() {
    // The wheel callback captures `this`, so it has to go before the view does.
    if (wheelListener_) {
        if (EventDispatcher* ed = getEventDispatcher()) ed->removeEventListener(wheelListener_);
    }
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    stencilRect_ = DrawNode::create();
    setStencil(stencilRect_);
    container_ = container ? container : Node::create();
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    // The base version is named because this class's own addChild() puts nodes into container_,
    // which here is the node being added.
    ClippingNode::addChild(container_, 0);
    setViewSize(viewSize);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    wheelListener_ = getEventDispatcher()->addCustomEventListener(kMouseWheelEvent, [this](EventCustom* e) {
        if (auto* w = static_cast<const MouseWheel*>(e->getUserData())) onMouseWheel(w->location, w->lines);
    });
    scheduleUpdate();
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // Node's version is named because the override here resizes the container, not the view. The
    // stencil is cleared next, or the old rectangle would still let content through after the view
    // shrinks.
    Node::setContentSize(size);
    stencilRect_->clear();
    stencilRect_->drawSolidRect(Vec2(0, 0), Vec2(size.width, size.height), Color4F(1, 1, 1, 1));
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const { return container_->getContentSize(); }

void ScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    if (!on) {
        touch_ = nullptr;
        dragging_ = false;
    }
}

void ScrollView::addChild(Node* child, int localZOrder) { container_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) { container_->addChild(child, localZOrder, tag); }
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    container_->addChild(child, localZOrder, name);
}

// ---- offsets ----------------------------------------------------------------------

Vec2 ScrollView::maxContainerOffset() const {
    // Content 60 high in a view 100 high gives y = 40 here and in minContainerOffset(), which pins
    // it to the top. Content 300 high gives -200 to 0. The lower bound never exceeds the upper
    // one, as std::clamp needs.
    Size c = container_->getContentSize();
    float y = viewSize_.height - c.height * container_->getScaleY();
    return Vec2(0, y > 0 ? y : 0);
}

Vec2 ScrollView::minContainerOffset() const {
    Size c = container_->getContentSize();
    float x = viewSize_.width - c.width * container_->getScaleX();
    float y = viewSize_.height - c.height * container_->getScaleY();
    return Vec2(x < 0 ? x : 0, y);
}

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y));
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::applyOffset(const Vec2& offset) {
    container_->setPosition(offset);
    // onScroll() comes before the delegate, so the delegate of a table sees the cells for the new
    // offset.
    onScroll();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::onScroll() {}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    decelerating_ = animating_ = false;
    applyOffset(bounceable_ ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    Vec2 to = bounceable_ ? offset : clampOffset(offset);
    // update() divides by the duration, so zero or less jumps straight to the target.
    if (seconds <= 0) {
        setContentOffset(to, false);
        return;
    }
    decelerating_ = false;
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = to;
    animTime_ = 0;
    animDuration_ = seconds;
}

void ScrollView::relocate() {
    Vec2 now = getContentOffset();
    Vec2 target = clampOffset(now);
    // A rounding error is corrected at once; only a larger distance gets the spring.
    if (target.fuzzyEquals(now, 1e-3f)) {
        if (target != now) applyOffset(target);
        return;
    }
    setContentOffsetInDuration(target, kBounceDuration);
}

bool ScrollView::isWorldPointInView(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

// ---- touches ----------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || touch_ || !isRunning() || !isVisibleInTree()) return false;
    Vec2 p = touch->getLocation();
    // Inside this window and inside every scrolling window around it.
    for (const Node* n = this; n; n = n->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(n); sv && !sv->isWorldPointInView(p)) return false;
    touch_ = touch;
    touchStart_ = p;
    dragging_ = false;
    touchMoved_ = false;
    // A finger on the view catches moving content where it is, and the old speed must not carry
    // into the next release.
    decelerating_ = false;
    animating_ = false;
    velocity_ = Vec2::ZERO;
    sinceLastMove_ = 0;
    return true;
}

void ScrollView::adoptTouch(Touch* touch) {
    // onTouchBegan() can refuse, for example outside the view; touch_ is then still null, and the
    // adopted moves and end that follow do nothing.
    if (touch_ || !onTouchBegan(touch)) return;
    // Measured from where the finger went down on the control, so the drag
    // the control gave up continues without a second threshold.
    touchStart_ = touch->getStartLocation();
}

void ScrollView::onMouseWheel(const Vec2& location, float lines) {
    if (!touchEnabled_ || touch_ || !isRunning() || !isVisibleInTree() || direction_ == Direction::NONE) return;
    for (const Node* n = this; n; n = n->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(n); sv && !sv->isWorldPointInView(location)) return;
    // Turning away from the user shows what lies above (or to the left).
    const float d = lines * wheelStep_;
    Vec2 next = getContentOffset();
    // The two axes run opposite ways: x rises towards 0 at the left end, y falls towards view
    // height minus content height at the top. One line at step 40 takes y from -100 to -140.
    // Direction BOTH scrolls vertically.
    if (direction_ == Direction::HORIZONTAL)
        next.x += d;
    else
        next.y -= d;
    decelerating_ = animating_ = false;
    applyOffset(clampOffset(next));
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (touch != touch_) return;
    if (!touchMoved_) {
        if (touch->getLocation().distance(touchStart_) <= threshold_) return;
        touchMoved_ = true;
        dragging_ = true;
    }
    if (!dragging_ || direction_ == Direction::NONE) return;
    Vec2 delta = touch->getDelta();
    if (direction_ == Direction::HORIZONTAL) delta.y = 0;
    if (direction_ == Direction::VERTICAL) delta.x = 0;
    Vec2 now = getContentOffset();
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    if (bounceable_) {
        // Past an end the content follows at half the finger's distance.
        if ((now.x > hi.x && delta.x > 0) || (now.x < lo.x && delta.x < 0)) delta.x *= 0.5f;
        if ((now.y > hi.y && delta.y > 0) || (now.y < lo.y && delta.y < 0)) delta.y *= 0.5f;
    }
    Vec2 next = now + delta;
    if (!bounceable_) next = clampOffset(next);
    // Ten points in one 60 fps frame give 600 points per second. The floor of 1/60 s avoids a
    // division by zero when two moves arrive between updates.
    velocity_ = delta / std::max(sinceLastMove_, 1.0f / 60.0f);
    sinceLastMove_ = 0;
    applyOffset(next);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (touch != touch_) return;
    touch_ = nullptr;
    if (!dragging_) return;
    dragging_ = false;
    if (sinceLastMove_ > kRestBeforeRelease) velocity_ = Vec2::ZERO;
    if (velocity_.length() > kStopSpeed)
        decelerating_ = true;
    else
        relocate();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (touch != touch_) return;
    touch_ = nullptr;
    dragging_ = false;
    relocate();
}

void ScrollView::onExit() {
    // Outside the scene the end of the touch may not arrive, and a touch_ left set would refuse
    // each new one.
    touch_ = nullptr;
    dragging_ = false;
    ClippingNode::onExit();
}

// ---- motion -----------------------------------------------------------------------

void ScrollView::update(float dt) {
    sinceLastMove_ += dt;
    if (decelerating_) {
        Vec2 next = getContentOffset() + velocity_ * dt;
        // The power makes the slowing independent of the frame rate: two steps of 1/60 s cut the
        // speed as much as one of 1/30 s.
        velocity_ *= std::pow(kDecelerationPerSecond, dt);
        Vec2 clamped = clampOffset(next);
        bool outside = !clamped.fuzzyEquals(next, 1e-3f);
        // Without bounce the content stops exactly at the end. With it, one step past the end is
        // shown, and relocate() springs back from there.
        if (outside && !bounceable_) {
            next = clamped;
            velocity_ = Vec2::ZERO;
        }
        applyOffset(next);
        // Hitting an end ends the glide; the spring takes over.
        if (outside || velocity_.length() < kStopSpeed) {
            // relocate() starts nothing when the content is in range, so the flag has to be
            // cleared here for the glide to end.
            decelerating_ = false;
            relocate();
        }
        return;
    }
    if (animating_) {
        animTime_ += dt;
        float t = std::min(1.0f, animTime_ / animDuration_);
        // Ease-out: halfway through the time the content has covered 0.75 of the way.
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        // Cleared before applyOffset(), so that a new animation started by the delegate is not
        // switched off again.
        if (t >= 1.0f) animating_ = false;
        applyOffset(animFrom_.lerp(animTo_, eased));
    }
}

} // namespace kelp
