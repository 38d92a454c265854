/*
 * Declares one-shot actions that change a node's visibility, position, mirroring or parent, or run
 * a call-back. Settings are fixed in create and used later by update, so one configured action can
 * be cloned for many nodes. Where reverse is overridden, it gives either the opposite action or an
 * equal one.
 */
#pragma once
// Instant actions: act once on their first step (or update).
#include "kelp/actions/Action.h"
#include <functional>

namespace kelp {

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

// Depends on the visibility found when it runs, so two runs cancel out, while a second Show
// changes nothing.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

/// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

// Overwrites the position. A MoveBy running on the same node takes the jump as an outside shift
// and carries on from there.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 position_;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    FlipX* clone() const override;
    FlipX* reverse() const override;
    void update(float t) override;

private:
    // The state to set, not a request to toggle.
    bool flipped_ = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float t) override;

private:
    bool flipped_ = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;

private:
    // Held by value, so whatever it captures lives at least as long as this action.
    std::function<void()> func_;
};

/// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void update(float t) override;

private:
    // Receives the node as an argument, so clones on different nodes can share one function.
    std::function<void(Node*)> func_;
};

} // namespace kelp
