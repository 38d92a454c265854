#pragma once
// The scene graph's base object.
//
// Geometry: `position` is where the anchor point sits in the parent's space;
// the anchor point is relative to the content size ((0.5, 0.5) = middle);
// rotation is in clockwise degrees; scale and skew apply about the anchor
// point. Nodes that ignore the anchor point for position (layers, scenes)
// put their bottom-left corner at `position`. Origin bottom left, y up.
//
// Children are kept sorted by local z-order; equal z-orders keep insertion
// order (later drawn on top). visit() draws children with z < 0, then the
// node itself, then the others.
//
// Lifetime: a parent retains its children. Entering a running scene calls
// onEnter (which resumes the node's timers, actions and listeners); leaving
// calls onExit (which pauses them); cleanup() stops them for good. Removing
// with cleanup (the default) does both. A node removed during its own
// call-back stays alive until that call-back returns.
#include "kelp/base/Ref.h"
#include "kelp/math/MathUtil.h"
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kelp {

class Action;
class ActionManager;
class Scheduler;
class EventDispatcher;
class Renderer;
class GLProgram;
class Touch;

/// visit() flags passed down the tree.
enum NodeFlags : uint32_t {
    NODE_FLAG_NONE = 0,
    NODE_FLAG_TRANSFORM_DIRTY = 1u << 0, ///< an ancestor's transform changed this frame
};

/// The repeat count meaning "for ever" (see Scheduler).
constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // --- Hierarchy -------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    /// First child with that tag, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    /// Sorted by z-order, then insertion order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// Internal: set by addChild/removeChild.
    void setParent(Node* parent) { parent_ = parent; }

    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    /// Moves the child to a new z-order; it goes last among equals.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setZOrder(int z) { setLocalZOrder(z); }
    int getZOrder() const { return localZOrder_; }
    /// Insertion serial used to keep equal z-orders stable.
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    /// A retained object riding along (released with the node).
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object);

    // --- Geometry --------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const {
        *x = position_.x;
        *y = position_.y;
    }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    /// The anchor point in the node's own space (anchor x content size).
    const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    /// Clockwise degrees.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// scaleX (callers that use it keep both equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Skew in degrees (x skews along x as y grows).
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    /// Visible with every ancestor visible.
    bool isVisibleInTree() const;

    /// The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- Transforms ------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    /// Node-space point (origin at the node's bottom-left) to world and back.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    /// Same, with node-space points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- Colour and opacity ----------------------------------------------
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    /// When on, children's displayed opacity/colour is multiplied by this node's
    /// (off by default; menus and labels turn it on).
    virtual void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- Life cycle --------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops actions, timers and event listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions -----------------------------------------------------------
    /// Starts `action` on this node (retained by the action manager); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const;

    // --- Scheduling (see Scheduler for timing rules) ------------------------
    /// Calls update(dt) every frame, priority 0.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    using TimerCallback = std::function<void(float)>;
    /// Every frame.
    void schedule(const TimerCallback& callback, const std::string& key);
    /// Every `interval` seconds, for ever.
    void schedule(const TimerCallback& callback, float interval, const std::string& key);
    /// Fires `repeat + 1` times (REPEAT_FOREVER for ever), the first after `delay`.
    void schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay, const std::string& key);
    /// Once, after `delay`.
    void scheduleOnce(const TimerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Timers and the update call-back.
    void unscheduleAllCallbacks();

    /// Member-function forms: `schedule(&GameLayer::stageUpdate, 0.5f)`; the
    /// member pointer is the key.
    template <class T>
    void schedule(void (T::*method)(float), float interval = 0.0f, unsigned repeat = REPEAT_FOREVER,
                  float delay = 0.0f) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float dt) { (self->*method)(dt); }, interval, repeat, delay, methodKey(method));
    }
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        schedule(method, 0.0f, 0u, delay);
    }
    template <class T>
    void unschedule(void (T::*method)(float)) {
        unschedule(methodKey(method));
    }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const {
        return isScheduled(methodKey(method));
    }

    /// Pauses this node's timers, actions and touch/keyboard listeners (not the children's).
    virtual void pause();
    virtual void resume();
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const;
    EventDispatcher* getEventDispatcher() const;

    // --- Drawing -------------------------------------------------------------
    /// Draws the subtree: `parentTransform` maps the parent's space to design space.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    /// Draws this node only; `transform` maps its space to design space.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags);
    /// The program this node draws with (null = the backend's default).
    virtual void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return program_; }

protected:
    /// Processes this node's own part of visit: returns the world transform and flags for children.
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags);
    /// Internal: adds without the checks of the public forms.
    virtual void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, size_t index, bool cleanup);
    void markTransformDirty() {
        transformDirty_ = true;
        inverseDirty_ = true;
    }

    template <class M>
    static std::string methodKey(M method) {
        char bytes[sizeof(M)];
        std::memcpy(bytes, &method, sizeof(M));
        static const char* hex = "0123456789abcdef";
        std::string key = "method:";
        for (size_t i = 0; i < sizeof(M); ++i) {
            key += hex[(static_cast<unsigned char>(bytes[i]) >> 4) & 0xf];
            key += hex[static_cast<unsigned char>(bytes[i]) & 0xf];
        }
        return key;
    }

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool reorderDirty_ = false;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Size contentSize_;
    bool ignoreAnchorPointForPosition_ = false;
    float rotation_ = 0.0f;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float skewX_ = 0.0f, skewY_ = 0.0f;
    bool visible_ = true;

    mutable AffineTransform transform_;
    mutable AffineTransform inverse_;
    mutable bool transformDirty_ = true;
    mutable bool inverseDirty_ = true;
    /// The world transform computed by the last visit (for subclasses' draw()).
    AffineTransform worldTransform_;

    Color3B realColor_, displayedColor_;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    bool running_ = false;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    GLProgram* program_ = nullptr;
};

} // namespace kelp
