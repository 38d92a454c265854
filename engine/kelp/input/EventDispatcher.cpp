/*
 * Keeps the registered listeners and hands them events, one at a time and synchronously. Listeners
 * live either in fixed_ or under their node in byNode_, each holding one reference, and
 * registered_ tells whether a listener is in either. Key and custom events take a freshly ordered
 * list and run through it. Touches differ: only the begin phase uses the ordered list, and
 * listeners that accept it are recorded in touches_ under the touch id. Later phases go to those
 * claimers alone, until an end or cancel removes the record.
 */
#include "kelp/input/EventDispatcher.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Scene.h"

#include <algorithm>

namespace kelp {

// Design: the scene-graph order is recomputed for every event by walking the
// tree in draw order. Events are rare (a handful per frame) and the walk is
// cheap, and it can never go stale when nodes are reordered or reparented.
// Every listener taking part in a dispatch is retained for its duration, so
// call-backs may remove listeners and nodes freely; a removed listener is
// marked unregistered and skipped.

struct EventDispatcher::ActiveTouch {
    Touch* touch = nullptr;                           ///< retained
    std::vector<EventListenerTouchOneByOne*> claimed; ///< retained, in claiming order
};

namespace {
// Unscoped, so the values convert to the plain int that dispatchTouchPhase takes.
enum Phase { BEGAN, MOVED, ENDED, CANCELLED };

bool typeMatches(const EventListener* l, int type) { return static_cast<int>(l->getType()) == type; }
} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// An explicitly set root takes precedence over the running scene. The result may be null, in which
// case orderedListeners leaves out the scene-graph group.
Node* EventDispatcher::root() const {
    if (root_) return root_;
    return Director::getInstance()->getRunningScene();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: null listener or node ignored");
        return;
    }
    // One listener object has room for a single node, priority and order number, so a second
    // registration would overwrite the first.
    if (listener->registered_) {
        log("EventDispatcher: listener already registered; use clone() to register it again");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = ++serial_;
    // A new registration starts unpaused, even when other listeners of the same node are paused at
    // the moment.
    listener->paused_ = false;
    byNode_[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->registered_) {
        log("EventDispatcher: listener already registered; use clone() to register it again");
        return;
    }
    // The sign decides the group: negative runs before the scene graph, positive after it. Zero
    // becomes 1 and therefore runs after.
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for the scene graph; using 1");
        priority = 1;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = ++serial_;
    listener->paused_ = false;
    fixed_.push_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the call-back after all scene-graph listeners. It is tied to no node, so
    // it stays until it is removed explicitly.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Gives up the dispatcher's reference. Callers take the listener out of its table first, and the
// fields are cleared before release() because that call may destroy the object.
void EventDispatcher::unregister(EventListener* listener) {
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    if (listener->node_) {
        auto it = byNode_.find(listener->node_);
        if (it != byNode_.end()) {
            auto& v = it->second;
            auto pos = std::find(v.begin(), v.end(), listener);
            if (pos != v.end()) {
                v.erase(pos);
                // Emptied entries are dropped, which lets orderedListeners skip the tree walk when
                // byNode_ is empty.
                if (v.empty()) byNode_.erase(it);
                unregister(listener);
                return;
            }
        }
    }
    auto pos = std::find(fixed_.begin(), fixed_.end(), listener);
    if (pos != fixed_.end()) {
        fixed_.erase(pos);
        unregister(listener);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        // The list is detached from the map before any listener is released, so the table never
        // holds a listener that has been let go.
        std::vector<EventListener*> gone;
        gone.swap(it->second);
        byNode_.erase(it);
        for (EventListener* l : gone) unregister(l);
    }
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // Matches are gathered first, because removeEventListener erases from the very containers
    // being searched here.
    std::vector<EventListener*> gone;
    for (auto* l : fixed_)
        if (l->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->getEventName() == eventName)
            gone.push_back(l);
    for (auto& kv : byNode_)
        for (auto* l : kv.second)
            if (l->getType() == EventListener::Type::CUSTOM &&
                static_cast<EventListenerCustom*>(l)->getEventName() == eventName)
                gone.push_back(l);
    for (auto* l : gone) removeEventListener(l);
}

// Both tables are emptied before the first release. Touches in progress are dropped silently:
// their claims and Touch objects are released, but no cancel call-back runs.
void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> gone;
    gone.swap(fixed_);
    for (auto& kv : byNode_)
        for (auto* l : kv.second) gone.push_back(l);
    byNode_.clear();
    for (auto* l : gone) unregister(l);
    std::map<int, ActiveTouch*> touches;
    touches.swap(touches_);
    for (auto& kv : touches) {
        for (auto* l : kv.second->claimed) l->release();
        kv.second->touch->release();
        delete kv.second;
    }
}

// Only sets a flag on listeners registered at this moment. They stay in the tables and are still
// collected; callable() then skips them. Fixed-priority listeners are not affected.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end())
        for (auto* l : it->second) l->paused_ = true;
    if (recursive && node)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end())
        for (auto* l : it->second) l->paused_ = false;
    if (recursive && node)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

