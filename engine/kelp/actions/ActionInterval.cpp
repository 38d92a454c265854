/*
 * Turns a progress value t, running from 0 to 1, into changes of a node, and builds larger actions
 * out of smaller ones. In the simple actions startWithTarget records the node's state and update
 * computes from that record, so an action can be started again from wherever the node is. The
 * combining actions retain their children, convert their own time into each child's fraction, and
 * call the child's startWithTarget, update and stop in that order. A call-back inside a child may
 * stop the parent during update, which is why target_ is tested again after such calls.
 */
#include "kelp/actions/ActionInterval.h"

#include "kelp/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace kelp {

namespace {
// Absorbs rounding at a boundary, so a child whose end is missed by a hair completes now and not
// one step later. Sequence and Spawn compare it with time, Repeat with a count of loops.
constexpr double kEps = 1e-6; // same tolerance as ActionInterval::step

template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Reads arguments up to the first null, so the list must end with one; a null first gives an empty
// list. The caller keeps charge of va_start and va_end.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) out.push_back(a);
    return out;
}
} // namespace

// --- MoveBy / MoveTo -------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Equal values make the first update see no outside shift.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Stackable: whatever moved the node since our last step is kept.
    Vec2 current = target_->getPosition();
    // Example: start 0, delta 100, and the last step at t = 0.5 set 50. Other code then moves the
    // node to 60. At t = 0.6 start_ becomes 10 and the node goes to 70, so the extra 10 is kept.
    start_ += current - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    // Must be the position just set, or the action's own movement would count as an outside shift
    // next time.
    previous_ = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

// Built from end_, since delta_ is known only after a start.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out on every start, so the same action can run from different places: from 30 to 100
    // gives a delta of 70. A shift by other code during the move also shifts where it lands.
    delta_ = end_ - target->getPosition();
}

// --- Bezier ----------------------------------------------------------------------------

float BezierBy::bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.0f - t;
    // The four weights add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the values 0, 0,
    // 100, 100 give 50.
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* a = new BezierBy();
    a->initWithDuration(duration);
    a->config_ = config;
    return autoreleased(a);
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

// Walks the same curve backwards: the control points swap places and are measured from the old
// end, which is the new start. On one axis, points 20 and 70 with end 100 become -30 and -80 with
// end -100.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The first point is 0 because the curve is relative to start_, which is added below.
    float x = bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(duration);
    a->toConfig_ = config;
    return autoreleased(a);
}

BezierTo* BezierTo::clone() const { return create(duration_, toConfig_); }

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    // The inherited update reads config_, so the absolute points are made relative here. toConfig_
    // stays untouched for clones and later starts.
    config_.controlPoint_1 = toConfig_.controlPoint_1 - s;
    config_.controlPoint_2 = toConfig_.controlPoint_2 - s;
    config_.endPosition = toConfig_.endPosition - s;
}

// --- Jump --------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    // Zero or negative counts become one hop.
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Position within the current hop. The parabola below is 0 at both ends of a hop and 1 in the
    // middle: with 2 jumps, t = 0.25 gives frac 0.5 and the full height. At t = 1 frac is 0, so
    // the node lands exactly on delta_.
    float frac = std::fmod(t * float(jumps_), 1.0f);
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base start does not move the node, so this is still the starting position.
    delta_ = end_ - target->getPosition();
}

