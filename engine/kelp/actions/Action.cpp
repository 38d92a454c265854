/*
 * Turns frame times into progress for the basic action types. ActionInterval sums dt and passes
 * the resulting fraction to update, ActionInstant passes 1, and Speed scales dt and steps the
 * inner action it retains. startWithTarget comes before stepping, because it binds the node and
 * clears the progress of an earlier run.
 */
#include "kelp/actions/Action.h"

#include "kelp/scene/Node.h"

#include <algorithm>

namespace kelp {

namespace detail {
// Shared by every action: float sums of frame times land a hair short of
// round durations; this lets 60 steps of 1/60 s finish a 1 s action.
constexpr double kActionEpsilon = 1e-6;
} // namespace detail

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    duration_ = d > 0 ? d : 0;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

// firstTick_ holds completion back until a step has run, so that even a zero-length action gets
// its update(1).
bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ + detail::kActionEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    firstTick_ = false;
    elapsed_ += dt;
    float t;
    if (duration_ <= 0 || elapsed_ + detail::kActionEpsilon >= duration_)
        t = 1.0f;
    else
        t = static_cast<float>(std::max(0.0, elapsed_ / duration_));
    // t is exactly 1 at the end despite rounding, and stays at 0 if a negative speed drives
    // elapsed_ below zero.
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    done_ = true;
    update(1.0f);
}

// --- Speed ----------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    auto* s = new Speed();
    s->setInnerAction(action);
    s->speed_ = speed;
    s->autorelease();
    return s;
}

Speed::~Speed() {
    if (inner_) inner_->release();
}

void Speed::setInnerAction(ActionInterval* action) {
    if (action == inner_) return;
    // Retaining first matters when the old action holds the last reference to the new one.
    if (action) action->retain();
    if (inner_) inner_->release();
    inner_ = action;
}

Speed* Speed::clone() const { return inner_ ? create(inner_->clone(), speed_) : nullptr; }

Speed* Speed::reverse() const {
    ActionInterval* r = inner_ ? inner_->reverse() : nullptr;
    return r ? create(r, speed_) : nullptr;
}

bool Speed::isDone() const { return !inner_ || inner_->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void Speed::stop() {
    // An inner action without a target is not running, so it is not stopped a second time.
    if (inner_ && inner_->getTarget()) inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (inner_) inner_->step(dt * speed_);
}

} // namespace kelp
