#pragma once
// Percentage actions for ProgressTimer targets (0-100).
#include "kelp/actions/Action.h"

namespace kelp {

/// From the timer's current percentage to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float to_ = 100, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float t) override;

private:
    float to_ = 100, from_ = 0;
};

} // namespace kelp