// --- Scale -----------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Computed from the recorded scale alone. Unlike the moves this is not stackable: scale
    // changes made by other code are overwritten at the next update.
    target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::reverse() const {
    // The reverse factor is the reciprocal, 2 becoming 0.5. Zero has none, so it stays zero and
    // the division is avoided.
    return create(duration_, endX_ != 0 ? 1.0f / endX_ : 0.0f, endY_ != 0 ? 1.0f / endY_ : 0.0f);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // In this class endX_ and endY_ hold factors, so the differences the base start worked out are
    // replaced. Start 2 with factor 3 gives a delta of 4, and the inherited update ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- Rotate ------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The shorter way round: bring the difference into [-180, 180].
    diff_ = std::fmod(end_ - start_, 360.0f);
    // fmod leaves a value strictly between -360 and 360, so one correction is enough. From 350 to
    // 10 the difference -340 becomes 20; from 10 to 350 the difference 340 becomes -20. Exactly
    // half a turn keeps its sign.
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->delta_ = deltaDegrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // delta_ is not wrapped, so 720 makes two full turns.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- Fade / tint / blink -------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Done in float because the difference is negative when fading down. The clamp keeps the cast
    // in range if t leaves 0 to 1, and the cast drops the fraction: 255 to 0 at t = 0.5 gives 127.
    float v = float(from_) + (float(to_) - float(from_)) * t;
    target_->setOpacity(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return create(duration_); }
// The two fades aim at fixed ends, 255 and 0, not at the opacity found at the start. A fade-in on
// a fully opaque node therefore changes nothing.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Each channel moves on its own: 200 to 100 at t = 0.25 gives 175.
    auto lerp = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::clamp(float(a) + (float(b) - float(a)) * t, 0.0f, 255.0f));
    };
    target_->setColor(Color3B(lerp(from_.r, to_.r), lerp(from_.g, to_.g), lerp(from_.b, to_.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(duration);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return autoreleased(a);
}

TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }
// Negating an int16_t yields an int, hence the casts back.
TintBy* TintBy::reverse() const { return create(duration_, int16_t(-dr_), int16_t(-dg_), int16_t(-db_)); }

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Color3B c = target->getColor();
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    auto v = [t](int16_t from, int16_t d) {
        // Only the output is clamped; the sum restarts from the recorded colour each time. From
        // 200 with a change of 100, t = 0.5 gives 250 and t = 1 gives 255 in place of 300.
        return static_cast<uint8_t>(std::clamp(float(from) + float(d) * t, 0.0f, 255.0f));
    };
    target_->setColor(Color3B(v(fromR_, dr_), v(fromG_, dg_), v(fromB_, db_)));
}

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    a->times_ = times > 0 ? times : 1;
    return autoreleased(a);
}

Blink* Blink::clone() const { return create(duration_, times_); }
Blink* Blink::reverse() const { return create(duration_, times_); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    // Handled first because the remainder below would be about 0 at t = 1 and could leave the node
    // hidden.
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each slice is hidden in its first half and visible in its second. With 2 times a slice is
    // 0.5, so t = 0.1 hides the node and t = 0.3 shows it.
    float slice = 1.0f / float(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // Restores visibility when stopped halfway through. It comes before the base stop because it
    // still needs target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(duration_); }
// Waiting is the same in both directions, so reversed sequences keep their pauses.
DelayTime* DelayTime::reverse() const { return create(duration_); }

// --- Sequence --------------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> list = collect(first, args);
    va_end(args);
    return create(list);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    s->init(actions);
    return autoreleased(s);
}

// Uses the vector overload, where a null is skipped: a null a still leaves b to run, while in the
// variadic form it would end the list.
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    // Summed in double so that rounding does not pile up over long lists. Durations 1, 0 and 2
    // give starts 0, 1 and 1 and a total of 3. starts_ and actions_ share their indexes, so
    // skipped nulls enter neither.
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // Keeps the autoreleased child alive until the destructor releases it.
        a->retain();
        actions_.push_back(a);
        starts_.push_back(float(total));
        total += a->getDuration();
    }
    return initWithDuration(float(total));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* x = (*it)->reverse();
        // One part without a reverse makes the whole sequence irreversible.
        if (!x) return nullptr;
        r.push_back(x);
    }
    return create(r);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started yet. Each starts in update when its turn comes, so a MoveTo measures
    // from where the previous action left the node.
    current_ = 0;
    started_ = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped on completion and later
    // ones have not begun.
    if (current_ < actions_.size() && started_ && actions_[current_]->getTarget()) actions_[current_]->stop();
    started_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!target_) return;
    const double T = double(t) * duration_;
    // Loops because one long step may finish several children.
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        const double start = starts_[current_];
        const double d = a->getDuration();
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
        }
        // With durations 1 and 2, t = 0.5 gives T = 1.5: the first child is complete and the
        // second gets (1.5 - 1) / 2 = 0.25. Testing t itself ends everything at 1, whatever the
        // rounding of the starts.
        const bool complete = t >= 1.0f || (d <= 0 ? T + kEps >= start : T + kEps >= start + d);
        if (!complete) {
            // T can lie just below start when the tolerance finished the previous child early; the
            // clamp turns that into 0.
            a->update(static_cast<float>(std::clamp((T - start) / d, 0.0, 1.0)));
            return;
        }
        // Gives the child its exact final state even when the step jumped far past its end.
        a->update(1.0f);
        if (!target_) return; // a call-back stopped us (it stopped the child too)
        a->stop();
        started_ = false;
        ++current_;
    }
}

