#pragma once
// A scrolling window onto a larger container. The view is a clipping node
// of `viewSize` (its bottom-left at its position); the container holds the
// content and moves by the content offset (the container's bottom-left in
// view space).
//
// Scrolling: a touch that begins inside the view is claimed; once it has
// moved more than the drag threshold it drags the content along the allowed
// direction(s). Past the ends the content follows at half the finger's
// distance and, after release, springs back ("bounce"). A release while
// moving keeps the content gliding and slowing down (deceleration). All of
// this runs in update(), so it follows the director's frame time.
//
// Offset range along an axis, for content of length c in a view of length v:
// [v - c, 0]. Shorter content sits at the view's left (x) or top (y).
#include "kelp/scene/ClippingNode.h"
#include <functional>

namespace kelp {

class DrawNode;
class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    /// Kept for data sources written against zooming views; never called.
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public ClippingNode {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    /// A view of `viewSize` over `container` (a plain node when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ScrollView();
    ~ScrollView() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    /// The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    /// Distance in points a touch must move before it drags (default 8).
    void setTouchMoveThreshold(float points) { threshold_ = points; }
    float getTouchMoveThreshold() const { return threshold_; }
    /// Points one line of the mouse wheel scrolls (default 40).
    void setWheelStep(float points) { wheelStep_ = points; }
    /// Takes over a touch that a control inside the view claimed first and
    /// that has since moved past the drag threshold: from now on it drags
    /// the content. The control forwards the touch's further moves and its
    /// end through the adopted* calls.
    void adoptTouch(Touch* touch);
    void adoptedTouchMoved(Touch* touch) { onTouchMoved(touch); }
    void adoptedTouchEnded(Touch* touch) { onTouchEnded(touch); }
    void adoptedTouchCancelled(Touch* touch) { onTouchCancelled(touch); }
    /// The mouse wheel over the view: scrolls by whole steps, within the ends.
    void onMouseWheel(const Vec2& location, float lines);

    /// Moves the content; with `animated` it glides there over 0.15 s.
    /// Without bounce the offset is first clamped to the range.
    void setContentOffset(const Vec2& offset, bool animated = false);
    /// Glides to `offset` over `seconds`.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    bool isDragging() const { return dragging_; }
    /// True once the current (or last) touch moved past the threshold.
    bool isTouchMoved() const { return touchMoved_; }
    /// Gliding after a release, springing back or animating an offset.
    bool isScrolling() const { return decelerating_ || animating_; }
    /// A world point inside the visible window.
    bool isWorldPointInView(const Vec2& world) const;

    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using ClippingNode::addChild;
    void update(float dt) override;
    void onExit() override;

protected:
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    /// Called after every offset change; TableView lays out its cells here.
    virtual void onScroll();

    void applyOffset(const Vec2& offset);
    Vec2 clampOffset(const Vec2& offset) const;
    /// Starts springing back when out of range.
    void relocate();

    Size viewSize_;
    Node* container_ = nullptr; // child
    DrawNode* stencilRect_ = nullptr;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    float threshold_ = 8.0f;
    float wheelStep_ = 40.0f;
    class EventListenerCustom* wheelListener_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* listener_ = nullptr;

    // Touch state
    Touch* touch_ = nullptr; // the claimed touch (not retained; valid between began and ended)
    Vec2 touchStart_;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 velocity_; // points per second, from the last moves
    float sinceLastMove_ = 0;

    // Motion after release
    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
};

} // namespace kelp
