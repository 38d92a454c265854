/*
 * Declares actions that change the pace of an interval action but keep its length. ActionEase
 * inherits the clock of ActionInterval and owns the inner action, and each concrete class adds a
 * curve through ease. Three macros declare these classes: without a parameter, with a rate and
 * with a period. The macros are undefined at the end, so a new curve has to be declared above that
 * point and needs a matching body from the implementation macros.
 */
#pragma once
// Easing wrappers: update(t) passes f(t) to the inner action. Reverses pair up
// (in <-> out; in-out reverses to itself; rate r reverses to 1/r for EaseIn/EaseOut).
#include "kelp/actions/Action.h"

namespace kelp {

// While the wrapper runs, the inner action is bound to the same target and driven from here, so it
// should not be run on its own at the same time.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    ActionInterval* getInnerAction() const { return inner_; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// The easing curve.
    virtual float ease(float t) const = 0;

protected:
    // Takes a reference to the action and copies its duration; returns false for null and then
    // leaves the object without an inner action.
    bool initWithAction(ActionInterval* action);
    // Owned through retain and release. startWithTarget, stop and update use it unchecked, so an
    // ease must not be run before initWithAction has succeeded.
    ActionInterval* inner_ = nullptr;
};

// create returns null for a null action. reverse returns the base type because the partner may be
// another class, as with EaseSineIn and EaseSineOut.
#define KELP_EASE_CLASS(Name)                                                                                          \
    class Name : public ActionEase {                                                                                   \
    public:                                                                                                            \
        static Name* create(ActionInterval* action);                                                                   \
        Name* clone() const override;                                                                                  \
        ActionEase* reverse() const override;                                                                          \
        float ease(float t) const override;                                                                            \
    };

// ease reads rate_ on each call, so setRate takes effect at the next update, even in mid-run. The
// rate must not be 0, since EaseOut and the reverses of EaseIn and EaseOut divide by it.
#define KELP_EASE_RATE_CLASS(Name)                                                                                     \
    class Name : public ActionEase {                                                                                   \
    public:                                                                                                            \
        static Name* create(ActionInterval* action, float rate);                                                       \
        Name* clone() const override;                                                                                  \
        ActionEase* reverse() const override;                                                                          \
        float ease(float t) const override;                                                                            \
        float getRate() const { return rate_; }                                                                        \
        void setRate(float r) { rate_ = r; }                                                                           \
                                                                                                                       \
    private:                                                                                                           \
        float rate_ = 2.0f;                                                                                            \
    };

// The period is the share of progress that one swing takes, and it must not be 0 because the
// curves divide by it. With 0.3, EaseElasticOut at t = 0.15 has its sine at 1 and gives 1 +
// 2^-1.5, about 1.35.
#define KELP_EASE_PERIOD_CLASS(Name)                                                                                   \
    class Name : public ActionEase {                                                                                   \
    public:                                                                                                            \
        static Name* create(ActionInterval* action, float period = 0.3f);                                              \
        Name* clone() const override;                                                                                  \
        ActionEase* reverse() const override;                                                                          \
        float ease(float t) const override;                                                                            \
        float getPeriod() const { return period_; }                                                                    \
        void setPeriod(float p) { period_ = p; }                                                                       \
                                                                                                                       \
    private:                                                                                                           \
        float period_ = 0.3f;                                                                                          \
    };

/// t^rate
KELP_EASE_RATE_CLASS(EaseIn)
/// t^(1/rate)
KELP_EASE_RATE_CLASS(EaseOut)
/// (2t)^rate / 2 for t < 0.5, mirrored after
KELP_EASE_RATE_CLASS(EaseInOut)
KELP_EASE_CLASS(EaseSineIn)
KELP_EASE_CLASS(EaseSineOut)
KELP_EASE_CLASS(EaseSineInOut)
/// Overshoot 1.70158.
KELP_EASE_CLASS(EaseBackIn)
KELP_EASE_CLASS(EaseBackOut)
KELP_EASE_CLASS(EaseBackInOut)
KELP_EASE_CLASS(EaseExponentialIn)
KELP_EASE_CLASS(EaseExponentialOut)
KELP_EASE_CLASS(EaseExponentialInOut)
/// 1 + 2^(-10t) sin((t - p/4) 2 pi / p); 0 and 1 exact at the ends.
KELP_EASE_PERIOD_CLASS(EaseElasticOut)
KELP_EASE_PERIOD_CLASS(EaseElasticIn)
KELP_EASE_PERIOD_CLASS(EaseElasticInOut)
KELP_EASE_CLASS(EaseBounceIn)
KELP_EASE_CLASS(EaseBounceOut)

#undef KELP_EASE_CLASS
#undef KELP_EASE_RATE_CLASS
#undef KELP_EASE_PERIOD_CLASS

} // namespace kelp
