/*
 * Reshapes the progress of an interval action. The wrapper's own step measures time, update bends
 * t with ease, and the inner action receives the bent value instead of steps of its own.
 * ActionEase handles ownership, start and stop for the curves, while two macros generate create,
 * clone, reverse and ease for each of them. An ease has to be started before it is updated, so
 * that the inner action has its target.
 */
#include "kelp/actions/ActionEase.h"

#include <cmath>

namespace kelp {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// With this factor EaseBackIn dips to about -0.1 near t = 0.42 before it climbs to 1.
constexpr float kBackOvershoot = 1.70158f;

template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Four arcs of one parabola, shifted so that neighbours meet at height 1, with low points at 0,
// 0.75, 0.9375 and 0.984375. For t = 0.5 the second arc applies: t becomes about -0.045 and the
// result is 0.015625 + 0.75 = 0.765625.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
} // namespace

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // Meant to run once on a new object, as it overwrites inner_ without releasing an earlier one.
    // The duration is copied here, so a later change to the inner action's duration does not reach
    // the wrapper.
    action->retain();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action may already have been stopped and have lost its target; it is then left
    // alone.
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

// The Back and Elastic curves leave the range 0 to 1 on the way, so the inner action has to accept
// such values and extrapolate.
void ActionEase::update(float t) { inner_->update(ease(t)); }

// Reverse names the class that undoes this curve and wraps the reversed inner action; if that has
// no reverse, the result is null. Formula must not contain a comma outside parentheses, since
// braces do not keep the preprocessor from splitting the argument there.
#define KELP_EASE_IMPL(Name, Reverse, Formula)                                                                         \
    Name* Name::create(ActionInterval* action) {                                                                       \
        if (!action) return nullptr;                                                                                   \
        auto* e = new Name();                                                                                          \
        e->initWithAction(action);                                                                                     \
        return autoreleased(e);                                                                                        \
    }                                                                                                                  \
    Name* Name::clone() const { return create(inner_->clone()); }                                                      \
    ActionEase* Name::reverse() const {                                                                                \
        ActionInterval* r = inner_->reverse();                                                                         \
        return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr;                                             \
    }                                                                                                                  \
    float Name::ease(float t) const { Formula }

// ReverseExpr is pasted into reverse, where r is the reversed inner action and the parameter
// member is in scope. That lets each curve decide whether its parameter is inverted or kept.
#define KELP_EASE_PARAM_IMPL(Name, Param, ReverseExpr, Formula)                                                        \
    Name* Name::create(ActionInterval* action, float p) {                                                              \
        if (!action) return nullptr;                                                                                   \
        auto* e = new Name();                                                                                          \
        e->initWithAction(action);                                                                                     \
        e->Param = p;                                                                                                  \
        return autoreleased(e);                                                                                        \
    }                                                                                                                  \
    Name* Name::clone() const { return create(inner_->clone(), Param); }                                               \
    ActionEase* Name::reverse() const {                                                                                \
        ActionInterval* r = inner_->reverse();                                                                         \
        return r ? static_cast<ActionEase*>(ReverseExpr) : nullptr;                                                    \
    }                                                                                                                  \
    float Name::ease(float t) const { Formula }

// EaseInOut with rate 2 maps 0.25 to 0.5 * 0.5^2 = 0.125 and 0.75 to 1 - 0.125 = 0.875. The
// Elastic and ExponentialInOut formulas only come close to their end values, so 0 and 1 are
// returned directly. In the Elastic curves s is a quarter period, which puts the sine of
// EaseElasticOut at -1 for t = 0 and lets the curve start from 0.
KELP_EASE_PARAM_IMPL(EaseIn, rate_, EaseIn::create(r, 1.0f / rate_), { return std::pow(t, rate_); })
KELP_EASE_PARAM_IMPL(EaseOut, rate_, EaseOut::create(r, 1.0f / rate_), { return std::pow(t, 1.0f / rate_); })
KELP_EASE_PARAM_IMPL(EaseInOut, rate_, EaseInOut::create(r, rate_), {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate_);
})

KELP_EASE_IMPL(EaseSineIn, EaseSineOut, { return 1.0f - std::cos(t * kPi / 2); })
KELP_EASE_IMPL(EaseSineOut, EaseSineIn, { return std::sin(t * kPi / 2); })
KELP_EASE_IMPL(EaseSineInOut, EaseSineInOut, { return -0.5f * (std::cos(kPi * t) - 1.0f); })

KELP_EASE_IMPL(EaseBackIn, EaseBackOut, { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); })
KELP_EASE_IMPL(EaseBackOut, EaseBackIn, {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
})
KELP_EASE_IMPL(EaseBackInOut, EaseBackInOut, {
    const float o = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
})

KELP_EASE_IMPL(EaseExponentialIn, EaseExponentialOut,
               { return t == 0 ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f; })
KELP_EASE_IMPL(EaseExponentialOut, EaseExponentialIn, { return t == 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); })
KELP_EASE_IMPL(EaseExponentialInOut, EaseExponentialInOut, {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10.0f * (t - 1));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1)));
})

KELP_EASE_PARAM_IMPL(EaseElasticOut, period_, EaseElasticIn::create(r, period_), {
    if (t == 0 || t == 1) return t;
    const float s = period_ / 4;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2 / period_) + 1;
})
KELP_EASE_PARAM_IMPL(EaseElasticIn, period_, EaseElasticOut::create(r, period_), {
    if (t == 0 || t == 1) return t;
    const float s = period_ / 4;
    t -= 1;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2 / period_);
})
KELP_EASE_PARAM_IMPL(EaseElasticInOut, period_, EaseElasticInOut::create(r, period_), {
    if (t == 0 || t == 1) return t;
    t *= 2;
    const float p = period_;
    const float s = p / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2 / p);
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2 / p) * 0.5f + 1;
})

KELP_EASE_IMPL(EaseBounceIn, EaseBounceOut, { return 1.0f - bounceTime(1.0f - t); })
KELP_EASE_IMPL(EaseBounceOut, EaseBounceIn, { return bounceTime(t); })

} // namespace kelp
