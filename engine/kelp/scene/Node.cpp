/*
 * Implements the scene tree: ownership and order of children, transforms, inherited colour and
 * opacity, entering and leaving the stage, and drawing. A parent holds one reference to each child
 * and keeps the list sorted by z-order, which visit relies on to draw negative children before the
 * node itself. Setters mark the transform dirty and it is rebuilt on the next read. Actions,
 * timers and event listeners are kept by outside managers with the node as target; onEnter resumes
 * them, onExit pauses them, and cleanup or the destructor removes them. Call-backs may change the
 * tree, so the walks that run them use snapshots or extra references.
 */
#include "kelp/scene/Node.h"

#include "kelp/actions/Action.h"
#include "kelp/actions/ActionManager.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/Touch.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace kelp {

namespace detail {
// Defined in Director.cpp: the live director's dispatcher, or null once it is gone
// (nodes destroyed at process exit must not resurrect the director).
EventDispatcher* liveEventDispatcher();
} // namespace detail

namespace {
// Shared by all nodes and only ever counted up, so a child added or reordered later has the higher
// number. sortAllChildren uses it to settle equal z-orders.
uint64_t g_orderOfArrival = 0;

// Keeps a node alive for the duration of a call-back that may remove it.
struct Keep {
    explicit Keep(Node* n) : node(n) { node->retain(); }
    ~Keep() { node->release(); }
    Node* node;
};
} // namespace

Node* Node::create() {
    auto* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

Node::Node() {
    Director* d = Director::getInstance();
    scheduler_ = d->getScheduler();
    actionManager_ = d->getActionManager();
    // The node holds its own references, so both managers are still there when the destructor
    // takes the node off them.
    if (scheduler_) scheduler_->retain();
    if (actionManager_) actionManager_->retain();
}

Node::~Node() {
    // A child's destructor may remove a sibling from this node (a screen
    // taking its tutorial step with it): walk a list of our own, or the
    // erase shortens the one being walked and its last child is released twice.
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* child : old) {
        // Cleared before the release, because a child that others still hold outlives this node
        // and must not point back to it.
        child->parent_ = nullptr;
        child->release();
    }
    if (actionManager_) {
        // The managers know the node by its bare address, so its entries must go before that
        // address becomes invalid.
        actionManager_->removeAllActionsFromTarget(this);
        actionManager_->release();
    }
    if (scheduler_) {
        scheduler_->unscheduleAllForTarget(this);
        scheduler_->release();
    }
    if (EventDispatcher* ed = detail::liveEventDispatcher()) ed->removeEventListenersForTarget(this);
    if (userObject_) userObject_->release();
    if (program_) program_->release();
}

bool Node::init() { return true; }

// --- Hierarchy ---------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    // With setTag false the helper leaves the child's tag alone; the tag passed here has no
    // effect.
    addChildHelper(child, localZOrder, child ? child->tag_ : INVALID_TAG, "", false);
}

void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, "", true); }

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, child ? child->tag_ : INVALID_TAG, name, false);
    // The helper may refuse the child, so the name is given only if this node is its parent.
    if (child && child->parent_ == this) child->name_ = name;
}