bool EventDispatcher::hasEventListenersForTarget(const Node* node) const {
    auto it = byNode_.find(node);
    return it != byNode_.end() && !it->second.empty();
}

size_t EventDispatcher::getListenerCount() const {
    size_t n = fixed_.size();
    for (auto& kv : byNode_) n += kv.second.size();
    return n;
}

void EventDispatcher::purge() {}

// --- Ordering -------------------------------------------------------------------------

void EventDispatcher::collectSceneGraph(Node* node, bool forTouch, int type, std::vector<EventListener*>& out) {
    // For touches an invisible node hides its whole subtree. Keyboard and custom events still
    // reach listeners on invisible nodes.
    if (forTouch && !node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children with negative z come before the node itself, the rest after it. The loop stops at
    // the first child with z of 0 or more, so this relies on the children being sorted by z.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectSceneGraph(children[i], forTouch, type, out);
    auto it = byNode_.find(node);
    if (it != byNode_.end() && node->isRunning())
        for (auto* l : it->second)
            if (typeMatches(l, type)) out.push_back(l);
    for (; i < children.size(); ++i) collectSceneGraph(children[i], forTouch, type, out);
}

std::vector<EventListener*> EventDispatcher::orderedListeners(int type, bool forTouch) {
    std::vector<EventListener*> negative, positive, graph;
    for (auto* l : fixed_) {
        if (!typeMatches(l, type)) continue;
        (l->fixedPriority_ < 0 ? negative : positive).push_back(l);
    }
    // std::sort is not stable, so the serial number settles ties in adding order. Priority and
    // order pairs (2, 1), (1, 5), (1, 3) sort to (1, 3), (1, 5), (2, 1).
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::sort(negative.begin(), negative.end(), byPriority);
    std::sort(positive.begin(), positive.end(), byPriority);
    if (!byNode_.empty())
        if (Node* r = root()) {
            // Collected in draw order: per node in adding order. Reverse the
            // nodes (topmost first) while keeping each node's own order.
            std::vector<EventListener*> drawOrder;
            collectSceneGraph(r, forTouch, type, drawOrder);
            size_t end = drawOrder.size();
            // Walks back over runs of listeners sharing a node and appends each run unreversed.
            // With a1, a2 on node A drawn before b1 on node B, the result is b1, a1, a2.
            while (end > 0) {
                size_t begin = end - 1;
                while (begin > 0 && drawOrder[begin - 1]->node_ == drawOrder[end - 1]->node_) --begin;
                graph.insert(graph.end(), drawOrder.begin() + long(begin), drawOrder.begin() + long(end));
                end = begin;
            }
        }
    std::vector<EventListener*> all;
    all.reserve(negative.size() + graph.size() + positive.size());
    all.insert(all.end(), negative.begin(), negative.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), positive.begin(), positive.end());
    return all;
}

