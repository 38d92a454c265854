/*
 * Keeps one live element per target, owned by a vector that fixes the stepping order and indexed
 * by a map for lookup by node. Removal happens in two stages: slots are nulled and elements
 * flagged at once, and purge() compacts the lists later. While update() runs, ticking_ holds
 * purge() back, so the indices and Element pointers of the running loops stay valid when a
 * call-back adds or removes actions. Each slot holds one reference to its action, given up in
 * dropAction().
 */
#include "kelp/actions/ActionManager.h"

#include "kelp/actions/Action.h"
#include "kelp/scene/Node.h"

#include <algorithm>

namespace kelp {

struct ActionManager::Element {
    Node* target = nullptr;
    std::vector<Action*> actions; ///< retained; null marks a removed slot
    bool paused = false;
    bool removed = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// The paused argument counts only when this call creates the element; a target that already has
// one keeps its current state. A null action or target is ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Element>();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        elements_.push_back(std::move(owned));
        byTarget_[target] = e;
    }
    // A duplicate returns before retain() and startWithTarget(), so the running action is neither
    // restarted nor given a second reference.
    for (Action* a : e->actions)
        if (a == action) return; // already running here
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

namespace {
// Nulls the slot instead of erasing it, so the indices of a loop in progress do not shift. The
// slot is cleared before stop(), so code that stop() calls back into no longer finds the action
// here, and release() comes last because it may destroy the action.
void dropAction(std::vector<Action*>& actions, size_t i) {
    Action* a = actions[i];
    actions[i] = nullptr;
    a->stop();
    a->release();
}
} // namespace

void ActionManager::removeAllActions() {
    // Each removal may purge the element list: walk a copy of the targets.
    std::vector<Node*> targets;
    targets.reserve(elements_.size());
    for (const auto& e : elements_)
        if (!e->removed) targets.push_back(e->target);
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // The size is read again on each pass, so an action appended by a stop() call-back is dropped
    // too.
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i]) dropAction(e->actions, i);
    e->removed = true;
    // With the map entry gone, an addAction() for this target during the same tick builds a fresh
    // element at the end of the list instead of reviving the flagged one.
    byTarget_.erase(target);
    if (!ticking_) purge();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* e = target ? find(target) : nullptr;
    if (!e) {
        // Not started through us or already stopped: search every target.
        for (auto& el : elements_) {
            if (el->removed) continue;
            for (size_t i = 0; i < el->actions.size(); ++i)
                if (el->actions[i] == action) {
                    dropAction(el->actions, i);
                    if (!ticking_) purge();
                    // Return at once: purge() may have erased entries of the vector this loop is
                    // walking.
                    return;
                }
        }
        return;
    }
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] == action) {
            dropAction(e->actions, i);
            break;
        }
    if (!ticking_) purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            dropAction(e->actions, i);
            break;
        }
    if (!ticking_) purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) dropAction(e->actions, i);
    if (!ticking_) purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (Action* a : e->actions) n += a ? 1 : 0;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : elements_)
        if (!e->removed)
            for (Action* a : e->actions) n += a ? 1 : 0;
    return n;
}

// The flag lives in the element, so pausing a target that has no actions does nothing.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

// Compacts first, then retires what came out empty: slots [A, null, B] become [A, B], while [null]
// becomes empty and its element goes, along with its pause flag. Elements already flagged are left
// out of the map erase, because the target may have a newer element registered under the same key.
void ActionManager::purge() {
    for (auto& e : elements_)
        if (!e->removed) e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
    for (auto& e : elements_)
        if (!e->removed && e->actions.empty()) {
            e->removed = true;
            byTarget_.erase(e->target);
        }
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), [](const auto& e) { return e->removed; }),
                    elements_.end());
}

void ActionManager::update(float dt) {
    // A nested update() sees ticking_ already set and leaves both the flag and the purge to the
    // outermost call.
    const bool outer = !ticking_;
    ticking_ = true;
    // Elements and actions added during this tick sit past these counts.
    const size_t elementCount = elements_.size();
    for (size_t ei = 0; ei < elementCount; ++ei) {
        Element* e = elements_[ei].get();
        if (e->removed || e->paused) continue;
        Node* target = e->target;
        target->retain(); // a call-back may release the last reference
        const size_t actionCount = e->actions.size();
        for (size_t ai = 0; ai < actionCount && !e->removed; ++ai) {
            Action* a = e->actions[ai];
            if (!a) continue;
            // Held across the step, because the action may be removed in its own call-back and is
            // still compared and released below.
            a->retain();
            a->step(dt);
            // Still ours and finished: stop and drop it. The step may have
            // removed it (or the whole target) already.
            if (!e->removed && ai < e->actions.size() && e->actions[ai] == a && a->isDone()) dropAction(e->actions, ai);
            a->release();
            // A call-back paused this target: its remaining actions wait until it is resumed.
            if (e->paused) break;
        }
        target->release();
    }
    if (outer) {
        ticking_ = false;
        purge();
    }
}

} // namespace kelp