// All the addChild overloads end here. Null, a child that already has a parent, and the node
// itself are logged and ignored, so moving a child means removing it from its old parent first.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    (void)name;
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: child already has a parent, ignored");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child");
        return;
    }
    // This is the parent's own reference. detachChild, removeAllChildrenWithCleanup or the
    // destructor gives it back.
    child->retain();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_orderOfArrival;
    if (setTag) child->tag_ = tag;
    // Sorted insert: after every child with a z-order <= the new one, so
    // equal z-orders keep insertion order.
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(pos, child);
    child->parent_ = this;
    // Displayed opacity and colour are brought up to date before onEnter, so the child's
    // call-backs already see the inherited values.
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    // A child joining a running parent gets both enter calls at once. Otherwise it waits until the
    // parent itself enters.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in list order, which is z-order.
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const { return children_; }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A node that is not a direct child is left alone.
    if (it == children_.end()) return;
    detachChild(child, size_t(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    (void)index;
    // Without this, a call-back that drops the last reference would free the child while it is
    // still used below.
    Keep keep(child);
    // onExit may rearrange this node's children, so look the child up again after it.
    if (running_ && child->running_) {
        // The exit calls come before cleanup and while parent_ is still set, so the child can
        // still reach its parent from them.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return; // removed meanwhile by a call-back
    children_.erase(it);
    child->parent_ = nullptr;
    // 255 and white are neutral factors: the detached child shows its own opacity and colour
    // again.
    if (cascadeOpacity_) child->updateDisplayedOpacity(255);
    if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
    // Gives up the parent's reference; the child lives at least until keep goes out of scope.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // Emptying the list first means that a call-back which removes one of these children finds
    // nothing to remove, and so cannot release it a second time. Children added by a call-back go
    // into the new list and stay.
    old.swap(children_);
    for (Node* child : old) {
        if (running_ && child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    // Released in a second pass, so the old siblings are all still alive while the call-backs
    // above run.
    for (Node* child : old) child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Taken out before its z-order changes, because the binary search below needs a sorted list.
    // The reference count stays as it is, since the parent owns the child throughout.
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_orderOfArrival;
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(pos, child);
}

void Node::sortAllChildren() {
    // Arranges by the same rule as the sorted inserts: z-order first, then the order of arrival.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // Same z keeps the place; a change goes last among its new equals.
        if (z != localZOrder_) parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so setting the same object again cannot destroy it.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

// --- Geometry ------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (position_ == position) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint_ == anchor) return;
    anchorPoint_ = anchor;
    // The anchor is a share of the size, this is its place in node units: (0.5, 0.5) on a 200 x
    // 100 node gives (100, 50). setContentSize has to work it out again for the same reason.
    anchorPointInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    anchorPointInPoints_ = Vec2(size.width * anchorPoint_.x, size.height * anchorPoint_.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX_ == scaleX && scaleY_ == scaleY) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) { visible_ = visible; }

bool Node::isVisibleInTree() const {
    // One hidden ancestor is enough, as visit does not go below a hidden node.
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

Rect Node::getBoundingBox() const {
    // Covers the node's own content size in its parent's coordinates; children that stick out are
    // not counted.
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- Transforms --------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    // Several setter calls in a row cost a single rebuild, done here on the next read.
    if (transformDirty_) {
        // parent <- translate(position) . rotate . skew . scale . translate(-anchor)
        Vec2 pos = position_;
        // This cancels the anchor offset subtracted below. With an anchor point 50 across and
        // position 10, pos.x is 60 and an unscaled, unrotated node gets 60 - 50 = 10, so the
        // position is that of its bottom left corner.
        if (ignoreAnchorPointForPosition_) pos += anchorPointInPoints_;
        // The matrix maps x' = a * x + c * y + txx and y' = b * x + d * y + tyy.
        float a = scaleX_, b = 0, c = 0, d = scaleY_;
        if (skewX_ != 0 || skewY_ != 0) {
            float tx = std::tan(degreesToRadians(skewX_));
            float ty = std::tan(degreesToRadians(skewY_));
            // skew . scale
            b = ty * scaleX_;
            c = tx * scaleY_;
        }
        if (rotation_ != 0) {
            // At 90 degrees cs is 0 and sn is 1, so the point (1, 0) goes to (0, -1).
            float r = degreesToRadians(rotation_);
            float cs = std::cos(r), sn = std::sin(r);
            // rotate (clockwise, y up) = | cs  sn |
            //                            |-sn  cs |
            float na = cs * a + sn * b, nb = -sn * a + cs * b;
            float nc = cs * c + sn * d, nd = -sn * c + cs * d;
            // Assigned only now, because the four products above all need the old values.
            a = na;
            b = nb;
            c = nc;
            d = nd;
        }
        const Vec2& ap = anchorPointInPoints_;
        // Chosen so that the anchor point lands exactly on pos. With scale 2, anchor point (50,
        // 50) and pos (100, 100) both offsets are 0, and 2 * 50 + 0 = 100.
        float txx = pos.x - (a * ap.x + c * ap.y);
        float tyy = pos.y - (b * ap.x + d * ap.y);
        transform_ = AffineTransform(a, b, c, d, txx, tyy);
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    // Reading the forward transform clears transformDirty_ but not inverseDirty_, so the inverse
    // needs a flag of its own to notice that it is out of date.
    if (inverseDirty_ || transformDirty_) {
        inverse_ = getNodeToParentTransform().inverse();
        inverseDirty_ = false;
    }
    return inverse_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies first and the
    // root's last. A node at (10, 0) in a parent at (100, 0) has its origin at (110, 0) if neither
    // is scaled or rotated.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // Here (0, 0) means the anchor point, not the bottom left corner: on a 100 x 100 node anchored
    // in the middle it is the node point (50, 50).
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The reverse of convertToWorldSpaceAR, so the anchor is taken off after the conversion.
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// --- Colour -----------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    // A parent that does not cascade counts as white, which leaves the node's own colour
    // unchanged.
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is an int, so it cannot overflow the byte before the division. Two levels of 128
    // give 16384 / 255 = 64, rounded down, and a factor of 255 changes nothing.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    // The change travels down until it meets a node that does not cascade; that node is updated,
    // its children are not.
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    // Switching off sends the neutral 255, which takes this node's share out of the children
    // again.
    for (Node* c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor_ == on) return;
    cascadeColor_ = on;
    for (Node* c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

// --- Life cycle ---------------------------------------------------------------------

void Node::onEnter() {
    // Set before any call-back, so that a child added during one enters at once through
    // addChildHelper.
    running_ = true;
    resume();
    // A snapshot: call-backs may add (they enter through addChild) or remove children.
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot) c->retain();
    // Skips children removed meanwhile, and those already running, which would otherwise enter
    // twice.
    for (Node* c : snapshot)
        if (c->parent_ == this && !c->running_) c->onEnter();
    for (Node* c : snapshot) c->release();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> snapshot = children_;
    // The references keep a child valid in the snapshot even after an earlier sibling's call-back
    // has removed it.
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    for (Node* c : snapshot) c->release();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot) c->retain();
    // Only passes the news on; running_ stays set until onExit.
    for (Node* c : snapshot)
        if (c->parent_ == this) c->onExitTransitionDidStart();
    for (Node* c : snapshot) c->release();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so that a child added by one of their call-backs does not
    // enter a node that is leaving.
    running_ = false;
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot) c->retain();
    // A child that a call-back removed or already stopped must not exit again.
    for (Node* c : snapshot)
        if (c->parent_ == this && c->running_) c->onExit();
    for (Node* c : snapshot) c->release();
}

void Node::cleanup() {
    // Unlike pause(), this drops actions, timers and listeners for good: a node put back on stage
    // later has to set them up again. The children stay attached.
    stopAllActions();
    unscheduleAllCallbacks();
    if (EventDispatcher* ed = detail::liveEventDispatcher()) ed->removeEventListenersForTarget(this);
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot) c->retain();
    // Goes through the whole snapshot, including a child that a sibling's cleanup has just
    // removed.
    for (Node* c : snapshot) c->cleanup();
    for (Node* c : snapshot) c->release();
}

// --- Actions ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored");
        return nullptr;
    }
    // Without a manager the action is handed back but not started.
    if (!actionManager_) return action;
    // The last argument is true while the node is off stage; onEnter later calls resume(), which
    // resumes this node's actions in the manager.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager_) actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (actionManager_) actionManager_->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager_ ? actionManager_->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager_ ? actionManager_->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == actionManager_) return;
    // Has to run while actionManager_ is still the old one. Running actions are stopped, not moved
    // to the new manager.
    stopAllActions();
    if (manager) manager->retain();
    if (actionManager_) actionManager_->release();
    actionManager_ = manager;
}

ActionManager* Node::getActionManager() const { return actionManager_; }

// --- Scheduling -------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (!scheduler_) return;
    scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) {
        // update() may remove the node from its parent and so drop the last reference; this delays
        // the destruction until the call is over. The captured pointer itself holds no reference,
        // which is why the destructor unschedules the node.
        Keep keep(this);
        update(dt);
    });
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::update(float dt) { (void)dt; }

