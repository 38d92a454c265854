#pragma once
// Runs the actions of every target, once per frame, after the scheduler's
// timers. Targets are stepped in the order they first got an action, and a
// target's actions in the order they were added; actions added during the
// tick start stepping in the next tick. A finished action is stopped and
// released right after its step.
//
// Re-entry: call-backs of an action may add or remove actions of any target
// (their own included) or remove and release nodes. A removed action is not
// stepped again; a target is kept alive while its actions step. Nodes remove
// their actions when cleaned up or destroyed, so the manager never outlives
// a target with actions pending.
#include "kelp/base/Ref.h"
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelp {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    /// Retains the action and starts it on the target.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    /// First running action with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element;
    Element* find(const Node* target) const;
    void purge();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    bool ticking_ = false;
};

} // namespace kelp
