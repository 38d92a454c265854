#pragma once
// Delivers touches, keys and named events to listeners.
//
// Order: fixed-priority listeners with a negative priority (lowest first),
// then scene-graph listeners, topmost drawn node first (the reverse of the
// draw order, z-orders respected at every level; several listeners on one
// node: in the order they were added), then fixed priorities above 0. Scene-graph
// listeners receive events only while their node is running and not paused;
// touches additionally need the node and all its ancestors visible.
//
// Touches: a touch is offered (onTouchBegan) down that order until a
// swallowing listener claims it. Moved/ended/cancelled go to every listener
// that claimed it, in the order they claimed, even if the node became
// invisible meanwhile (but not after the listener was removed).
//
// Re-entry: listeners may add or remove listeners and nodes while an event is
// dispatched. A removed listener is not called again; one added during a
// dispatch is first called by the next event.
#include "kelp/base/Ref.h"
#include "kelp/input/KeyCode.h"
#include "kelp/math/Vec2.h"
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp {

class Event;
class EventListener;
class EventListenerCustom;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    /// Retains the listener; removed when the node is cleaned up or destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// `priority` must not be 0 (a 0 is taken as 1 with a log line).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    /// Registers a named-event listener at fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(class EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    bool hasEventListenersForTarget(const Node* node) const;
    size_t getListenerCount() const;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// Delivers a keyboard or custom event (touch events go through dispatchTouch*).
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Entry points for the window layer: design-space points, y up.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    /// Cancels every active touch (the window lost focus).
    void cancelAllTouches();
    void dispatchKeyPressed(KeyCode code);
    void dispatchKeyReleased(KeyCode code);
    size_t getActiveTouchCount() const { return touches_.size(); }

    /// The scene whose nodes compete for scene-graph priority; default: the
    /// director's running scene.
    void setRootNode(Node* root) { root_ = root; }

private:
    struct ActiveTouch;
    std::vector<EventListener*> orderedListeners(int type, bool forTouch);
    void collectSceneGraph(Node* node, bool forTouch, int type, std::vector<EventListener*>& out);
    void dispatchTouchPhase(int phase, int id, const Vec2& location);
    void unregister(EventListener* listener);
    void purge();
    Node* root() const;

    std::vector<EventListener*> fixed_;                                   ///< retained
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_; ///< retained
    std::map<int, ActiveTouch*> touches_;
    std::vector<EventListener*> removed_; ///< unregistered during dispatch, released afterwards
    int dispatching_ = 0;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    Node* root_ = nullptr;
};

} // namespace kelp