namespace {
// Scene-graph listeners need a running, unpaused node; fixed ones only need to be enabled.
bool callable(const EventListener* l) {
    // Asked again right before each call, since an earlier call-back in the same dispatch may have
    // removed, disabled or paused this listener.
    if (!l->isRegistered() || !l->isEnabled()) return false;
    if (l->getAssociatedNode()) return !l->isPaused() && l->getAssociatedNode()->isRunning();
    return true;
}

// Keeps a listener's node alive while its call-back runs (the call-back may
// remove the node from its parent, dropping the last reference).
struct KeepNode {
    // Keeps its own copy of the pointer: if the call-back removes the listener, the listener's
    // node is cleared, yet the node must still be released here.
    explicit KeepNode(const EventListener* l) : node(l->getAssociatedNode()) {
        if (node) node->retain();
    }
    ~KeepNode() {
        if (node) node->release();
    }
    Node* node;
};

// Holds the vector by reference, so the list must outlive this object and stay unchanged, or the
// releases would not match the retains.
struct RetainAll {
    explicit RetainAll(const std::vector<EventListener*>& v) : list(v) {
        for (auto* l : list) l->retain();
    }
    ~RetainAll() {
        for (auto* l : list) l->release();
    }
    const std::vector<EventListener*>& list;
};
} // namespace

// --- Dispatch -----------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    int type;
    switch (event->getType()) {
    case Event::Type::KEYBOARD: type = int(EventListener::Type::KEYBOARD); break;
    case Event::Type::CUSTOM: type = int(EventListener::Type::CUSTOM); break;
    default: log("EventDispatcher::dispatchEvent: touches go through dispatchTouchBegan/Moved/Ended/Cancelled"); return;
    }
    std::vector<EventListener*> list = orderedListeners(type, false);
    RetainAll keep(list);
    ++dispatching_;
    for (EventListener* l : list) {
        if (!callable(l)) continue;
        KeepNode keepNode(l);
        event->setCurrentTarget(l->getAssociatedNode());
        if (event->getType() == Event::Type::KEYBOARD) {
            auto* k = static_cast<EventListenerKeyboard*>(l);
            auto* ke = static_cast<EventKeyboard*>(event);
            if (ke->isPressed()) {
                if (k->onKeyPressed) k->onKeyPressed(ke->getKeyCode(), event);
            } else if (k->onKeyReleased) {
                k->onKeyReleased(ke->getKeyCode(), event);
            }
        } else {
            auto* c = static_cast<EventListenerCustom*>(l);
            auto* ce = static_cast<EventCustom*>(event);
            // Listeners were collected by type only, so the name is compared here; those for other
            // names are passed over.
            if (c->getEventName() == ce->getEventName() && c->onEvent) c->onEvent(ce);
        }
        if (event->isStopped()) break;
    }
    --dispatching_;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and the dispatch is synchronous, so a listener must not keep
    // the pointer after its call-back returns.
    EventCustom ev(eventName);
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchKeyPressed(KeyCode code) {
    EventKeyboard ev(code, true);
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchKeyReleased(KeyCode code) {
    EventKeyboard ev(code, false);
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) { dispatchTouchPhase(BEGAN, id, location); }
void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) { dispatchTouchPhase(MOVED, id, location); }
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) { dispatchTouchPhase(ENDED, id, location); }
void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    dispatchTouchPhase(CANCELLED, id, location);
}

void EventDispatcher::cancelAllTouches() {
    // Ids and locations are copied first because each cancel erases its entry from touches_. An id
    // that a call-back has already closed is simply not found later.
    std::vector<std::pair<int, Vec2>> active;
    for (auto& kv : touches_) active.emplace_back(kv.first, kv.second->touch->getLocation());
    for (auto& [id, loc] : active) dispatchTouchCancelled(id, loc);
}