// --- Spawn ---------------------------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> list = collect(first, args);
    va_end(args);
    return create(list);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    s->init(actions);
    return autoreleased(s);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
        // Shorter children finish early and wait; an empty list lasts 0.
        longest = std::max(longest, a->getDuration());
    }
    done_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* x = a->reverse();
        if (!x) return nullptr;
        r.push_back(x);
    }
    return create(r);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    // All children start before any is updated, so they record the same node state. Stackable
    // moves then add up, while of two ScaleTo actions the later in the list wins.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Finished children are included, because update marks them done without stopping them.
    for (FiniteTimeAction* a : actions_)
        if (a->getTarget()) a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    const double T = double(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (done_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const double d = a->getDuration();
        // With durations 1 and 4, t = 0.5 gives T = 2: the first child completes and the second
        // gets 0.5. Zero durations complete on the first update and never reach the division
        // below.
        if (t >= 1.0f || d <= 0 || T + kEps >= d) {
            // Marked before the call, so a call-back that leads back into update cannot complete
            // this child twice.
            done_[i] = true;
            a->update(1.0f);
        } else {
            a->update(static_cast<float>(T / d));
        }
        // The call-back may have stopped the whole group; the remaining children must not be
        // updated then.
        if (!target_) return;
    }
}

// --- Repeat -----------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    action->retain();
    r->inner_ = action;
    r->times_ = times;
    // Zero times gives a duration of 0, a case isDone and update treat separately.
    r->initWithDuration(action->getDuration() * float(times));
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerRunning_ = false;
    // With zero times the child is never started.
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_ && inner_->getTarget()) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

// With no loops to wait for, it is done once the first tick has passed.
bool Repeat::isDone() const { return times_ == 0 ? !firstTick_ : ActionInterval::isDone(); }

void Repeat::update(float t) {
    if (!target_ || times_ == 0) return;
    // With 3 times, t = 0.5 gives 1.5 loops: the first completes, then the second is started and
    // gets 0.5.
    const double loops = double(t) * times_;
    // Finish every loop the time has passed, each with update(1).
    while (total_ < times_ && (t >= 1.0f || loops + kEps >= double(total_) + 1.0)) {
        // The next loop starts only when time falls into it, so nothing is started after the last
        // one. A repeated MoveBy thus begins each loop where the previous one ended.
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        inner_->update(1.0f);
        // Stopped by a call-back: return before the child is stopped again or the loop is counted.
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++total_;
    }
    if (total_ >= times_) return;
    if (!innerRunning_) {
        inner_->startWithTarget(target_);
        innerRunning_ = true;
    }
    // The tolerance may have ended a loop slightly early, which makes the difference negative; the
    // clamp gives 0.
    inner_->update(static_cast<float>(std::clamp(loops - double(total_), 0.0, 1.0)));
}

// --- RepeatForever ----------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    action->retain();
    r->inner_ = action;
    // The duration plays no part in ending this action, since isDone is always false and step
    // drives the child directly.
    r->initWithDuration(0);
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    firstTick_ = false;
    elapsed_ += dt;
    // The child keeps its own clock and is stepped by dt, not by a fraction.
    inner_->step(dt);
    // A loop that finished hands its overshoot to the next one. A loop of
    // zero length restarts once per step (no spinning).
    int guard = 0;
    // target_ is tested because a call-back may have stopped us, and the guard bounds the restarts
    // in one step when loops are extremely short. A child of duration 1 at elapsed 2.5 restarts
    // with 1.5, then again with 0.5.
    while (target_ && inner_->isDone() && guard++ < 100000) {
        // Must be read before the restart, which begins the child's clock anew.
        double over = inner_->getElapsedPrecise() - inner_->getDuration();
        if (over < 0) over = 0;
        inner_->startWithTarget(target_);
        // Without this a zero-length child would restart until the guard ran out.
        if (inner_->getDuration() <= 0) break;
        inner_->step(static_cast<float>(over));
    }
}

} // namespace kelp
