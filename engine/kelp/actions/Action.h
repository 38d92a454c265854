#pragma once
// Actions change a node over time. The arithmetic is a contract (tested):
//
// - An interval action keeps `elapsed`, the sum of the dt of every step since
//   it started, the first step included. Each step applies
//   t = min(1, elapsed / duration); a zero duration applies t = 1 on its first
//   step. It is done once elapsed >= duration, with a tolerance of 1
//   microsecond so that 60 steps of 1/60 s finish a 1 s action.
// - Instant actions act on their first step (t = 1) and are then done.
// - Composites (Sequence, Spawn, Repeat, easing) drive their children through
//   update(t) with exact time splits, see their headers.
// - RepeatForever and Speed drive their inner action through step(dt), so
//   overshoot carries into the next loop and speed scales dt.
//
// Lifetime: actions are Ref objects; create() returns them autoreleased and
// Node::runAction hands them to the ActionManager, which retains them while
// they run. An action runs on one target at a time; use clone() to run the
// same description on several nodes.
#include "kelp/base/Ref.h"
#include "kelp/math/MathUtil.h"

namespace kelp {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    /// The reverse (null when not reversible); autoreleased.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    /// Binds to the target and resets progress.
    virtual void startWithTarget(Node* target);
    /// Detaches; the action manager calls it when the action ends or is removed.
    virtual void stop();
    /// Advances by dt seconds.
    virtual void step(float dt) { (void)dt; }
    /// Applies progress t in [0, 1].
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// Actions with a known duration (everything except Speed and RepeatForever).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.0f;
};

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Seconds accumulated since start (may exceed the duration on the last step).
    float getElapsed() const { return static_cast<float>(elapsed_); }
    double getElapsedPrecise() const { return elapsed_; }
    bool initWithDuration(float d);

protected:
    double elapsed_ = 0.0; ///< double so long loops do not drift
    bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

/// Runs an interval action with dt multiplied by a speed that may change while it runs.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* getInnerAction() const { return inner_; }
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

private:
    ActionInterval* inner_ = nullptr;
    float speed_ = 1.0f;
};

} // namespace kelp