void EventDispatcher::dispatchTouchPhase(int phase, int id, const Vec2& location) {
    if (!enabled_) return;
    if (phase == BEGAN) {
        if (touches_.count(id)) {
            // A begin without an end (lost event): close the old touch first.
            dispatchTouchPhase(CANCELLED, id, touches_[id]->touch->getLocation());
        }
        auto* at = new ActiveTouch();
        at->touch = new Touch();
        at->touch->setTouchInfo(id, location);
        // Entered before any call-back runs, so nested calls can find the touch. Its claimed list
        // stays empty until the loop is over, so a move dispatched from inside onTouchBegan
        // reaches nobody.
        touches_[id] = at;
        Touch* touch = at->touch;
        // A separate reference for this method, because a call-back may get the ActiveTouch and
        // its own reference removed.
        touch->retain();

        std::vector<EventListener*> list = orderedListeners(int(EventListener::Type::TOUCH_ONE_BY_ONE), true);
        RetainAll keep(list);
        EventTouch ev(EventTouch::EventCode::BEGAN);
        ev.setTouches({touch});
        ++dispatching_;
        std::vector<EventListenerTouchOneByOne*> claimed;
        for (EventListener* l : list) {
            if (!callable(l)) continue;
            auto* t = static_cast<EventListenerTouchOneByOne*>(l);
            if (!t->onTouchBegan) continue;
            KeepNode keepNode(t);
            ev.setCurrentTarget(t->getAssociatedNode());
            if (t->onTouchBegan(touch, &ev)) {
                t->retain();
                claimed.push_back(t);
                // A swallowing claimer ends the search, so listeners further down never see the
                // touch. Without swallowing, several listeners can claim the same touch.
                if (t->isSwallowTouches()) break;
            }
            if (ev.isStopped()) break;
        }
        --dispatching_;
        // The table may have changed inside the call-backs (a nested
        // dispatch, removeAllEventListeners); attach only if still ours.
        auto it = touches_.find(id);
        if (it != touches_.end() && it->second == at && !claimed.empty()) {
            at->claimed = std::move(claimed);
        } else {
            // Reached when nobody claimed the touch or the record is no longer the one made here.
            // The references taken in the loop are returned, and an unclaimed record is deleted so
            // that later phases find nothing.
            for (auto* t : claimed) t->release();
            if (it != touches_.end() && it->second == at) {
                touches_.erase(it);
                at->touch->release();
                delete at;
            }
        }
        touch->release();
        return;
    }

    auto it = touches_.find(id);
    if (it == touches_.end()) return; // nobody claimed it
    ActiveTouch* at = it->second;
    at->touch->setTouchInfo(id, location);
    const bool finishing = phase == ENDED || phase == CANCELLED;
    if (finishing) touches_.erase(it); // a nested begin of the same id starts afresh
    Touch* touch = at->touch;
    touch->retain();
    // Works on a retained copy, because a call-back during a move may remove the record, and its
    // claimed list with it.
    std::vector<EventListenerTouchOneByOne*> claimed = at->claimed;
    for (auto* t : claimed) t->retain();
    EventTouch ev(phase == MOVED   ? EventTouch::EventCode::MOVED
                  : phase == ENDED ? EventTouch::EventCode::ENDED
                                   : EventTouch::EventCode::CANCELLED);
    ev.setTouches({touch});
    ++dispatching_;
    for (auto* t : claimed) {
        // A claimer that was removed, disabled or paused since the begin misses this phase, even
        // if it is the end or cancel.
        if (!callable(t)) continue;
        KeepNode keepNode(t);
        ev.setCurrentTarget(t->getAssociatedNode());
        if (phase == MOVED && t->onTouchMoved)
            t->onTouchMoved(touch, &ev);
        else if (phase == ENDED && t->onTouchEnded)
            t->onTouchEnded(touch, &ev);
        else if (phase == CANCELLED && t->onTouchCancelled)
            t->onTouchCancelled(touch, &ev);
        // Stopping affects this phase only; later claimers keep their claim and are called again
        // on the next one.
        if (ev.isStopped()) break;
    }
    --dispatching_;
    for (auto* t : claimed) t->release();
    if (finishing) {
        // These are the references taken when the touch was claimed, apart from those of the local
        // copy released above. The record left the map earlier, so this method alone owns it now.
        for (auto* t : at->claimed) t->release();
        at->touch->release();
        delete at;
    }
    touch->release();
}

} // namespace kelp
