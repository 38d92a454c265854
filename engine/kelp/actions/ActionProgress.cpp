/*
 * Moves a ProgressTimer's percentage in a straight line from a start to an end value. ProgressTo
 * reads its start from the target in startWithTarget, so a restart continues from what is shown
 * then, while ProgressFromTo carries both ends and reverses by swapping them. On other kinds of
 * node update does nothing.
 */
#include "kelp/actions/ActionProgress.h"

#include "kelp/scene/ProgressTimer.h"

namespace kelp {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    a->autorelease();
    return a;
}

ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<ProgressTimer*>(target);
    from_ = p ? p->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    // With from_ 20 and to_ 80, t = 0.5 sets 20 + 60 * 0.5 = 50.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace kelp