void Node::schedule(const TimerCallback& callback, const std::string& key) {
    schedule(callback, 0.0f, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const TimerCallback& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // An empty callback would throw when called, so it is not scheduled at all.
    if (!scheduler_ || !callback) return;
    scheduler_->schedule(
        [this, callback](float dt) {
            Keep keep(this);
            callback(dt);
        },
        this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const TimerCallback& callback, float delay, const std::string& key) {
    // An interval and a repeat count of 0 leave the delay alone to decide when the callback runs.
    schedule(callback, 0.0f, 0u, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (scheduler_) scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler_ && scheduler_->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
}

void Node::pause() {
    // Timers, actions and listeners are paused together and keep their registrations, so resume()
    // can pick them up again.
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
    if (EventDispatcher* ed = detail::liveEventDispatcher()) ed->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
    if (EventDispatcher* ed = detail::liveEventDispatcher()) ed->resumeEventListenersForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    // Timers stay behind with the old scheduler unless they are removed now; they are not carried
    // over to the new one.
    unscheduleAllCallbacks();
    if (scheduler) scheduler->retain();
    if (scheduler_) scheduler_->release();
    scheduler_ = scheduler;
}

Scheduler* Node::getScheduler() const { return scheduler_; }

// Goes through the director's getInstance(). Code that may run during shutdown, such as the
// destructor and cleanup(), asks liveEventDispatcher() instead.
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// --- Drawing -----------------------------------------------------------------------------

uint32_t Node::processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Read first, because getNodeToParentTransform clears the flag on the next line.
    bool dirty = transformDirty_;
    worldTransform_ = parentTransform * getNodeToParentTransform();
    // The parent's flags are kept, so a moved ancestor is reported to its descendants even if they
    // did not move themselves.
    return parentFlags | (dirty ? NODE_FLAG_TRANSFORM_DIRTY : 0u);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Hides the whole subtree: neither draw nor any child's visit is reached.
    if (!visible_) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // A copy, so the children all get the same transform even if worldTransform_ is written again
    // during their visits.
    const AffineTransform world = worldTransform_;
    size_t i = 0;
    const size_t n = children_.size();
    // The list is sorted, so the negative z-orders stand at its front. With children at -1, 0 and
    // 3 the order is -1, this node, 0, 3; an equal z of 0 draws over the node.
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, world, flags);
    draw(renderer, world, flags);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, flags);
}

// A plain node draws nothing itself and serves to group its children; subclasses override this.
void Node::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)renderer;
    (void)transform;
    (void)flags;
}

void Node::setGLProgram(GLProgram* program) {
    // Retained before the release, so passing the current program again is harmless. Null leaves
    // the node without a program of its own.
    if (program) program->retain();
    if (program_) program_->release();
    program_ = program;
}

} // namespace kelp
